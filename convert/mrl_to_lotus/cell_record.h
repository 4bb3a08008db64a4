#pragma once
// Reading the body of an MRL cell record, shared by the cell loop and the
// listing so that both read a record the same way: where a text's reading
// stops, how the rest of the record is checked, and what makes the records
// after it impossible to find.
//
// A cell record is framed by its length at both ends. The reader's position
// counter counts the bytes of the current record; once a cell's body is read,
// what is left of the record must still hold the trailing length field (two
// bytes), and that rest is passed over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/mrl_to_lotus/mrl_reader.h"

namespace convert::m2l {

// How the reading of a cell record's body ended.
enum class Frame : std::uint8_t {
    Ok,          // the record holds the body and its trailing length; the rest is passed over
    Broken,      // the body runs into the record's end: the records after it cannot be found
    EndOfInput,  // the input ended inside the record
};

// Reads a 0-terminated text, keeping its first `room` characters in `kept`
// and reading no more than `limit` characters: a text that reaches the limit
// ends there, and the frame check passes over the rest of it and its 0 byte.
// Returns false at the end of the input; `total` counts the characters read.
bool read_cell_text(MrlReader& r, std::uint8_t* kept, std::size_t room, std::size_t limit, std::size_t& total);
constexpr std::size_t kWholeText = SIZE_MAX;

// Checks that the rest of the record holds the trailing length field and
// passes over that rest. `text_cut`: the body's text was cut at its limit
// (see the definition); `tail`, when given for a cut text, receives the
// characters of the rest before its first 0 byte (all of them up to the
// trailing length when the rest has none).
Frame close_cell_record(MrlReader& r, std::uint16_t length, bool text_cut, std::string* tail = nullptr);

// A number cell's body after its type byte: its format word, then its text
// read to at most mrl::kMaxNumberText characters and turned into its value,
// then the record's rest.
Frame read_number_body(MrlReader& r, std::uint16_t length, std::uint16_t& format, double& value);

// A label cell's text after its type byte, then the record's rest. Reading
// stops at the label's mrl::kMaxLabel + 1st character: `total` is then
// mrl::kMaxLabel + 1 and the label is truncated. The first `room` characters
// are kept in `kept`; `tail` as for close_cell_record.
Frame read_label_body(MrlReader& r, std::uint16_t length, std::uint8_t* kept, std::size_t room, std::size_t& total,
                      std::string* tail = nullptr);

}  // namespace convert::m2l
