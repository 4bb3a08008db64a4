#pragma once
// Renamed platform/key_script_names.h; kept so that work in progress still builds.
#include "platform/key_script_names.h"
