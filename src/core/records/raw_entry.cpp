#include "core/records/raw_entry.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/records/index_dat_format.h"

namespace tessaly {

std::optional<std::size_t> RawEntryOf(const ContentsRows& rows, const Record& record) {
    const std::uint64_t end =
        record.offset + std::max<std::uint64_t>(record.blocks, 1) * indexdat::kBlockSize;
    // The rows lie in file order: those inside the record's blocks follow one
    // another from the first at or after its offset.
    std::size_t lo = 0, hi = rows.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rows.position(mid) < record.offset) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == rows.size() || rows.position(lo) >= end) return std::nullopt;
    const std::string_view location = record.location.value_or(std::string_view());
    for (std::size_t i = lo; i < rows.size() && rows.position(i) < end; ++i) {
        const std::string_view shown = rows.shown(i);
        if (!shown.empty() && location.find(shown) != std::string_view::npos) return i;
    }
    return lo;
}

}  // namespace tessaly
