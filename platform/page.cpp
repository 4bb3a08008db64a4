// The single text page of the run.
#include "platform/page.h"

namespace platform {

Page& page() {
    static Page the_page;
    return the_page;
}

}  // namespace platform
