// The WebCache reader on damaged databases made from the clean sample: cut
// short, a page changed, wiped or filled with garbage, the catalog pointing
// past the end, a read error, a file that is no database. Every one ends
// with a clear word (a failure that says why, or notes that name the table
// and page) and what could be read; nothing crashes or hangs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/failing_source.h"
#include "support/record_collector.h"
#include "support/webcache_samples.h"
#include "webcache/page_check.h"
#include "webcache/webcache_reader.h"

namespace tessaly::webcache {
namespace {

using namespace std::string_literals;

constexpr std::size_t kPage = 32768;
// In the clean sample: Container_2 (object id 16, 20 history rows) lies in
// page 47 alone; the catalog (MSysObjects) names that page as its root.
constexpr std::uint64_t kContainer2Page = 47;
constexpr std::size_t kCleanRecords = 684;
// Container_21 (339 rows) spans 12 pages below its root; page 361 holds 20
// of its rows.
constexpr std::uint64_t kContainer21Page = 361;

const std::string& Clean() {
    static const std::string bytes = [] {
        const std::string path = test::WebCacheSample("clean");
        if (path.empty()) return std::string();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

std::size_t PageOffset(std::uint64_t page) { return static_cast<std::size_t>((page + 1) * kPage); }

struct Read {
    RecordsOutcome outcome;
    std::vector<test::CollectedRecord> records;
    std::string notes;  // all of them, one a line
};

Read ReadBytes(ByteSource& source, std::size_t limit = SIZE_MAX) {
    test::CollectingSink sink(limit);
    Read read;
    read.outcome = ReadWebCache(source, sink, {"WebCacheV01.dat", false});
    read.records = std::move(sink.records);
    for (const std::string& note : read.outcome.warnings) read.notes += note + "\n";
    return read;
}

Read ReadBytes(const std::string& bytes) {
    BufferSource source(bytes);
    return ReadBytes(source);
}

TEST(WebCacheHostile, DamagedDatabasesSayWhatAndKeepTheRest) {
    if (Clean().empty()) GTEST_SKIP() << "the WebCache samples are missing";
    using Failure = RecordsOutcome::Failure;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        Failure failure;
        std::vector<std::string> notes;  // each must be among the notes
        std::size_t records;             // when read
        bool partial;
    };
    const Case cases[] = {
        {"not a database",
         [](std::string& b) { b = "GIF89a" + std::string(70000, 'x'); },
         Failure::NotDatabase,
         {},
         0,
         false},
        {"a header cut short",
         [](std::string& b) { b.resize(100); },
         Failure::DamagedDatabase,
         {},
         0,
         false},
        {"the header alone",
         [](std::string& b) { b.resize(2 * kPage); },
         Failure::DamagedDatabase,
         {},
         0,
         false},
        {"cut inside the catalog",
         [](std::string& b) { b.resize(PageOffset(4) + 100); },
         Failure::DamagedDatabase,
         {},
         0,
         false},
        {"cut after 1 MiB",
         [](std::string& b) { b.resize(1 << 20); },
         Failure::None,
         {"table Container_25: its root page 511 lies past the end of the file; its rows are lost",
          "table Container_25: not read: page 511: "},
         0,
         true},
        {"a letter changed in a history row",
         [](std::string& b) {
             const std::string visited = "V\0i\0s\0i\0t\0e\0d\0:\0 \0J\0o\0h\0n\0"s;
             const auto at = b.find(visited, PageOffset(kContainer2Page));
             b[at + 18] = 'j';
         },
         Failure::None,
         {"table Container_2: page 47: its checksum does not match what it holds; read as it "
          "lies"},
         kCleanRecords,
         false},
        {"a table's only page wiped",
         [](std::string& b) { std::memset(b.data() + PageOffset(kContainer2Page), 0, kPage); },
         Failure::None,
         {"table Container_2: its root page 47 is all zeros; its rows are lost"},
         kCleanRecords - 20,
         true},
        {"a table's only page filled with garbage",
         [](std::string& b) {
             for (std::size_t i = 16; i < kPage; ++i) {
                 b[PageOffset(kContainer2Page) + i] = static_cast<char>(i * 131 + 7);
             }
         },
         Failure::None,
         {"table Container_2: not read: page 47: "},
         kCleanRecords - 20,
         true},
        {"a page of a table of many written in part",
         [](std::string& b) {
             // The size of the page's second entry made 0x7FFF: past its end.
             b[PageOffset(kContainer21Page) + kPage - 8] = '\xff';
             b[PageOffset(kContainer21Page) + kPage - 7] = '\x7f';
         },
         Failure::None,
         {"table Container_21: page 361: its entries point outside the page (written only in "
          "part); what it holds is left out, the rest of the table read"},
         kCleanRecords - 20,
         true},
        {"the catalog pointing past the end",
         [](std::string& b) {
             // Container_2's row of the catalog: ObjidTable 16, Type 1, Id 16,
             // root page 47; its root is made page 0xFFFFF0.
             const std::string row = "\x10\0\0\0\x01\0\x10\0\0\0\x2f\0\0\0"s;
             for (auto at = b.find(row); at != std::string::npos; at = b.find(row, at + 1)) {
                 std::memcpy(b.data() + at + 10, "\xf0\xff\xff\0", 4);
             }
         },
         Failure::None,
         {"table Container_2: its root page 16777200 lies past the end of the file; its rows "
          "are lost",
          "table MSysObjects: pages 4, 13: their checksums do not match what they hold"},
         kCleanRecords - 20,
         true},
        {"a header whose checksum does not match, read from its copy",
         [](std::string& b) { b[600] ^= 1; },
         Failure::None,
         {"the database header's checksum does not match what it holds; its copy was read "
          "instead"},
         kCleanRecords,
         false},
        {"a header and its copy whose checksums do not match",
         [](std::string& b) {
             b[600] ^= 1;
             b[kPage + 600] ^= 1;
         },
         Failure::DamagedDatabase,
         {},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Clean();
        c.damage(bytes);
        const Read read = ReadBytes(bytes);
        EXPECT_EQ(read.outcome.failure, c.failure) << read.outcome.failureText();
        if (c.failure != Failure::None) {
            EXPECT_FALSE(read.outcome.failureText().empty());
            EXPECT_TRUE(read.records.empty());
            continue;
        }
        for (const std::string& note : c.notes) {
            EXPECT_NE(read.notes.find(note), std::string::npos) << note << "\nin:\n" << read.notes;
        }
        EXPECT_EQ(read.records.size(), c.records) << read.notes;
        EXPECT_EQ(read.outcome.partial, c.partial) << read.notes;
    }
}

TEST(WebCacheHostile, CutAnywhereEndsWithAWord) {
    if (Clean().empty()) GTEST_SKIP() << "the WebCache samples are missing";
    // Cuts inside and at the edges of the header, its copy and the catalog's
    // pages, then every 100 pages and just before the end: a failure that
    // says why, or warnings that name every table lost.
    std::vector<std::size_t> cuts{0,
                                  7,
                                  100,
                                  4096,
                                  kPage,
                                  2 * kPage - 1,
                                  2 * kPage,
                                  2 * kPage + 100,
                                  PageOffset(2) + kPage / 2,
                                  PageOffset(4),
                                  PageOffset(4) + kPage / 2,
                                  PageOffset(5),
                                  PageOffset(14),
                                  PageOffset(30)};
    for (std::uint64_t page = 100; PageOffset(page) < Clean().size(); page += 100) {
        cuts.push_back(PageOffset(page));
    }
    cuts.push_back(Clean().size() - 1);
    cuts.push_back(Clean().size());
    std::size_t lastRecords = 0;
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const Read read = ReadBytes(Clean().substr(0, cut));
        if (!read.outcome.ok()) {
            EXPECT_FALSE(read.outcome.failureText().empty());
            continue;
        }
        EXPECT_LE(read.records.size(), kCleanRecords);
        // Rows lost are said (a table without rows may be lost unnoticed by the count).
        if (read.records.size() < kCleanRecords) {
            EXPECT_TRUE(read.outcome.partial) << read.notes;
        }
        EXPECT_GE(read.records.size(), lastRecords);
        lastRecords = read.records.size();
    }
    EXPECT_EQ(lastRecords, kCleanRecords);
}

TEST(WebCacheHostile, ReadErrorAndAStopEndTheRead) {
    if (Clean().empty()) GTEST_SKIP() << "the WebCache samples are missing";
    test::FailingSource failing(Clean(), PageOffset(300), EIO);
    const Read failed = ReadBytes(failing);
    EXPECT_EQ(failed.outcome.failure, RecordsOutcome::Failure::Unreadable);
    EXPECT_EQ(failed.outcome.error.number, EIO);
    EXPECT_GT(failing.failures(), 0);

    BufferSource source(Clean());
    const Read stopped = ReadBytes(source, 5);
    EXPECT_TRUE(stopped.outcome.ok());
    EXPECT_TRUE(stopped.outcome.stopped);
    EXPECT_EQ(stopped.records.size(), 5u);
    EXPECT_EQ(stopped.outcome.records, 5u);
}

TEST(WebCachePages, ChecksumsOfEachBlock) {
    if (Clean().empty()) GTEST_SKIP() << "the WebCache samples are missing";
    const std::string page = Clean().substr(PageOffset(kContainer2Page), kPage);
    ASSERT_EQ(CheckPage(page, kContainer2Page), PageState::Matches);
    EXPECT_EQ(CheckPage(page, kContainer2Page + 1), PageState::Mismatch);  // another place
    EXPECT_EQ(PageOwner(page), 16u);
    // A change in any block, its checksum included.
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{4}, std::size_t{100}, std::size_t{8191}, std::size_t{8192},
          std::size_t{16391}, kPage - 1}) {
        std::string changed = page;
        changed[at] ^= 0x40;
        EXPECT_EQ(CheckPage(changed, kContainer2Page),
                  at < 8 && at >= 4 ? PageState::Matches : PageState::Mismatch)
            << at;  // bytes 4 to 7 hold a checksum of another kind, not checked
    }
    EXPECT_EQ(CheckPage(std::string(kPage, '\0'), 5), PageState::Empty);
    std::string noFlag = page;
    noFlag[37] = 0;  // the flags' byte with the newer checksum's bit
    EXPECT_EQ(CheckPage(noFlag, kContainer2Page), PageState::Foreign);
    EXPECT_EQ(CheckPage(noFlag.substr(0, 4096), kContainer2Page), PageState::Unchecked);

    // A page of 4 KiB is one block: its checksum is that of everything after
    // the first 8 bytes and its number.
    std::string small(4096, '\0');
    small[36] = 0x00;
    small[37] = 0x20;
    small[200] = 0x5A;
    const std::uint32_t checksum = 0x2000u ^ 0x5Au ^ 9u;  // the words at 36 and 200, page 9
    std::memcpy(small.data(), &checksum, 4);
    EXPECT_EQ(CheckPage(small, 9), PageState::Matches);
    EXPECT_EQ(CheckPage(small, 10), PageState::Mismatch);

    const std::optional<DatabaseHeader> header = ReadDatabaseHeader(Clean());
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->checksumMatches);
    EXPECT_EQ(header->state, 3u);
    EXPECT_EQ(header->pageSize, kPage);
    EXPECT_EQ(ReadDatabaseHeader(Clean().substr(0, 4095)), std::nullopt);
}

TEST(WebCachePages, EntriesInsideThePage) {
    // Pages with 2 entries: 32 KiB ones of the current format (an 80-byte
    // header, 15 bits an entry's size and offset), and 4 KiB ones (40 bytes,
    // 13 bits).
    struct Case {
        const char* what;
        std::uint32_t pageSize;
        std::uint16_t count, size, offset;  // of the second entry
        bool fits;
    };
    const Case cases[] = {
        {"inside", 32768, 2, 100, 200, true},
        {"up to the end of the data", 32768, 2, 100, 32768 - 80 - 100, true},
        {"one byte past it", 32768, 2, 101, 32768 - 80 - 100, false},
        {"an offset past the data", 32768, 2, 0, 32768 - 80, false},
        {"flag bits above the 15", 32768, 2, 0x8000 | 100, 200, true},
        {"more entries than the page holds", 32768, 8173, 0, 0, false},
        {"no entries", 32768, 0, 0xFFFF, 0xFFFF, true},
        {"small: inside", 4096, 2, 100, 200, true},
        {"small: flag bits above the 13", 4096, 2, 0xE000 | 100, 200, true},
        {"small: past the data", 4096, 2, 100, 4096 - 40 - 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseHeader header;
        header.formatRevision = 0x14;
        header.pageSize = c.pageSize;
        std::string page(c.pageSize, '\0');
        std::memcpy(page.data() + 34, &c.count, 2);
        std::memcpy(page.data() + c.pageSize - 8, &c.size, 2);
        std::memcpy(page.data() + c.pageSize - 6, &c.offset, 2);
        EXPECT_EQ(EntriesFitPage(page, header), c.fits);
    }
}

}  // namespace
}  // namespace tessaly::webcache
