// Mirel formula to Lotus bytecode: an operator-priority translation in one
// pass. Every operand's code is appended at once; its lead byte waits on the
// pending stack until an operator of lower or equal priority, or the end of
// the (sub)formula, shows that its right operand is complete, and is then
// popped and its joining operator's opcode appended.
//
// The first operand of the formula and of each function argument is the
// barrier of its sub-formula: no reduction ever pops it, whatever its joining
// operator says; it is popped and checked only when the sub-formula is done.
// Function arguments are sub-formulas of their own, translated recursively;
// the bounded pending stack bounds the depth of that recursion.
#include <cstring>

#include "convert/mrl_to_lotus/conversion.h"
#include "convert/mrl_to_lotus/decimal_text.h"

namespace convert::m2l {
namespace {

enum class R : std::uint8_t { Ok, Failed, EndOfInput };

constexpr std::uint8_t kIntegerZero[] = {lotus::kOpInteger, 0x00, 0x00};
constexpr std::uint8_t kIntegerOne[] = {lotus::kOpInteger, 0x01, 0x00};

int priority(std::uint8_t lead) { return mrl::kJoinOps[lead & mrl::kLeadJoinMask].priority; }

std::uint16_t relative(std::uint16_t target, std::uint16_t own) {
    return static_cast<std::uint16_t>(((target - own) & lotus::kRefOffsetMask) | lotus::kRefRelative);
}

struct Translator {
    Conversion& c;

    bool read(std::uint8_t& b) { return c.reader.read_byte(b); }

    // Appends to the code buffer, always leaving room for the end opcode.
    bool emit(const std::uint8_t* bytes, std::size_t n) {
        if (c.code_size + n > kCodeBufferSize - 1) return false;
        std::memcpy(c.code.data() + c.code_size, bytes, n);
        c.code_size += n;
        return true;
    }
    bool emit(std::uint8_t op) { return emit(&op, 1); }

    bool push(std::uint8_t lead) {
        if (c.pending_size == kPendingStackSize) return false;
        c.pending[c.pending_size++] = lead;
        return true;
    }
    // Pops the top entry and appends its operator (the entry stays when the
    // code buffer is full).
    bool reduce() {
        const std::uint8_t lead = c.pending[c.pending_size - 1];
        if (!emit(mrl::kJoinOps[lead & mrl::kLeadJoinMask].lotus_opcode)) return false;
        --c.pending_size;
        return true;
    }

    R corner(std::uint16_t& column_word, std::uint16_t& row_word);
    R cell_reference();
    R range_reference();
    R number_literal();
    R function_call();
    R operand(std::uint8_t lead);
    R sub_formula(std::uint8_t first, std::uint8_t& closing, bool& empty);
    R argument_from(std::uint8_t first, std::uint8_t& closing);
    R argument(std::uint8_t& closing);
    R argument_ending(std::uint8_t want);
    R range_argument(std::uint8_t& closing) { return argument_from(mrl::kLeadRange, closing); }
};

// One reference corner: row word, column byte, reference flags, turned into
// the Lotus column and row words relative to (or absolute from) the current cell.
R Translator::corner(std::uint16_t& column_word, std::uint16_t& row_word) {
    std::uint16_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t flags = 0;
    if (!c.reader.read_word(row) || !read(column) || !read(flags)) return R::EndOfInput;
    const auto column0 = static_cast<std::uint16_t>(column - 1);
    const auto row0 = static_cast<std::uint16_t>(row - 1);

    // Coordinate 0 in the file stands for the formula cell's own column or row.
    if (column0 == 0xFFFF) column_word = c.column;
    else if (flags & mrl::kRefAbsColumn) column_word = column0;
    else column_word = relative(column0, c.column);

    if (c.corners) {
        c.corners->push_back(Corner{column0 == 0xFFFF ? c.column : column0, row0 == 0xFFFF ? c.row : row0,
                                    column0 == 0xFFFF || (flags & mrl::kRefAbsColumn) != 0,
                                    row0 == 0xFFFF || (flags & mrl::kRefAbsRow) != 0});
    }
    if (row0 == 0xFFFF) {
        row_word = c.row;
    } else if (row0 > kLastRow) {
        // No word can name the row: the formula is not converted (the cell
        // gets the label that says so); the translation goes on to its end.
        if (!c.corners) c.cell_message(text::kRowTooLarge);
        c.row_too_large = true;
        column_word = 0xFFFF;
        row_word = 0xFFFF;
    } else if (flags & mrl::kRefAbsRow) {
        row_word = row0;
    } else {
        row_word = relative(row0, c.row);
    }
    return R::Ok;
}

R Translator::cell_reference() {
    std::uint8_t code[5] = {lotus::kOpCell};
    std::uint16_t column_word = 0;
    std::uint16_t row_word = 0;
    if (const R r = corner(column_word, row_word); r != R::Ok) return r;
    store_u16(code + 1, column_word);
    store_u16(code + 3, row_word);
    return emit(code, sizeof code) ? R::Ok : R::Failed;
}

R Translator::range_reference() {
    std::uint8_t code[9] = {lotus::kOpRange};
    for (int k = 0; k < 2; ++k) {
        std::uint16_t column_word = 0;
        std::uint16_t row_word = 0;
        if (const R r = corner(column_word, row_word); r != R::Ok) return r;
        store_u16(code + 1 + 4 * k, column_word);
        store_u16(code + 3 + 4 * k, row_word);
    }
    return emit(code, sizeof code) ? R::Ok : R::Failed;
}

// A number literal has no terminator: it ends at the first byte outside its
// character set, which goes back to the reader for the next step. It is
// consumed whole; its first characters (up to the limit) are converted.
R Translator::number_literal() {
    char digits[mrl::kMaxNumberText];
    std::size_t n = 0;
    for (;;) {
        std::uint8_t ch = 0;
        if (!read(ch)) return R::EndOfInput;
        if (!mrl::is_number_char(ch)) {
            c.reader.push_back(ch);
            break;
        }
        if (n < sizeof digits) digits[n++] = static_cast<char>(ch);
    }
    std::uint8_t code[9] = {lotus::kOpNumber};
    store_f64(code + 1, decimal_text_value(digits, n));
    return emit(code, sizeof code) ? R::Ok : R::Failed;
}

R Translator::function_call() {
    std::uint8_t fn = 0;
    if (!read(fn)) return R::EndOfInput;
    const mrl::Function* f = mrl::find_function(fn);
    if (f == nullptr) return R::Failed;

    std::uint8_t closing = 0;
    R r = R::Ok;
    switch (f->form) {
    case mrl::ArgForm::None: break;
    case mrl::ArgForm::Fixed:
    case mrl::ArgForm::List: {
        unsigned count = 0;
        do {
            if ((r = argument(closing)) != R::Ok) return r;
            if (closing == mrl::kCloseFormula) return R::Failed;
            if (++count > kMaxListArguments && f->form == mrl::ArgForm::List) return R::Failed;
        } while (closing == mrl::kCloseArg);
        if (!emit(f->lotus_opcode)) return R::Failed;
        if (f->form == mrl::ArgForm::List && !emit(static_cast<std::uint8_t>(count))) return R::Failed;
        return R::Ok;
    }
    case mrl::ArgForm::Rounding:
        if ((r = argument(closing)) != R::Ok) return r;
        if (closing == mrl::kCloseArg) {
            if ((r = argument_ending(mrl::kCloseArgs)) != R::Ok) return r;
        } else if (closing != mrl::kCloseArgs || !emit(kIntegerZero, sizeof kIntegerZero)) {
            return R::Failed;
        }
        break;
    case mrl::ArgForm::ValueRange:
    case mrl::ArgForm::ValueRangeOffset:
        if ((r = argument_ending(mrl::kCloseArg)) != R::Ok) return r;
        if ((r = range_argument(closing)) != R::Ok) return r;
        if (closing == mrl::kCloseArg) {
            if ((r = argument_ending(mrl::kCloseArgs)) != R::Ok) return r;
        } else if (closing != mrl::kCloseArgs) {
            return R::Failed;
        } else if (f->form == mrl::ArgForm::ValueRangeOffset && !emit(kIntegerOne, sizeof kIntegerOne)) {
            return R::Failed;
        }
        break;
    case mrl::ArgForm::RangeValueValue:
        if ((r = range_argument(closing)) != R::Ok) return r;
        if (closing != mrl::kCloseArg) return R::Failed;
        if ((r = argument_ending(mrl::kCloseArg)) != R::Ok) return r;
        if ((r = argument_ending(mrl::kCloseArgs)) != R::Ok) return r;
        break;
    }
    return emit(f->lotus_opcode) ? R::Ok : R::Failed;
}

R Translator::operand(std::uint8_t lead) {
    switch (lead & mrl::kLeadKindMask) {
    case mrl::kOperandCell: return cell_reference();
    case mrl::kOperandNumber: return number_literal();
    case mrl::kOperandFunction: return function_call();
    default: return range_reference();
    }
}

// Translates one sub-formula from its first byte; `closing` receives the byte
// that ended it (00h, 29h or 2Ch), `empty` whether it had no operand at all.
R Translator::sub_formula(std::uint8_t first, std::uint8_t& closing, bool& empty) {
    empty = mrl::is_closing(first);
    if (empty) {
        closing = first;
        return R::Ok;
    }
    const std::size_t barrier = c.pending_size;
    std::uint8_t lead = first;
    for (;;) {
        if (!push(lead)) return R::Failed;
        if (const R r = operand(lead); r != R::Ok) return r;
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
        while (c.pending_size > barrier + 1 && priority(c.pending[c.pending_size - 1]) >= join.priority)
            if (!reduce()) return R::Failed;
        lead = next;
    }
    while (c.pending_size > barrier + 1)
        if (!reduce()) return R::Failed;
    return R::Ok;
}

// An argument must have an operand; its barrier is popped, and a barrier with
// a joining operator fails the argument.
R Translator::argument_from(std::uint8_t first, std::uint8_t& closing) {
    const std::size_t barrier = c.pending_size;
    bool empty = false;
    if (const R r = sub_formula(first, closing, empty); r != R::Ok) return r;
    if (empty) return R::Failed;
    const std::uint8_t lead = c.pending[barrier];
    c.pending_size = barrier;
    return (lead & mrl::kLeadJoinMask) == 0 ? R::Ok : R::Failed;
}

R Translator::argument(std::uint8_t& closing) {
    std::uint8_t first = 0;
    if (!read(first)) return R::EndOfInput;
    return argument_from(first, closing);
}

R Translator::argument_ending(std::uint8_t want) {
    std::uint8_t closing = 0;
    if (const R r = argument(closing); r != R::Ok) return r;
    return closing == want ? R::Ok : R::Failed;
}

}  // namespace

Formula translate_formula(Conversion& c) {
    c.code_size = 0;
    c.pending_size = 0;
    c.row_too_large = false;
    if (c.corners) c.corners->clear();
    Translator t{c};
    std::uint8_t first = 0;
    if (!t.read(first)) return Formula::EndOfInput;
    std::uint8_t closing = 0;
    bool empty = false;
    const R r = t.sub_formula(first, closing, empty);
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
