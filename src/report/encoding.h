// The report model as bytes, so that a program hands its finished report to
// the PDF module through a plain C interface: a tag and a version, then every
// member in order, each text and list with its length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report.h"

namespace menutrave::report {

// Raised whenever the layout of the bytes changes.
inline constexpr std::uint32_t encodingVersion = 6;

std::string encodeReport(const Report& report);

// Throws Error unless `bytes` hold exactly one report of this version: a
// short, long or damaged encoding is refused, never read past its end.
Report decodeReport(std::string_view bytes);

}  // namespace menutrave::report
