#pragma once
// Moved to the support library; kept so that work in progress still builds.
#include "tests/support/byte_builders.h"
