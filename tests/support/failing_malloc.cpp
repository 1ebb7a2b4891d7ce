// Preloaded into a program under test: every allocation of at least
// MENUTRAVE_FAIL_ALLOCATIONS_FROM bytes fails as when memory is exhausted; the
// others are the C library's own.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

std::size_t failFrom() {
    // Neither call allocates.
    static const char* const text = std::getenv("MENUTRAVE_FAIL_ALLOCATIONS_FROM");
    static const std::size_t from = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
    return from;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t size) noexcept {
    const std::size_t from = failFrom();
    if (from != 0 && size >= from) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
