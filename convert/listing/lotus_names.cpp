/*
 * Turns a worksheet record into a range name with its two corners, checking type and length before
 * any field is read.
 */
#include "convert/listing/lotus_names.h"

#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

// Both name records have one layout.
constexpr std::uint16_t kNameLength = lotus::layout_length(lotus::kName);
// One length check serves both record types, so the build must stop if their layouts ever differ
// in length.
static_assert(kNameLength == lotus::layout_length(lotus::kNamedRange));

}  // namespace

bool take_lotus_name(const l2m::Record& r, NameRead& name) {
    namespace nr = lotus::name_record;
    if ((r.type != lotus::kName && r.type != lotus::kNamedRange) || r.length < kNameLength) return false;
    name = NameRead{r.text(0, nr::kNameSize), r.u16(nr::kStartColumn), r.u16(nr::kStartRow), r.u16(nr::kEndColumn),
                    r.u16(nr::kEndRow)};
    return true;
}

}  // namespace convert::listing
