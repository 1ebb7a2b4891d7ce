// Units as an engineer writes them, for every output that is not the window
// itself (whose captions keep "metri", "KN" and "KN*m").
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace menutrave::units {

inline constexpr const char* length = "m";
inline constexpr const char* force = "kN";
inline constexpr const char* load = "kN/m";
inline constexpr const char* moment = "kN\u00b7m";

// A unit of the window's result captions; none stays none.
inline std::string ofWindow(const char* windowUnit) {
    if (windowUnit == nullptr) return {};
    const std::string_view unit = windowUnit;
    if (unit == "metri") return length;
    if (unit == "KN*m") return moment;
    if (unit == "KN") return force;
    throw std::logic_error("no unit for " + std::string(unit));
}

}  // namespace menutrave::units
