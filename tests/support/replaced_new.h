#pragma once

// Every form of operator new and delete replaced, for tests that make memory
// run out on purpose. One source of a program (or of a library preloaded into
// one) includes this and defines tessaly::test::AllocationFails: an allocation
// it refuses fails as it fails when the system refuses memory (std::bad_alloc,
// nullptr for the nothrow forms); the others come from malloc. The nothrow
// forms are replaced too (the standard library's temporary buffers, as a
// stable sort takes, use them): a block from another new, a sanitizer's, must
// never reach this free.
#include <cstdlib>
#include <new>

namespace tessaly::test {

// Whether an allocation of `size` bytes is to fail.
bool AllocationFails(std::size_t size);

}  // namespace tessaly::test

namespace {

void* AllocateOrNull(std::size_t size) noexcept {
    if (tessaly::test::AllocationFails(size)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = AllocateOrNull(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
