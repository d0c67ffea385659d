/*
 * Turns timeline bars into display text and bar heights. TimelineMomentText writes one instant in
 * the chosen zone, to the minute, by way of a FILETIME-form StoredTime. TimelineRangeText uses it
 * for the start of the first bar and the end of the last, then adds the record sum from
 * TimelineRecords. Both range functions accept bar indices in either order and clamp them to the
 * last bar.
 */
#include "core/ui/timeline_text.h"

#include <algorithm>
#include <cmath>

#include "core/records/record.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"

namespace tessaly {

namespace {

// Seconds from 1601-01-01 (where FILETIME counts from) to 1970-01-01.
constexpr std::int64_t kFileTimeEpoch = 11644473600;

}  // namespace

std::string TimelineMomentText(std::int64_t utcSeconds, std::optional<std::int64_t> zoneShown) {
    // The offset is added before formatting, so 3600 writes 10:00 UTC as 11:00; nullopt adds
    // nothing.
    const std::int64_t shown = utcSeconds + zoneShown.value_or(0);
    std::string out;
    // Moments before 1601 cannot become unsigned FILETIME ticks, so they give an empty string.
    if (shown < -kFileTimeEpoch) return out;
    const StoredTime time{TimeForm::FileTime,
                          static_cast<std::uint64_t>(shown + kFileTimeEpoch) * 10'000'000u};
    AppendIsoTime(out, time);
    // To the minute, the date and time apart; a year past 9999 is written
    // longer ("+30489-11-05").
    const std::size_t t = out.find('T');
    if (t == std::string::npos) return out;
    // Keeping "T" and the five characters after it cuts "2015-08-25T11:00:00" to
    // "2015-08-25T11:00".
    out.resize(std::min(out.size(), t + 6));
    out[t] = ' ';
    return out;
}

int TimelineBarHeight(std::uint32_t count, std::uint32_t highest, int pixels) {
    if (count == 0 || highest == 0 || pixels <= 0) return 0;
    // Example: count 3, highest 10000 and pixels 100 give 1.732 / 100, which is 1.73 pixels and
    // rounds to 2. A count above highest is treated as highest.
    const double share = std::sqrt(static_cast<double>(std::min(count, highest))) /
                         std::sqrt(static_cast<double>(highest));
    return std::clamp(static_cast<int>(std::lround(share * pixels)), 1, pixels);
}

std::uint64_t TimelineRecords(const Timeline& timeline, std::size_t first, std::size_t last) {
    if (timeline.counts.empty()) return 0;
    const std::size_t end = timeline.counts.size() - 1;
    // With five bars, first 7 and last 2 give end 4, from 2 and to 4. If both indices are past the
    // end, only the last bar is summed.
    const std::size_t from = std::min({first, last, end});
    const std::size_t to = std::min(std::max(first, last), end);
    std::uint64_t sum = 0;
    for (std::size_t bar = from; bar <= to; ++bar) sum += timeline.counts[bar];
    return sum;
}

std::string TimelineRangeText(const Timeline& timeline, std::size_t first, std::size_t last,
                              std::optional<std::int64_t> zoneShown) {
    if (timeline.counts.empty()) return {};
    const std::size_t end = timeline.counts.size() - 1;
    const std::size_t from = std::min({first, last, end});
    const std::size_t to = std::min(std::max(first, last), end);
    const std::string begins = TimelineMomentText(
        timeline.start + static_cast<std::int64_t>(from) * timeline.step, zoneShown);
    // to + 1 takes the end of the last bar. With a 3600-second step, bar 3 ends at start + 14400.
    std::string ends = TimelineMomentText(
        timeline.start + static_cast<std::int64_t>(to + 1) * timeline.step, zoneShown);
    // The same day is written once: "11:00 to 12:00".
    const std::size_t date = begins.find(' ');
    // Matching space positions first ensures both date parts have the same length, since a longer
    // year moves the space.
    if (date != std::string::npos && date == ends.find(' ') &&
        begins.compare(0, date, ends, 0, date) == 0)
        ends.erase(0, date + 1);
    const std::uint64_t records = TimelineRecords(timeline, from, to);
    return begins + std::string(texts::kTimelineRangeTo) + ends + " " + ZoneName(zoneShown) + ": " +
           GroupedCount(records) +
           std::string(records == 1 ? texts::kRecordWord : texts::kRecordsWord);
}

}  // namespace tessaly
