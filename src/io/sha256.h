// SHA-256 of a byte stream: the digest the build records of the report's
// module (CMake's file(SHA256)), compared before the module is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace menutrave {

class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    // The digest in lower-case hexadecimal; the object is spent.
    std::string hex();

private:
    void block(const std::uint8_t* p);
    std::uint32_t h_[8];
    std::uint8_t pending_[64];
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace menutrave
