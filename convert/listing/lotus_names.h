#pragma once
// The range-name records of a Lotus worksheet (NAME and the named range
// record), decoded once for the listing, the workbook export and the Lotus to
// MRL conversion, which maps each name onto its name table and pool at once.
#include "convert/listing/reading.h"
#include "convert/lotus_to_mrl/conversion.h"

namespace convert::listing {

// Takes the name and the range one name record carries into `name`; the name
// is the file's bytes up to the first 0 byte of its field (or the whole
// field) and points into the record's body. False, with `name` unchanged, for
// any other record and for one too short to hold its layout.
bool take_lotus_name(const l2m::Record& r, NameRead& name);

}  // namespace convert::listing
