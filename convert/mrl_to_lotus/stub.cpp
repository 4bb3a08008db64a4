// Placeholder until the converter lands: rejects every input.
#include "convert/mrl_to_lotus/mrl_to_lotus.h"

namespace convert {

Outcome convert_mrl_to_lotus(formats::ByteSource&, formats::ByteSink&, ConversionLog& log) {
    log.write("Not enough memory for conversion");
    return Outcome::NoMemory;
}

}  // namespace convert
