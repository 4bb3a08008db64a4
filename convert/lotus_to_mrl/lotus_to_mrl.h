#pragma once
// Lotus to MRL: reads a Lotus worksheet record by record and writes an MRL file.
#include "convert/conversion_log.h"
#include "convert/outcome.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"

namespace convert {

// The conversion frame has begun the log entry and opened both files; this
// writes every other log text of the conversion and returns how it ended.
Outcome convert_lotus_to_mrl(formats::ByteSource& in, formats::ByteSink& out, ConversionLog& log);

}  // namespace convert
