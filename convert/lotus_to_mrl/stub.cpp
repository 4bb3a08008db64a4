// Placeholder until the converter lands: rejects every input.
#include "convert/lotus_to_mrl/lotus_to_mrl.h"

namespace convert {

Outcome convert_lotus_to_mrl(formats::ByteSource&, formats::ByteSink&, ConversionLog& log) {
    log.write("Not enough memory for conversion");
    return Outcome::NoMemory;
}

}  // namespace convert
