#include "core/ui/size_text.h"

#include <array>
#include <string_view>

#include "core/search/index_search.h"
#include "core/ui/count_text.h"

namespace tessaly {

namespace {

// The most hundredths a unit shows before the next unit takes over:
// 99999.99, eight characters, what the design width holds.
constexpr std::uint64_t kMostHundredths = 9'999'999;

}  // namespace

std::string ShownSizeText(std::uint64_t bytes) {
    constexpr std::array<std::string_view, 4> kUnits{"", " MB", " GB", " TB"};
    unsigned shift = 10;
    for (std::size_t unit = 0; unit + 1 < kUnits.size(); ++unit, shift += 10) {
        if (HundredthsOf(bytes, shift) <= kMostHundredths) {
            return FormatHundredths(HundredthsOf(bytes, shift)) + std::string(kUnits[unit]);
        }
    }
    return FormatHundredths(HundredthsOf(bytes, shift)) + std::string(kUnits.back());
}

std::string ExactSizeText(std::uint64_t bytes) {
    return FormatSizeKB(bytes) + " KB (" + GroupedCount(bytes) +
           (bytes == 1 ? " byte)" : " bytes)");
}

}  // namespace tessaly
