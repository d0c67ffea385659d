#include "core/records/raw_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessaly {
namespace {

// Raw rows around a record of two blocks at 0x4000 (its blocks end at
// 0x4100): one before it, two inside, one right after.
ContentsRows Rows() {
    ContentsRows rows;
    rows.append("http://before.example/", 0x3F80);
    rows.append("Cookie:mary@site.example/\0padding", 0x4010);
    rows.append("http://site.example/page", 0x4068);
    rows.append("http://after.example/", 0x4100);
    return rows;
}

Record At(std::uint64_t offset, std::uint32_t blocks, std::optional<std::string_view> location) {
    Record r;
    r.offset = offset;
    r.blocks = blocks;
    r.location = location;
    return r;
}

TEST(RawEntryOf, TheRowInTheRecordThatShowsItsLocation) {
    const ContentsRows rows = Rows();
    const struct {
        const char* name;
        Record record;
        std::optional<std::size_t> row;
    } cases[] = {
        {"the row its location holds", At(0x4000, 2, "http://site.example/page"), 2},
        {"a row's text up to its NUL", At(0x4000, 2, "Cookie:mary@site.example/"), 1},
        {"none holds it: the first inside", At(0x4000, 2, "http://elsewhere/"), 1},
        {"no location: the first inside", At(0x4000, 2, std::nullopt), 1},
        // A row at the first byte after the blocks is the next record's.
        {"the row after its blocks", At(0x4000, 2, "http://after.example/"), 1},
        {"one block", At(0x4000, 1, "http://site.example/page"), 2},
        {"a block count of 0 is one block", At(0x4000, 0, "http://site.example/page"), 2},
        {"a row at the record's offset", At(0x4100, 1, "x"), 3},
        {"no row in its blocks", At(0x4200, 4, "http://after.example/"), std::nullopt},
        {"before every row", At(0x3000, 1, "http://before.example/"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RawEntryOf(rows, c.record), c.row) << c.name;
    }
    EXPECT_EQ(RawEntryOf(ContentsRows{}, At(0x4000, 2, "x")), std::nullopt);
}

}  // namespace
}  // namespace tessaly
