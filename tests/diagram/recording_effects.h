// The in-memory window the tests compare everything with.
#pragma once

#include "diagram/headless.h"

namespace menutrave::testing {

using RecordingEffects = HeadlessWindow;

inline const TypedInputs defaultInputs{"4,6", "70,75", "37,31", "129,19"};

}  // namespace menutrave::testing
