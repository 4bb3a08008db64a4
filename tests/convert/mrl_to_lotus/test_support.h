#pragma once
// Running the MRL to Lotus conversion in memory and taking its output apart
// into Lotus records.
#include <cstdint>
#include <string>
#include <vector>

#include "convert/mrl_to_lotus/mrl_to_lotus.h"
#include "tests/support/mrl_builder.h"

namespace mrltest {

struct Result {
    convert::Outcome outcome;
    Bytes out;
    std::string log;
    bool error_flag;
};

inline Result run(const Bytes& mrl) {
    Result r{};
    formats::ByteSource in(mrl.data(), mrl.size());
    formats::ByteSink out(r.out);
    convert::ConversionLog log(r.log);
    r.outcome = convert::convert_mrl_to_lotus(in, out, log);
    r.error_flag = log.error_flag();
    return r;
}

struct Record {
    std::uint16_t type;
    Bytes body;
};

// The records of a worksheet up to and including EOF; a record that runs past
// the end of the bytes ends the list with type 0xFFFF.
inline std::vector<Record> records(const Bytes& ws) {
    std::vector<Record> list;
    std::size_t at = 0;
    while (at + 4 <= ws.size()) {
        const auto type = static_cast<std::uint16_t>(ws[at] | (ws[at + 1] << 8));
        const std::size_t length = ws[at + 2] | (ws[at + 3] << 8);
        if (at + 4 + length > ws.size()) {
            list.push_back({0xFFFF, {}});
            break;
        }
        list.push_back(
            {type, Bytes(ws.begin() + static_cast<long>(at + 4), ws.begin() + static_cast<long>(at + 4 + length))});
        at += 4 + length;
        if (type == 1) break;
    }
    return list;
}

inline std::vector<std::uint16_t> types(const std::vector<Record>& list) {
    std::vector<std::uint16_t> t;
    for (const Record& r : list) t.push_back(r.type);
    return t;
}

// The records of the given type, in order.
inline std::vector<Record> of_type(const std::vector<Record>& list, std::uint16_t type) {
    std::vector<Record> out;
    for (const Record& r : list)
        if (r.type == type) out.push_back(r);
    return out;
}

// clang-format off
inline std::uint16_t word(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
// clang-format on

// Record types of the records written before the cells, without COLW1/NAME.
inline const std::vector<std::uint16_t> kGroup1Types = {0, 6, 47, 2, 3, 4, 5, 7};
// clang-format off
inline const std::vector<std::uint16_t> kGroups2To4Types = {24, 25, 26, 48, 28, 27, 29, 35, 32, 36,
                                                            37, 38, 39, 40, 41, 42, 45};
// clang-format on

inline Bytes le_double(double v) {
    Bytes b;
    put_double(b, v);
    return b;
}

// Lotus bytecode pieces.
namespace op = converttest::lotus_code;

// A cell message as it stands in the log.
inline std::string cell_msg(const std::string& text, const std::string& cell) {
    return "\r\n" + text + "\r\nin cell " + cell + "\r\n";
}

}  // namespace mrltest
