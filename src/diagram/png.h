// The drawing surface as an 8-bit greyscale PNG (black 0, white 255), written
// without an image library: the pixels go into stored deflate blocks.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/surface.h"

namespace menutrave {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

// The whole file's bytes.
std::string encodePng(const Surface& surface);

// Throws Error("Cannot create file ...") or Error("Stream write error"), the
// messages of the DXF export.
void savePng(const Surface& surface, const std::string& path);

}  // namespace menutrave
