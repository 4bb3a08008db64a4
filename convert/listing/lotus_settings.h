#pragma once
// The settings records of a Lotus worksheet, decoded once for the listing, the
// workbook export and the Lotus to MRL conversion: the reading gathers every
// record of the file into one Settings, the conversion decodes each record on
// its own and maps it onto the MRL header at once.
#include "convert/listing/parts.h"
#include "convert/lotus_to_mrl/conversion.h"

namespace convert::listing {

// Takes what one settings record (CALCMODE, CALCORDER, CALCCOUNT, PROTEC,
// LABELFMT, WINDOW1, COLW1, MARGINS, HEADER, FOOTER, the print settings
// record) carries into `settings`, over what an earlier record of the same
// kind set. False, with `settings` unchanged, for any other record and for
// one too short to hold its layout.
bool take_lotus_setting(const l2m::Record& r, Settings& settings);

}  // namespace convert::listing
