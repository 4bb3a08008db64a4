#pragma once
// Renamed macro_editor/keystroke_names.h; kept so that work in progress still builds.
#include "macro_editor/keystroke_names.h"
