#pragma once
// MRL to Lotus: reads an MRL file front to back and writes a Lotus worksheet.
#include "convert/conversion_log.h"
#include "convert/outcome.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"

namespace convert {

// The conversion frame has begun the log entry and opened both files; this
// writes every other log text of the conversion and returns how it ended.
Outcome convert_mrl_to_lotus(formats::ByteSource& in, formats::ByteSink& out, ConversionLog& log);

}  // namespace convert
