#pragma once
// Converting one named file: the choice of direction by the name's extension
// and the conversion frame both directions share (the error log entry, the
// output name, opening the input, creating the output).
//
// The output is written to a new temporary file in the output's directory and
// renamed to the output name only when the conversion has run to its end, so
// an existing file of that name is replaced only by a complete result; a
// rejected input, missing memory or a fatal exit leave no output behind.
#include <string>
#include <string_view>

#include "convert/conversion_log.h"
#include "convert/outcome.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"

namespace convert {

enum class Direction { MrlToLotus, LotusToMrl };

// The extension is what follows the last "." of the name's last component
// ("/" separates components; a leading dot starts no extension). W or w as
// its first character means Lotus to MRL; everything else is read as MRL.
Direction direction_of(std::string_view name);

// The name without its extension and the dot before it, followed by ".WKS"
// (MRL to Lotus) or ".MRL" (Lotus to MRL). Directories stay.
std::string output_name_for(std::string_view name, Direction direction);

// "MRL2WKS.ERR" or "WKS2MRL.ERR", in the current directory.
const char* log_name(Direction direction);

// Runs a direction's own work on open streams (the frame's step 7).
Outcome convert_streams(Direction direction, formats::ByteSource& in, formats::ByteSink& out,
                        ConversionLog& log);

// Converts one file, appending its entry to the direction's log. Never fails:
// everything that goes wrong is in the log.
void convert_one_file(const std::string& name);

}  // namespace convert
