#include "core/ui/timeline_text.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(TimelineText, BarHeightKeepsAQuietBarVisibleBesideABusyOne) {
    const struct {
        std::uint32_t count, highest;
        int pixels, height;
    } cases[] = {
        {0, 10000, 40, 0},       // no records, no bar
        {10000, 10000, 40, 40},  // the busiest fills the height
        {2500, 10000, 40, 20},   // a quarter of the records, half the height
        {3, 10000, 40, 1},       // linear would round to nothing
        {1, 1000000, 40, 1},     // one record among a million still shows
        {5, 0, 40, 0},           // an empty timeline draws nothing
        {5, 5, 0, 0},            // nor does a bar without room
        {7, 5, 40, 40},          // never taller than the room
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimelineBarHeight(c.count, c.highest, c.pixels), c.height)
            << c.count << " of " << c.highest;
    }
}

TEST(TimelineText, RangeIsWrittenInTheZoneShownWithItsCount) {
    // 2015-08-25 00:00 UTC, hourly bars.
    Timeline hours{1440460800, 3600, std::vector<std::uint32_t>(48, 0), 0};
    hours.counts[11] = 17;
    hours.counts[12] = 1000;
    hours.counts[13] = 35;
    hours.counts[23] = 1;
    Timeline days{1440460800, 86400, {3, 4, 5}, 5};
    // A stray time far off: a year of five digits.
    Timeline far{900'000'000'000 - 900'000'000'000 % 86400, 86400, {2}, 2};
    Timeline farHours{far.start, 3600, {0, 7}, 7};
    const std::optional<std::int64_t> utc;
    const struct {
        const Timeline* timeline;
        std::size_t first, last;
        std::optional<std::int64_t> zone;
        const char* text;
    } cases[] = {
        {&hours, 11, 11, utc, "2015-08-25 11:00 to 12:00 UTC: 17 records"},
        {&hours, 13, 11, utc, "2015-08-25 11:00 to 14:00 UTC: 1,052 records"},
        {&hours, 23, 23, utc, "2015-08-25 23:00 to 2015-08-26 00:00 UTC: 1 record"},
        {&hours, 0, 0, utc, "2015-08-25 00:00 to 01:00 UTC: 0 records"},
        // In the zone shown, across midnight there.
        {&hours, 11, 11, 3600, "2015-08-25 12:00 to 13:00 UTC+01:00: 17 records"},
        {&hours, 23, 23, 3600, "2015-08-26 00:00 to 01:00 UTC+01:00: 1 record"},
        {&hours, 0, 0, -19800, "2015-08-24 18:30 to 19:30 UTC-05:30: 0 records"},
        // Past the last bar: up to the last.
        {&hours, 47, 900, utc, "2015-08-26 23:00 to 2015-08-27 00:00 UTC: 0 records"},
        {&days, 0, 2, utc, "2015-08-25 00:00 to 2015-08-28 00:00 UTC: 12 records"},
        {&far, 0, 0, utc, "+30489-11-11 00:00 to +30489-11-12 00:00 UTC: 2 records"},
        {&farHours, 1, 1, utc, "+30489-11-11 01:00 to 02:00 UTC: 7 records"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineRangeText(*c.timeline, c.first, c.last, c.zone), c.text);
    EXPECT_EQ(TimelineRangeText(Timeline{}, 0, 0, utc), "");
}

}  // namespace
}  // namespace tessaly
