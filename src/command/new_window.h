// What a new window shows before any command. The window is built from it
// and the in-memory window starts from it, so the two cannot drift apart.
#pragma once

#include <cstdint>

namespace menutrave::newWindow {

// Every result label until the first calculation writes it.
inline constexpr const char* resultText = "000,00";

// The typed texts, written with a comma.
inline constexpr const char* L = "4,6";
inline constexpr const char* Q = "70,75";
inline constexpr const char* Ms = "37,31";
inline constexpr const char* Md = "191,59";
inline constexpr const char* Ts = "129,19";
inline constexpr const char* Td = "196,26";

// The progress bar: empty, its minimum fixed.
inline constexpr std::int32_t barMinimum = 0;
inline constexpr std::int32_t barMaximum = 100;
inline constexpr std::int32_t barPosition = 0;

// The drawing area, in pixels at the design density.
inline constexpr std::int32_t drawingWidth = 320;
inline constexpr std::int32_t drawingHeight = 300;

}  // namespace menutrave::newWindow
