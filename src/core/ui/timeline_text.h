#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/records/record_list.h"

namespace tessaly {

// The height in pixels of a timeline bar of `count` records when the busiest
// bar (`highest`) fills `pixels`. The scale is the square root of the count,
// so a day of 3 records still shows beside a day of 10,000; a bar with any
// record is at least one pixel high, an empty one none.
int TimelineBarHeight(std::uint32_t count, std::uint32_t highest, int pixels);

// The records counted by the bars `first` to `last` (both included, in any
// order, clamped to the timeline).
std::uint64_t TimelineRecords(const Timeline& timeline, std::size_t first, std::size_t last);

// A moment in the zone shown (nullopt for UTC, else seconds ahead of UTC),
// to the minute: "2015-08-25 11:00".
std::string TimelineMomentText(std::int64_t utcSeconds, std::optional<std::int64_t> zoneShown);

// The bars `first` to `last` written out with their record count, in the
// zone shown (nullopt for UTC, else seconds ahead of UTC): "2015-08-25 11:00
// to 12:00 UTC: 17 records"; the end's date is written when it differs from
// the start's. Empty for a timeline without bars.
std::string TimelineRangeText(const Timeline& timeline, std::size_t first, std::size_t last,
                              std::optional<std::int64_t> zoneShown);

}  // namespace tessaly
