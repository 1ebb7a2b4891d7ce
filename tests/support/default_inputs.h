// The inputs a new window shows, and the in-memory window every test compares
// with.
#pragma once

#include <string>

#include "command/form.h"
#include "command/memory_window.h"

namespace menutrave::testing {

using menutrave::MemoryWindow;

inline const TypedTexts defaultInputs = form::initialTexts();

// The four texts the calculation reads; Md and Td not given.
inline TypedTexts spanTexts(std::string L, std::string Q, std::string Ms, std::string Ts) {
    TypedTexts t;
    t.L = std::move(L);
    t.Q = std::move(Q);
    t.Ms = std::move(Ms);
    t.Ts = std::move(Ts);
    return t;
}

}  // namespace menutrave::testing
