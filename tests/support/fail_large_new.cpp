// Loaded into a program with LD_PRELOAD, this makes memory run out for large
// requests only: every operator new of at least TESSALY_FAIL_NEW_FROM bytes
// fails as it fails when the system refuses memory (std::bad_alloc; nullptr
// for the nothrow forms), while smaller ones are served as usual. A program
// whose work needs one large buffer then meets the failure at that point,
// whatever its start-up takes.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::size_t Limit() {
    static const std::size_t limit = [] {
        const char* text = std::getenv("TESSALY_FAIL_NEW_FROM");
        return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10))
                               : SIZE_MAX;
    }();
    return limit;
}

void* Allocate(std::size_t size) noexcept {
    return size >= Limit() ? nullptr : std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
