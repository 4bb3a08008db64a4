#pragma once
// cellbrg --list: what an MRL file or a Lotus worksheet holds, as text.
//
// For each file: a heading line "file", the name and the kind; one line per
// cell in the file's order (address, kind, format in words, value; for a
// formula its text in Lotus notation, then its cached value); one line per
// range name; one line per setting the format carries. Fields are separated
// by tabs. A damaged file lists what can be read, then one line "error: "
// with the reason the conversion would give. Nothing is written but the
// listing: no file, no log.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "convert/listing/text_out.h"

namespace convert::listing {

enum class Kind { Mrl, Lotus };

// The conversions' extension rule: W or w first in the extension is Lotus,
// anything else MRL.
Kind kind_of(std::string_view name);
std::string_view kind_text(Kind kind);

// Lists the contents of a file held in memory (without the heading). False
// when the file is damaged; the last line printed is then the error line.
bool list_memory(Kind kind, const std::uint8_t* data, std::size_t size, TextOut& out);
// The same for an open, seekable stream (read from its start).
bool list_stream(Kind kind, std::FILE* file, TextOut& out);
// Heading and contents of a named file; one that cannot be opened gives the
// error line "error: Cannot open " and its name.
bool list_file(const std::string& name, TextOut& out);

// cellbrg --list [--] FILE...: argv holds the arguments after --list.
// Exit status 0 when every file was listed whole, 1 when any was damaged or
// unreadable, 2 for a usage error (a message on standard error).
int list_main(int argc, char** argv);

}  // namespace convert::listing
