// The inputs a new window shows, and the in-memory window every test compares
// with.
#pragma once

#include "command/memory_window.h"

namespace menutrave::testing {

using menutrave::MemoryWindow;

inline const TypedInputs defaultInputs{"4,6", "70,75", "37,31", "129,19"};

}  // namespace menutrave::testing
