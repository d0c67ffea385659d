#include "core/extract/contents_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/ascii_case.h"

namespace tessaly {
namespace {

struct Row {
    std::string bytes;
    std::uint64_t position = 0;
};

// Rows of every length from 0 to a whole entry, with NULs inside, enough of
// them to fill several chunks of the arena, at positions past 4 GiB too.
std::vector<Row> SampleRows(int count, char tag) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        std::string r = "http://" + std::string(1, tag) + std::to_string(i);
        r.push_back('\0');
        r.append("trailing");
        r.resize(static_cast<std::size_t>(i) % (kEntryLength + 1), '\x7f');
        rows.push_back({r, (std::uint64_t{static_cast<unsigned char>(tag)} << 32) + 151u * i});
    }
    return rows;
}

void AppendRows(ContentsRows& arena, const std::vector<Row>& rows) {
    for (const auto& r : rows) arena.append(r.bytes, r.position);
}

void ExpectRows(const ContentsRows& got, const std::vector<Row>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got.row(i), want[i].bytes) << "row " << i;
        ASSERT_EQ(got.shown(i), UpToNul(want[i].bytes)) << "row " << i;
        ASSERT_EQ(got.position(i), want[i].position) << "row " << i;
    }
}

TEST(ContentsRows, KeepsEveryRowByteForByteAcrossChunks) {
    const auto rows = SampleRows(5000, 'a');
    ContentsRows arena;
    AppendRows(arena, rows);
    ExpectRows(arena, rows);
}

TEST(ContentsRows, AppendingCopiedOrTakenRowsKeepsBothSides) {
    const auto first = SampleRows(3000, 'a');
    const auto second = SampleRows(2500, 'b');
    for (bool take : {false, true}) {
        ContentsRows a, b;
        AppendRows(a, first);
        AppendRows(b, second);
        if (take) {
            a.appendAll(std::move(b));
        } else {
            a.appendAll(b);
            ExpectRows(b, second);
        }
        // Rows appended after a merge land after the merged ones.
        a.append("tail", 9);
        auto want = first;
        want.insert(want.end(), second.begin(), second.end());
        want.push_back({"tail", 9});
        ExpectRows(a, want);
    }
}

TEST(ContentsRows, TakingIntoAnEmptyArenaAndClearing) {
    const auto rows = SampleRows(100, 'c');
    ContentsRows src, dst;
    AppendRows(src, rows);
    dst.appendAll(std::move(src));
    ExpectRows(dst, rows);
    dst.clear();
    EXPECT_TRUE(dst.empty());
    dst.append("again", 3);
    ExpectRows(dst, {{"again", 3}});
}

// A list stops at a quarter of the usable memory, and at what a list view
// can number however much memory there is; unknown memory sets no other
// bound.
TEST(ListRowBudget, AQuarterOfMemoryAndNoMoreThanAListCanNumber) {
    constexpr std::size_t kMostRows = 2147483647;
    EXPECT_EQ(ListRowBudget(std::uint64_t{8} << 30), (std::size_t{8} << 30) / 4 / 256);
    EXPECT_EQ(ListRowBudget(1000), 0u);
    EXPECT_EQ(ListRowBudget(0), kMostRows);
    EXPECT_EQ(ListRowBudget(std::uint64_t{1} << 50), kMostRows);
}

TEST(UpToNul, CutsAtTheFirstNul) {
    EXPECT_EQ(UpToNul(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(UpToNul("abc"), "abc");
    EXPECT_EQ(UpToNul(std::string_view("\0", 1)), "");
}

// The find bar's matches against a slow reference (lower-case both, then
// find), for needles that hit a row's start, its end, the bytes after its
// NUL (never a match), letters in either case and bytes past ASCII (which
// compare as themselves).
TEST(RowsHolding, MatchesTheShownTextLetterCaseIgnored) {
    const std::vector<std::string> texts = {
        std::string("http://Alpha.example/A\0alpha-after-nul", 38),
        "HTTP://BETA.EXAMPLE/b",
        "",
        std::string("\0hidden", 7),
        "Visited: bob@http://gamma.example/\xC9t\xE9",
        "aaab",
        "ab",
    };
    ContentsRows rows;
    for (const std::string& t : texts) rows.append(t);
    const auto lower = [](std::string s) {
        for (char& c : s) c = LowerAscii(c);
        return s;
    };
    for (const std::string needle :
         {"", "a", "A", "http://", "alpha", "after", "hidden", "/b", "\xC9T", "\xE9", "\xC9t\xE9",
          "aab", "zzz", "aaaab", "http://beta.example/bx"}) {
        std::vector<std::uint32_t> want;
        for (std::uint32_t i = 0; i < texts.size(); ++i) {
            if (lower(std::string(UpToNul(texts[i]))).find(lower(needle)) != std::string::npos)
                want.push_back(i);
        }
        const NoCaseFinder finder(needle);
        EXPECT_EQ(RowsHolding(rows, finder), want) << "needle " << needle;
        // From a later row on, and among the rows a shorter text matched.
        std::vector<std::uint32_t> fromTwo;
        for (const std::uint32_t i : want) {
            if (i >= 2) fromTwo.push_back(i);
        }
        EXPECT_EQ(RowsHolding(rows, finder, 2), fromTwo) << "needle " << needle;
        const std::vector<std::uint32_t> among = {1, 4, 5, 99};  // 99: no such row
        std::vector<std::uint32_t> inAmong;
        for (const std::uint32_t i : want) {
            if (i == 1 || i == 4 || i == 5) inAmong.push_back(i);
        }
        EXPECT_EQ(RowsHolding(rows, finder, 0, &among), inAmong) << "needle " << needle;
    }
}

}  // namespace
}  // namespace tessaly
