// Loaded into a program with LD_PRELOAD, this makes memory run out for large
// requests only: every operator new of at least TESSALY_FAIL_NEW_FROM bytes
// fails as it fails when the system refuses memory, while smaller ones are
// served as usual. A program whose work needs one large buffer then meets the
// failure at that point, whatever its start-up takes.
#include <cstdint>
#include <cstdlib>

#include "support/replaced_new.h"

bool tessaly::test::AllocationFails(std::size_t size) {
    static const std::size_t limit = [] {
        const char* text = std::getenv("TESSALY_FAIL_NEW_FROM");
        return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10))
                               : SIZE_MAX;
    }();
    return size >= limit;
}
