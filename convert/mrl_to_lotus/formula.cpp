// Mirel formula to Lotus bytecode: an operator-priority translation in one
// pass. Every operand's code is appended at once; its lead byte waits on the
// pending stack until an operator of lower or equal priority, or the end of
// the (sub)formula, shows that its right operand is complete, and is then
// popped and its joining operator's opcode appended.
//
// The first operand of the formula and of each function argument is the
// barrier of its sub-formula: no reduction ever pops it, whatever its joining
// operator says; it is popped and checked only when the sub-formula is done.
// Function arguments are sub-formulas of their own. A call whose arguments
// are being read is an open call on a stack of its own; each open call holds
// an entry of the bounded pending stack, which bounds their number.
#include <array>
#include <cstring>

#include "convert/mrl_to_lotus/conversion.h"
#include "convert/mrl_to_lotus/decimal_text.h"
#include "formats/little_endian.h"

namespace convert::m2l {
namespace {

enum class R : std::uint8_t { Ok, Failed, EndOfInput };

constexpr std::uint8_t kIntegerZero[] = {lotus::kOpInteger, 0x00, 0x00};
constexpr std::uint8_t kIntegerOne[] = {lotus::kOpInteger, 0x01, 0x00};

int priority(std::uint8_t lead) { return mrl::kJoinOps[lead & mrl::kLeadJoinMask].priority; }

std::uint16_t relative(std::uint16_t target, std::uint16_t own) {
    return static_cast<std::uint16_t>(((target - own) & lotus::kRefOffsetMask) | lotus::kRefRelative);
}

// A function call whose arguments are being read: the sub-formula it is an
// operand of (its barrier and the call's lead byte), which argument comes
// next (`step`, by the function's form) and how many have been read.
// (Left uninitialised in the stack until a call is opened.)
struct OpenCall {
    const mrl::Function* function;
    std::uint16_t outer_barrier;
    std::uint16_t count;
    std::uint8_t lead;
    std::uint8_t step;
};

// What follows an argument of an open call.
enum class Next : std::uint8_t {
    Failed,
    Argument,       // another argument, from its first byte
    RangeArgument,  // another argument, a range without its lead byte
    Complete,       // the call is translated
};

// A place in the input's window, and the byte read there (-1 at the input's end).
struct Window {
    const std::uint8_t* at;
    const std::uint8_t* end;
    int byte;
};

// The rare paths of the translation, kept out of its way (they see nothing
// of the translator itself, whose state therefore stays in registers).
[[gnu::noinline]] Window next_window(formats::ByteSource& in, const std::uint8_t* at) {
    in.advance_to(at);
    std::uint8_t b = 0;
    const bool got = in.read_u8(b);
    return Window{in.cursor(), in.window_end(), got ? b : -1};
}

[[gnu::noinline]] void record_corner(Conversion& c, std::uint16_t column0, std::uint16_t row0, std::uint8_t flags) {
    c.corners->push_back(Corner{column0 == 0xFFFF ? c.column : column0, row0 == 0xFFFF ? c.row : row0,
                                column0 == 0xFFFF || (flags & mrl::kRefAbsColumn) != 0,
                                row0 == 0xFFFF || (flags & mrl::kRefAbsRow) != 0});
}

// No word can name the row: the formula is not converted (the cell gets the
// label that says so); the translation goes on to its end.
[[gnu::noinline]] void row_past_the_sheet(Conversion& c) {
    if (!c.corners) c.cell_message(text::kRowTooLarge);
    c.row_too_large = true;
}

// The formula's bytes are read in place from the input's window: a cursor
// and the window's end are kept here, and only at the window's end does the
// input go to its file for the next one. The code and the pending stack are
// written into the conversion's buffers, their sizes kept here; done() hands
// the position back to the input and the sizes to the conversion.
struct Translator {
    Translator(Conversion& conversion, OpenCall* open)
        : c(conversion), in(conversion.reader.source()), at(in.cursor()), end(in.window_end()), calls(open) {}

    Conversion& c;
    formats::ByteSource& in;
    const std::uint8_t* at;   // the next byte of the formula
    const std::uint8_t* end;  // the end of the input's window
    OpenCall* calls;          // room for kPendingStackSize
    std::size_t open_calls = 0;
    std::size_t code_size = 0;
    std::size_t pending_size = 0;

    void done() {
        in.advance_to(at);
        c.code_size = code_size;
        c.pending_size = pending_size;
    }

    [[gnu::always_inline]] bool read(std::uint8_t& b) {
        if (at != end) [[likely]] {
            b = *at++;
            return true;
        }
        const Window w = next_window(in, at);
        at = w.at;
        end = w.end;
        if (w.byte < 0) return false;
        b = static_cast<std::uint8_t>(w.byte);
        return true;
    }
    // Gives back the byte just read (it is always in the window).
    void unread() { --at; }

    // Appends to the code buffer, always leaving room for the end opcode.
    [[gnu::always_inline]] bool emit(const std::uint8_t* bytes, std::size_t n) {
        if (code_size + n > kCodeBufferSize - 1) return false;
        std::memcpy(c.code.data() + code_size, bytes, n);
        code_size += n;
        return true;
    }
    [[gnu::always_inline]] bool emit(std::uint8_t op) { return emit(&op, 1); }

    [[gnu::always_inline]] bool push(std::uint8_t lead) {
        if (pending_size == kPendingStackSize) return false;
        c.pending[pending_size++] = lead;
        return true;
    }
    // Pops the top entry and appends its operator (the entry stays when the
    // code buffer is full).
    [[gnu::always_inline]] bool reduce() {
        const std::uint8_t lead = c.pending[pending_size - 1];
        if (!emit(mrl::kJoinOps[lead & mrl::kLeadJoinMask].lotus_opcode)) return false;
        --pending_size;
        return true;
    }

    // One reference corner: row word, column byte, reference flags, turned
    // into the Lotus column and row words relative to (or absolute from) the
    // current cell, which are stored at `words`.
    [[gnu::always_inline]] R corner(std::uint8_t* words) {
        std::uint32_t bytes = 0;  // row word, column, flags, from the lowest byte up
        if (end - at >= static_cast<std::ptrdiff_t>(mrl::kCornerSize)) [[likely]] {
            bytes = formats::le::load_u32(at);
            at += mrl::kCornerSize;
        } else {
            for (int i = 0; i < 4; ++i) {
                std::uint8_t b = 0;
                if (!read(b)) return R::EndOfInput;
                bytes |= static_cast<std::uint32_t>(b) << (8 * i);
            }
        }
        const auto row = static_cast<std::uint16_t>(bytes);
        const auto column = static_cast<std::uint8_t>(bytes >> 16);
        const auto flags = static_cast<std::uint8_t>(bytes >> 24);
        const auto column0 = static_cast<std::uint16_t>(column - 1);
        const auto row0 = static_cast<std::uint16_t>(row - 1);

        // Coordinate 0 in the file stands for the formula cell's own column or row.
        std::uint16_t column_word = 0;
        std::uint16_t row_word = 0;
        if (column0 == 0xFFFF) column_word = c.column;
        else if (flags & mrl::kRefAbsColumn) column_word = column0;
        else column_word = relative(column0, c.column);

        if (c.corners) [[unlikely]]
            record_corner(c, column0, row0, flags);
        if (row0 == 0xFFFF) {
            row_word = c.row;
        } else if (row0 > kLastRow) [[unlikely]] {
            row_past_the_sheet(c);
            column_word = 0xFFFF;
            row_word = 0xFFFF;
        } else if (flags & mrl::kRefAbsRow) {
            row_word = row0;
        } else {
            row_word = relative(row0, c.row);
        }
        store_u16(words, column_word);
        store_u16(words + 2, row_word);
        return R::Ok;
    }

    [[gnu::always_inline]] R cell_reference() {
        std::uint8_t code[5] = {lotus::kOpCell};
        if (const R r = corner(code + 1); r != R::Ok) return r;
        return emit(code, sizeof code) ? R::Ok : R::Failed;
    }

    [[gnu::always_inline]] R range_reference() {
        std::uint8_t code[9] = {lotus::kOpRange};
        if (const R r = corner(code + 1); r != R::Ok) return r;
        if (const R r = corner(code + 5); r != R::Ok) return r;
        return emit(code, sizeof code) ? R::Ok : R::Failed;
    }

    // A number literal has no terminator: it ends at the first byte outside
    // its character set, which goes back to the reader for the next step. It
    // is consumed whole; its first characters (up to the limit) are converted.
    // A literal of at most 15 digits alone (the usual one) is the integer
    // they make, exactly what the full conversion gives for it.
    [[gnu::always_inline]] R number_literal() {
        char digits[mrl::kMaxNumberText];
        std::size_t n = 0;
        std::uint64_t integer = 0;
        bool digits_only = true;
        for (;;) {
            std::uint8_t ch = 0;
            if (!read(ch)) return R::EndOfInput;
            if (!mrl::is_number_char(ch)) {
                unread();
                break;
            }
            const auto digit = static_cast<unsigned>(ch - '0');
            if (digit > 9) digits_only = false;
            integer = integer * 10 + digit;
            if (n < sizeof digits) digits[n++] = static_cast<char>(ch);
        }
        constexpr std::size_t kExactDigits = 15;
        const double value = digits_only && n != 0 && n <= kExactDigits ? static_cast<double>(integer)
                                                                        : decimal_text_value(digits, n);
        std::uint8_t code[9] = {lotus::kOpNumber};
        store_f64(code + 1, value);
        return emit(code, sizeof code) ? R::Ok : R::Failed;
    }

    static Next first_argument(const mrl::Function& f);
    [[gnu::always_inline]] Next after_argument(OpenCall& call, std::uint8_t closing);
    [[gnu::always_inline]] R translate(std::uint8_t first, std::uint8_t& closing, bool& empty);
};

// How the first argument of a call with arguments begins: INDEX's is a range.
Next Translator::first_argument(const mrl::Function& f) {
    return f.form == mrl::ArgForm::RangeValueValue ? Next::RangeArgument : Next::Argument;
}

// An argument of `call` ended with `closing`: the next argument, or the end
// of the call with its opcode (and what a missing last argument stands for)
// appended, or a failure. Fixed and List calls take arguments up to the
// closing parenthesis (a List call at most kMaxListArguments); the other
// forms take theirs in the order of their form.
inline Next Translator::after_argument(OpenCall& call, std::uint8_t closing) {
    const mrl::Function& f = *call.function;
    const auto complete = [&] { return emit(f.lotus_opcode) ? Next::Complete : Next::Failed; };
    const std::uint8_t step = call.step++;
    switch (f.form) {
    case mrl::ArgForm::None: break;
    case mrl::ArgForm::Fixed:
    case mrl::ArgForm::List:
        if (closing == mrl::kCloseFormula) return Next::Failed;
        if (++call.count > kMaxListArguments && f.form == mrl::ArgForm::List) return Next::Failed;
        if (closing == mrl::kCloseArg) return Next::Argument;
        if (!emit(f.lotus_opcode)) return Next::Failed;
        if (f.form == mrl::ArgForm::List && !emit(static_cast<std::uint8_t>(call.count))) return Next::Failed;
        return Next::Complete;
    case mrl::ArgForm::Rounding:
        if (step == 0) {
            if (closing == mrl::kCloseArg) return Next::Argument;
            if (closing != mrl::kCloseArgs || !emit(kIntegerZero, sizeof kIntegerZero)) return Next::Failed;
            return complete();
        }
        return closing == mrl::kCloseArgs ? complete() : Next::Failed;
    case mrl::ArgForm::ValueRange:
    case mrl::ArgForm::ValueRangeOffset:
        if (step == 0) return closing == mrl::kCloseArg ? Next::RangeArgument : Next::Failed;
        if (step == 1) {
            if (closing == mrl::kCloseArg) return Next::Argument;
            if (closing != mrl::kCloseArgs) return Next::Failed;
            if (f.form == mrl::ArgForm::ValueRangeOffset && !emit(kIntegerOne, sizeof kIntegerOne)) return Next::Failed;
            return complete();
        }
        return closing == mrl::kCloseArgs ? complete() : Next::Failed;
    case mrl::ArgForm::RangeValueValue:
        if (step < 2) return closing == mrl::kCloseArg ? Next::Argument : Next::Failed;
        return closing == mrl::kCloseArgs ? complete() : Next::Failed;
    }
    return Next::Failed;
}

// Translates the formula from its first byte; `closing` receives the byte
// that ended it (00h, 29h or 2Ch), `empty` whether it had no operand at all.
// Each pass of the outer loop begins a sub-formula (the formula or an
// argument) from `first`, or goes on after a call that was completed.
inline R Translator::translate(std::uint8_t first, std::uint8_t& closing, bool& empty) {
    std::size_t barrier = 0;
    std::uint8_t lead = 0;
    bool after_call = false;  // the operand `lead` was a call, now complete
    for (;;) {
        if (!after_call) {
            barrier = pending_size;
            empty = mrl::is_closing(first);
            closing = first;
            lead = first;
        }
        if (after_call || !empty) {
            bool argument_begins = false;
            for (;;) {
                if (!after_call) {
                    if (!push(lead)) return R::Failed;
                    R r = R::Ok;
                    switch (lead & mrl::kLeadKindMask) {
                    case mrl::kOperandCell: r = cell_reference(); break;
                    case mrl::kOperandNumber: r = number_literal(); break;
                    case mrl::kOperandRange: r = range_reference(); break;
                    default: {
                        std::uint8_t fn = 0;
                        if (!read(fn)) return R::EndOfInput;
                        const mrl::Function* f = mrl::find_function(fn);
                        if (f == nullptr) return R::Failed;
                        if (f->form != mrl::ArgForm::None) {
                            if (open_calls == kPendingStackSize) return R::Failed;
                            calls[open_calls++] = OpenCall{f, static_cast<std::uint16_t>(barrier), 0, lead, 0};
                            if (first_argument(*f) == Next::RangeArgument) first = mrl::kLeadRange;
                            else if (!read(first)) return R::EndOfInput;
                            argument_begins = true;
                        } else if (!emit(f->lotus_opcode)) {
                            return R::Failed;
                        }
                    }
                    }
                    if (r != R::Ok) return r;
                    if (argument_begins) break;
                }
                after_call = false;
                if ((lead & mrl::kLeadNegate) && !emit(lotus::kOpNegate)) return R::Failed;

                std::uint8_t next = 0;
                if (!read(next)) return R::EndOfInput;
                if (mrl::is_closing(next)) {
                    closing = next;
                    break;
                }
                // Only the first operand may lack an operator; 14 and 15 are none.
                const std::uint8_t op = next & mrl::kLeadJoinMask;
                const mrl::JoinOp& join = mrl::kJoinOps[op];
                if (op == 0 || !join.defined) return R::Failed;
                while (pending_size > barrier + 1 && priority(c.pending[pending_size - 1]) >= join.priority)
                    if (!reduce()) return R::Failed;
                lead = next;
            }
            if (argument_begins) continue;
            while (pending_size > barrier + 1)
                if (!reduce()) return R::Failed;
        }
        if (open_calls == 0) return R::Ok;

        // An argument ended. It must have an operand; its barrier is popped,
        // and a barrier with a joining operator fails the argument.
        if (empty) return R::Failed;
        const std::uint8_t argument_lead = c.pending[barrier];
        pending_size = barrier;
        if ((argument_lead & mrl::kLeadJoinMask) != 0) return R::Failed;
        OpenCall& call = calls[open_calls - 1];
        switch (after_argument(call, closing)) {
        case Next::Failed: return R::Failed;
        case Next::Argument:
            if (!read(first)) return R::EndOfInput;
            break;
        case Next::RangeArgument: first = mrl::kLeadRange; break;
        case Next::Complete:
            barrier = call.outer_barrier;
            lead = call.lead;
            --open_calls;
            after_call = true;
            break;
        }
    }
}

}  // namespace

Formula translate_formula(Conversion& c) {
    c.code_size = 0;
    c.pending_size = 0;
    c.row_too_large = false;
    if (c.corners) c.corners->clear();
    std::array<OpenCall, kPendingStackSize> calls;
    Translator t(c, calls.data());
    std::uint8_t first = 0;
    if (!t.read(first)) {
        t.done();
        return Formula::EndOfInput;
    }
    std::uint8_t closing = 0;
    bool empty = false;
    const R r = t.translate(first, closing, empty);
    t.done();
    if (r == R::EndOfInput) return Formula::EndOfInput;

    bool failed = false;
    if (r == R::Failed || empty || closing != mrl::kCloseFormula) {
        c.cell_message(text::kDecodingFailed);
        failed = true;
    }
    if (c.pending_size > 0) {
        const std::uint8_t top = c.pending[--c.pending_size];
        if ((top & mrl::kLeadJoinMask) != 0) {
            c.cell_message(text::kDidNotSucceed);
            failed = true;
        }
    }
    // Rows past the worksheet are refused unless a reader carries them itself.
    if (c.row_too_large && !c.corners) failed = true;
    return failed ? Formula::Failed : Formula::Ok;
}

}  // namespace convert::m2l
