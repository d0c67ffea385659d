#include "core/ui/count_text.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(CountText, FindBarCountGroupsThousandsAndSaysRowOrRows) {
    const struct {
        std::uint64_t shown, rows;
        const char* text;
    } cases[] = {
        {0, 0, "0 of 0 rows"},
        {1, 1, "1 of 1 row"},
        {0, 1, "0 of 1 row"},
        {17, 200000, "17 of 200,000 rows"},
        {1035, 1035, "1,035 of 1,035 rows"},
        {999, 1000, "999 of 1,000 rows"},
        {1500000, 1500000, "1,500,000 of 1,500,000 rows"},
    };
    for (const auto& c : cases) EXPECT_EQ(FindBarCountText(c.shown, c.rows), c.text);
}

TEST(CountText, RecordsCountGroupsThousandsAndSaysRecordOrRecords) {
    const struct {
        std::uint64_t shown, total;
        const char* text;
    } cases[] = {
        {0, 0, "0 of 0 records"},
        {1, 1, "1 of 1 record"},
        {3, 5, "3 of 5 records"},
        {84400, 207000, "84,400 of 207,000 records"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordsCountText(c.shown, c.total), c.text);
}

TEST(CountText, CountOfSaysOneThingOrManyInPlainDigits) {
    const struct {
        std::uint64_t n;
        const char* thing;
        bool grouped;
        const char* text;
    } cases[] = {
        {0, "record", false, "0 records"},          {1, "cached file", false, "1 cached file"},
        {2, "cached file", true, "2 cached files"}, {1048576, "byte", false, "1048576 bytes"},
        {1048576, "byte", true, "1,048,576 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(CountOf(c.n, c.thing, c.grouped), c.text);
}

}  // namespace
}  // namespace tessaly
