// The inputs a new window shows, and the in-memory window every test compares
// with.
#pragma once

#include "command/memory_window.h"
#include "command/new_window.h"

namespace menutrave::testing {

using menutrave::MemoryWindow;

inline const TypedInputs defaultInputs{newWindow::L, newWindow::Q, newWindow::Ms, newWindow::Ts};

}  // namespace menutrave::testing
