// The formula translation keeps the Mirel formula in a 512-byte buffer and, for
// every pending operand (a value a node has pushed and no operator has taken
// yet), the index of its last byte on the operand end stack. Pending operands
// lie in the buffer in stack order, each starting one past the end of the one
// below it, and each starts with its own lead byte, whose joining operator is
// still 0: an operator puts its joining operator onto the lead byte of its
// right operand and so makes the two one operand.
#include "convert/lotus_to_mrl/formula.h"

#include <cstring>
#include <string>
#include <utility>

#include "convert/lotus_to_mrl/conversion.h"
#include "convert/lotus_to_mrl/number_text.h"
#include "formats/lotus_format.h"
#include "formats/mrl_format.h"

namespace convert::l2m {
namespace {

// The weakest priority of an operand without any operator of its own
// (references, numbers, ranges, function calls): above every operator's.
constexpr std::uint8_t kNoOperator = 0xFF;

constexpr std::uint8_t kOpenParentheses[2] = {mrl::kLeadFunction, mrl::kFnParentheses};
constexpr std::uint8_t kComma = mrl::kCloseArg;
constexpr std::uint8_t kCloseParenthesis = mrl::kCloseArgs;
constexpr std::size_t kPlainRangeSize = 1 + 2 * mrl::kCornerSize;

struct Corner {
    std::uint16_t row;
    std::uint8_t column;
    std::uint8_t flags;
};

class Translator {
public:
    Translator(const listing::Formula& tree, std::uint16_t column, std::uint16_t row, ConversionLog& log,
               FormulaBuffer& out)
        : tree_(tree), column_(column), row_(row), log_(log), f_(out) {
        f_.last = -1;
    }

    Translation run(bool decoded) {
        for (const listing::FormulaNode& node : tree_.nodes)
            if (!step(node)) return fatal_ ? Translation::Fatal : Translation::Refused;
        if (!decoded) return stopped();
        return put(mrl::kCloseFormula) ? Translation::Ok : Translation::Fatal;
    }

private:
    // The tree holds only opcodes of the system's set.
    static const lotus::OpcodeInfo& info_of(std::uint8_t opcode) { return *lotus::find_opcode(opcode); }

    // The node a decoding stopped at: the references it had read are taken
    // (and logged) as they came; one result too many overflows the operand
    // end stack where the node would have pushed one, and is refused where
    // the node is refused anyway (a string, a count of 0).
    Translation stopped() {
        const listing::DecodeStop& stop = tree_.stop;
        if (stop.corners >= 1) resolve(stop.node.first);
        if (stop.corners >= 2) resolve(stop.node.last);
        if (!stop.too_deep) return Translation::Refused;
        const lotus::OpKind kind = info_of(stop.node.opcode).kind;
        const bool pushes = (kind == lotus::OpKind::Operand && stop.node.opcode != lotus::kOpString) ||
                            kind == lotus::OpKind::Function0;
        return pushes ? Translation::Fatal : Translation::Refused;
    }

    int pending() const { return top_ + 1; }
    int start(int entry) const { return entry == 0 ? 0 : ends_[static_cast<std::size_t>(entry - 1)] + 1; }
    int& end(int entry) { return ends_[static_cast<std::size_t>(entry)]; }
    std::uint8_t& weakest(int entry) { return weakest_[static_cast<std::size_t>(entry)]; }
    std::uint8_t& at(int index) { return f_.bytes[static_cast<std::size_t>(index)]; }

    bool overflow() {
        fatal_ = true;
        return false;
    }

    bool put(std::uint8_t b) {
        if (f_.last + 1 >= static_cast<int>(kFormulaBufferSize)) return overflow();
        at(++f_.last) = b;
        return true;
    }

    bool put(const void* data, std::size_t n) {
        if (f_.last + static_cast<int>(n) >= static_cast<int>(kFormulaBufferSize)) return overflow();
        std::memcpy(&at(f_.last + 1), data, n);
        f_.last += static_cast<int>(n);
        return true;
    }

    bool push(std::uint8_t weakest_priority) {
        if (top_ + 1 >= static_cast<int>(kOperandStackSize)) return overflow();
        ++top_;
        end(top_) = f_.last;
        weakest(top_) = weakest_priority;
        return true;
    }

    // Opens a gap of n bytes at buffer index `index`, which lies in operand
    // `entry` or just past its end, and fills it; that operand and the ones
    // above it grow or move by n.
    bool insert(int index, const std::uint8_t* data, int n, int entry) {
        if (f_.last + n >= static_cast<int>(kFormulaBufferSize)) return overflow();
        std::uint8_t* gap = f_.bytes.data() + index;  // may be one past the last byte
        std::memmove(gap + n, gap, static_cast<std::size_t>(f_.last - index + 1));
        std::memcpy(gap, data, static_cast<std::size_t>(n));
        f_.last += n;
        for (int j = entry; j <= top_; ++j) end(j) += n;
        return true;
    }

    // Puts a pending operand into the parentheses function.
    bool wrap(int entry) {
        if (!insert(end(entry) + 1, &kCloseParenthesis, 1, entry)) return false;
        if (!insert(start(entry), kOpenParentheses, 2, entry)) return false;
        weakest(entry) = kNoOperator;
        return true;
    }

    // The top operand becomes part of the one below it.
    void join() {
        end(top_ - 1) = end(top_);
        --top_;
    }

    bool step(const listing::FormulaNode& node) {
        const lotus::OpcodeInfo& info = info_of(node.opcode);
        switch (info.kind) {
        case lotus::OpKind::Operand: return operand(node);
        case lotus::OpKind::Unary: return unary(info.mrl_code);
        case lotus::OpKind::Binary: return binary(info.mrl_code);
        case lotus::OpKind::Function0: return put(mrl::kLeadFunction) && put(info.mrl_code) && push(kNoOperator);
        case lotus::OpKind::Function1:
        case lotus::OpKind::Function2:
        case lotus::OpKind::Function3: return function(info.mrl_code, info.args);
        case lotus::OpKind::FunctionCount: return node.args != 0 && function(info.mrl_code, node.args);
        case lotus::OpKind::RangeSecond2:
        case lotus::OpKind::RangeSecond3: return range_function(info.mrl_code, info.args, 2);
        case lotus::OpKind::RangeFirst3: return range_function(info.mrl_code, info.args, 1);
        }
        return false;
    }

    bool operand(const listing::FormulaNode& node) {
        switch (node.opcode) {
        case lotus::kOpNumber:
        case lotus::kOpInteger: return constant(node);
        case lotus::kOpCell: return cell(node.first);
        case lotus::kOpRange: return range(node.first, node.last);
        default: return false;  // the string constant
        }
    }

    // A number or integer constant: the negation bit for its sign, the text of
    // its magnitude (the integer -32768 keeps its own).
    bool constant(const listing::FormulaNode& node) {
        double value = node.number;
        std::uint8_t lead = mrl::kLeadNumber;
        if (value < 0) {
            value = -value;
            lead |= mrl::kLeadNegate;
        }
        char text[kNumberTextMax];
        const std::size_t n =
            node.integer ? integer_text(static_cast<std::int32_t>(value), text) : number_text(value, text);
        return put(lead) && put(text, n) && push(kNoOperator);
    }

    // The tree's corner (0-based, resolved against the formula's own cell and
    // wrapped at the worksheet's columns and rows) as an MRL corner (1-based).
    Corner resolve(const listing::Reference& ref) {
        Corner c{0, 0, 0};
        const auto column = static_cast<std::uint16_t>(ref.column + 1);
        c.row = static_cast<std::uint16_t>(ref.row + 1);
        if (ref.absolute_column) c.flags |= mrl::kRefAbsColumn;
        if (ref.absolute_row) c.flags |= mrl::kRefAbsRow;
        if (column == 0 || column > mrl::kMaxColumn) {
            log_.cell_lines(text::kReferenceIuIv, column_, row_);
            return Corner{0, 0, 0};
        }
        c.column = static_cast<std::uint8_t>(column);
        return c;
    }

    bool put_corner(const Corner& c) {
        const std::uint8_t bytes[mrl::kCornerSize] = {static_cast<std::uint8_t>(c.row & 0xFF),
                                                      static_cast<std::uint8_t>(c.row >> 8), c.column, c.flags};
        return put(bytes, sizeof bytes);
    }

    bool cell(const listing::Reference& ref) {
        const Corner c = resolve(ref);
        return put(mrl::kLeadCell) && put_corner(c) && push(kNoOperator);
    }

    // A range is written first corner to second, each coordinate ascending;
    // the absolute marks go with their coordinates.
    bool range(const listing::Reference& first, const listing::Reference& last) {
        Corner a = resolve(first);
        Corner b = resolve(last);
        if (a.column > b.column) {
            std::swap(a.column, b.column);
            swap_bits(a.flags, b.flags, mrl::kRefAbsColumn);
        }
        if (a.row > b.row) {
            std::swap(a.row, b.row);
            swap_bits(a.flags, b.flags, mrl::kRefAbsRow);
        }
        return put(mrl::kLeadRange) && put_corner(a) && put_corner(b) && push(kNoOperator);
    }

    static void swap_bits(std::uint8_t& x, std::uint8_t& y, std::uint8_t bits) {
        const std::uint8_t xb = x & bits, yb = y & bits;
        x = static_cast<std::uint8_t>((x & ~bits) | yb);
        y = static_cast<std::uint8_t>((y & ~bits) | xb);
    }

    // Unary minus toggles the negation bit (two minuses cancel); an operand
    // with an operator of its own is put in parentheses first, since the
    // negation bit binds more tightly than every operator. Unary plus changes
    // nothing.
    bool unary(std::uint8_t lead_addition) {
        if (pending() < 1) return false;
        if (lead_addition == 0) return true;
        if (weakest(top_) != kNoOperator && !wrap(top_)) return false;
        at(start(top_)) ^= lead_addition;
        return true;
    }

    // MRL applies equal priorities left to right: a left operand needs
    // parentheses when its weakest operator binds less tightly than this one,
    // a right operand also when it binds equally.
    bool binary(std::uint8_t op) {
        if (pending() < 2) return false;
        const auto priority = static_cast<std::uint8_t>(mrl::kJoinOps[op].priority);
        if (weakest(top_ - 1) < priority && !wrap(top_ - 1)) return false;
        if (weakest(top_) <= priority && !wrap(top_)) return false;
        at(start(top_)) |= op;
        join();
        weakest(top_) = priority;
        return true;
    }

    // A0h, the function code, the arguments separated by ',', then ')'.
    bool function(std::uint8_t code, int n) {
        if (n < 1 || pending() < n) return false;
        for (int i = 1; i < n; ++i) {
            if (!insert(start(top_), &kComma, 1, top_)) return false;
            join();
        }
        const std::uint8_t head[2] = {mrl::kLeadFunction, code};
        return insert(start(top_), head, 2, top_) && close_call();
    }

    // As function(), but the range argument at place k keeps only its eight
    // corner bytes: its lead byte gives way to the ',' before it (or, first,
    // to the function code). The range argument must be one plain range.
    bool range_function(std::uint8_t code, int n, int k) {
        if (pending() < n) return false;
        const int range_entry = top_ - n + k;
        const int range_start = start(range_entry);
        if (end(range_entry) - range_start + 1 != static_cast<int>(kPlainRangeSize) ||
            at(range_start) != mrl::kLeadRange)
            return false;
        for (int place = n; place >= 2; --place) {
            if (place == k) at(start(top_)) = kComma;
            else if (!insert(start(top_), &kComma, 1, top_)) return false;
            join();
        }
        if (k == 1) {
            const std::uint8_t lead = mrl::kLeadFunction;
            if (!insert(start(top_), &lead, 1, top_)) return false;
            at(start(top_) + 1) = code;
        } else {
            const std::uint8_t head[2] = {mrl::kLeadFunction, code};
            if (!insert(start(top_), head, 2, top_)) return false;
        }
        return close_call();
    }

    bool close_call() {
        if (!put(kCloseParenthesis)) return false;
        end(top_) = f_.last;
        weakest(top_) = kNoOperator;
        return true;
    }

    const listing::Formula& tree_;
    std::uint16_t column_, row_;
    ConversionLog& log_;
    FormulaBuffer& f_;
    // Entries above top_ are never read, so the stack is not cleared.
    std::array<int, kOperandStackSize> ends_;
    std::array<std::uint8_t, kOperandStackSize> weakest_;
    int top_ = -1;
    bool fatal_ = false;
};

}  // namespace

Translation translate_formula(const listing::Formula& tree, bool decoded, std::uint16_t column, std::uint16_t row,
                              ConversionLog& log, FormulaBuffer& out) {
    return Translator(tree, column, row, log, out).run(decoded);
}

Translation translate_bytecode(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint16_t row,
                               std::uint32_t rows, listing::Formula& tree, ConversionLog& log, FormulaBuffer& out) {
    std::string reason;
    const bool decoded = listing::decode_formula(code, size, column, row, rows, tree, reason);
    return translate_formula(tree, decoded, column, row, log, out);
}

}  // namespace convert::l2m
