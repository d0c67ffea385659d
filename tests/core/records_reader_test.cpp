// The records reader: every status, both versions and LEAK forms, every
// damage path, hostile structures, fragments, stopping and failures.
#include "core/records/records_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/extract/contents_rows.h"
#include "core/records/index_dat_format.h"
#include "support/child_process.h"
#include "support/failing_source.h"
#include "support/index_dat_writer.h"
#include "support/record_collector.h"
#include "support/reference_scan.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::CollectedRecord;
using test::IndexDatDamage;
using test::IndexDatEntry;
using test::IndexDatRecord;
using test::IndexDatState;
using test::ReadAll;
namespace fmt = indexdat;

// Every entry built by Url carries this as its last-accessed time. ExpectEveryStatus expects it
// back as the primary time, to the tenth of a microsecond.
constexpr std::uint64_t kAccessed = 130073741426616680;  // 2013-03-10T07:29:02.6616680Z
// The last-modified time of every Url entry, expected back raw as the secondary time.
constexpr std::uint64_t kModified = 130073739099991434;
// The headers of cache entries. ExpectEveryStatus expects the user named after "~U:" on the
// records that carry them and no user on those that don't. The writer also stores a cached size of
// 37 times their length.
const std::string kHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n~U:john\r\n";

// Builds a live URL entry with the shared times. File name and headers stay empty unless given,
// which leaves the record without a cache folder, cache file or headers.
IndexDatEntry Url(std::string location, std::string fileName = "", std::string headers = "") {
    IndexDatEntry e;
    e.location = std::move(location);
    e.fileName = std::move(fileName);
    e.headers = std::move(headers);
    e.lastAccessed = kAccessed;
    e.lastModified = kModified;
    return e;
}

// Takes the entry by value and returns the changed copy, so it can wrap a Url(...) call. The state
// defaults to live.
IndexDatEntry With(IndexDatEntry e, IndexDatRecord record,
                   IndexDatState state = IndexDatState::Live) {
    e.record = record;
    e.state = state;
    return e;
}

// One record of every status, as the writer lays them out.
std::vector<IndexDatEntry> EveryStatus() {
    // The short LEAK form. With an empty location and minimalLeak set, the record comes back with
    // no location, times or hits, only its cache file.
    IndexDatEntry minimal = With(Url("", "b[1].js", "x"), IndexDatRecord::Leak);
    minimal.minimalLeak = true;
    // ExpectEveryStatus matches these by position. The REDR at index 1 is expected to lead to the
    // URL after it, index 4 is the short LEAK, and the last location carries a daily history
    // prefix and its user.
    return {
        Url("http://www.example.com/index.html", "index[1].htm", kHeaders),
        With(Url("http://go.example.com/r?x=1"), IndexDatRecord::Redirect),
        Url("http://target.example.org/page", "page[1].htm", kHeaders),
        With(Url("http://leaked.example.net/a.js", "a[1].js", kHeaders), IndexDatRecord::Leak),
        minimal,
        With(Url("Visited: mary@http://freed.example.com/"), IndexDatRecord::Url,
             IndexDatState::Freed),
        With(Url("Cookie:guest@deleted.example.com/", "guest@deleted[1].txt"), IndexDatRecord::Url,
             IndexDatState::Deleted),
        Url(":2013031020130311: john@http://daily.example/"),
    };
}

// What each record of EveryStatus must read back as, in the same order.
struct Expected {
    RecordType type;
    RecordStatus status;
    Allocation allocated;
    std::optional<std::string> location;
    std::string user;
    RecordKind kind;
    std::optional<std::string> cacheFile;
    std::optional<std::string> redirectTo;
};

// offsets are the writer's record offsets for the image, so each record must also be found where
// it was written.
void ExpectEveryStatus(const std::vector<CollectedRecord>& got,
                       const std::vector<std::size_t>& offsets, test::IndexDatVersion version) {
    const std::vector<Expected> want{
        {RecordType::Url, RecordStatus::Live, Allocation::Yes, "http://www.example.com/index.html",
         "john", RecordKind::Cache, "index[1].htm", std::nullopt},
        {RecordType::Redirect, RecordStatus::Live, Allocation::Yes, "http://go.example.com/r?x=1",
         "", RecordKind::Cache, std::nullopt, "http://target.example.org/page"},
        {RecordType::Url, RecordStatus::Live, Allocation::Yes, "http://target.example.org/page",
         "john", RecordKind::Cache, "page[1].htm", std::nullopt},
        {RecordType::Leak, RecordStatus::Listed, Allocation::Yes, "http://leaked.example.net/a.js",
         "john", RecordKind::Cache, "a[1].js", std::nullopt},
        {RecordType::Leak, RecordStatus::Listed, Allocation::Yes, std::nullopt, "",
         RecordKind::Cache, "b[1].js", std::nullopt},
        {RecordType::Url, RecordStatus::Recovered, Allocation::No,
         "Visited: mary@http://freed.example.com/", "mary", RecordKind::History, std::nullopt,
         std::nullopt},
        {RecordType::Url, RecordStatus::Recovered, Allocation::No,
         "Cookie:guest@deleted.example.com/", "guest", RecordKind::Cookie, "guest@deleted[1].txt",
         std::nullopt},
        {RecordType::Url, RecordStatus::Live, Allocation::Yes,
         ":2013031020130311: john@http://daily.example/", "john", RecordKind::DailyHistory,
         std::nullopt, std::nullopt},
    };
    // Asserted rather than expected, so the loop below never indexes past got.
    ASSERT_EQ(got.size(), want.size());
    const auto entries = EveryStatus();
    for (std::size_t i = 0; i < want.size(); ++i) {
        const CollectedRecord& r = got[i];
        const Expected& w = want[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(r.offset, offsets[i]);
        EXPECT_EQ(r.type, w.type);
        EXPECT_EQ(r.status, w.status);
        EXPECT_EQ(r.allocated, w.allocated);
        EXPECT_EQ(r.location, w.location);
        EXPECT_EQ(r.user, w.user);
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(r.cacheFile, w.cacheFile);
        EXPECT_EQ(r.redirectTo, w.redirectTo);
        // None of these records is damaged, so every damage note must be empty.
        EXPECT_EQ(r.damage, "");
        // A REDR keeps no hits and no times, and the entry checks below do not apply to it.
        if (r.type == RecordType::Redirect) {
            EXPECT_FALSE(r.hits);
            EXPECT_FALSE(HasTime(r.primaryTime));
            continue;
        }
        const IndexDatEntry& e = entries[i];
        // The writer stores 37 bytes of cached size per header byte: kHeaders gives 37 times its
        // length, and an entry without headers gives 0.
        EXPECT_EQ(r.cachedSize, e.headers.size() * 37);
        // A cache folder is read only for entries that name a cache file.
        EXPECT_EQ(r.cacheFolder.has_value(), !e.fileName.empty());
        if (i == 4) {  // the short LEAK form keeps no times and no hits
            EXPECT_FALSE(HasTime(r.primaryTime));
            EXPECT_FALSE(r.hits);
            continue;
        }
        // Empty headers come back as no headers at all, not as an empty string.
        EXPECT_EQ(r.headers, e.headers.empty() ? std::nullopt : std::optional(e.headers));
        EXPECT_EQ(r.hits, 1 + e.location.size() % 9);
        std::string iso;
        AppendIsoTime(iso, r.primaryTime);
        EXPECT_EQ(iso, "2013-03-10T07:29:02.6616680Z");
        // The secondary time is kept raw, and it is marked local only on the daily history record.
        EXPECT_EQ(r.secondaryTime.raw, kModified);
        EXPECT_EQ(r.secondaryTime.local, r.kind == RecordKind::DailyHistory);
        iso.clear();
        // The last-checked time comes back in whole seconds; the fraction of kAccessed is gone.
        AppendIsoTime(iso, r.lastCheckedTime);
        EXPECT_EQ(iso, "2013-03-10T07:29:02Z");
        iso.clear();
        AppendIsoTime(iso, r.expiryTime);
        // Only a URL record in version 4.7 keeps its expiry to the fraction. In 5.2, and for a
        // LEAK in 4.7, the expiry has whole seconds.
        const bool v47 = version == test::IndexDatVersion::V47 && r.type == RecordType::Url;
        EXPECT_EQ(iso, v47 ? "2013-04-09T07:29:02.6616680Z" : "2013-04-09T07:29:02Z");
    }
}

// Both format versions must give the same records, apart from the expiry precision that
// ExpectEveryStatus handles.
TEST(RecordsReader, EveryStatusInBothVersions) {
    for (const auto version : {test::IndexDatVersion::V52, test::IndexDatVersion::V47}) {
        const auto image = test::BuildIndexDatImage(EveryStatus(), {2, 9}, {version});
        // The name passed to ReadAll is what every record reports as its file.
        const auto read = ReadAll(image.bytes, false, "dir/index.dat");
        ASSERT_TRUE(read.outcome.ok()) << read.outcome.failureText();
        // The count in the outcome must match the records that reached the sink.
        EXPECT_EQ(read.outcome.records, read.records.size());
        EXPECT_EQ(read.records.front().file, "dir/index.dat");
        ExpectEveryStatus(read.records, image.recordOffsets, version);
    }
}

// Writes v little-endian at byte at of b. b must already hold at + 4 bytes.
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Reads the little-endian 32-bit value at byte at, from the highest byte down.
std::uint32_t Get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A REDR record leads through a hash entry to the record whose location it
// names, read as the walk reads that record; when it cannot, its damage says
// why.
TEST(RecordsReader, RedirectHasItsTargetOrSaysWhyNot) {
    // A location of over 900 characters makes the target a record of several blocks, 1152 bytes as
    // the last case's note shows. That leaves room to see the target read only in part.
    const std::string longTarget = "http://target.example/" + std::string(900, 'q');
    const auto image = test::BuildIndexDatImage(
        {With(Url("http://go.example/"), IndexDatRecord::Redirect), Url(longTarget)});
    const std::size_t redirect = image.recordOffsets[0], target = image.recordOffsets[1];
    // The REDR names its target through the offset of a hash entry. The entry's second word holds
    // the offset of the record it leads to, and several cases patch that word.
    const std::size_t entry = Get32(image.bytes, redirect + fmt::kRedirectHashEntry);
    struct Case {
        std::string name;
        std::function<void(std::string&)> patch;
        std::optional<std::string> redirectTo;
        std::string damage;  // a part of it
    };
    // Where the target can be read only in part, the REDR stays undamaged and gets what could be
    // read. Where no target can be reached, redirectTo stays empty and the damage note says why.
    const Case cases[] = {
        {"sound", [](std::string&) {}, longTarget, ""},
        {"target of 0 blocks",
         [&](std::string& b) {
             // A target of 0 blocks is read as one block. The NUL 20 bytes into its location ends
             // the location inside that block, so the REDR gets its first 20 characters.
             Put32(b, target + fmt::kRecordBlocks, 0);
             b[target + fmt::kUrlLayout52.fixedSize + 20] = '\0';
         },
         longTarget.substr(0, 20), ""},
        {"target's location runs into the next record",
         [&](std::string& b) { Put32(b, target + fmt::kRecordBlocks, 2); },
         longTarget.substr(0, 2 * fmt::kBlockSize - fmt::kUrlLayout52.fixedSize), ""},
        {"entry reused since",
         [&](std::string& b) { b[redirect + fmt::kRedirectHash + 3] ^= 0x40; }, std::nullopt,
         "now holds 0x"},
        {"no target named",
         [&](std::string& b) {
             // With both the entry offset and the hash at 0, the REDR names no target at all, and
             // the note spells out both values.
             Put32(b, redirect + fmt::kRedirectHashEntry, 0);
             Put32(b, redirect + fmt::kRedirectHash, 0);
         },
         std::nullopt, "it names no target (hash entry offset 0, hash 0x00000000)"},
        {"entry in the header",
         [&](std::string& b) { Put32(b, redirect + fmt::kRedirectHashEntry, 0x100); }, std::nullopt,
         "its target's hash entry offset 256 lies in the file's header"},
        {"entry past the end",
         [&](std::string& b) { Put32(b, redirect + fmt::kRedirectHashEntry, 0x7FFFFFF0); },
         std::nullopt, "offset 2147483632 lies past the end of the file (32768 bytes)"},
        {"entry leads to the hash table",
         [&](std::string& b) { Put32(b, entry + 4, fmt::kDataStart); }, std::nullopt,
         "its target at offset 16384 is no URL, REDR or LEAK record"},
        {"entry leads between blocks",
         [&](std::string& b) { Put32(b, entry + 4, static_cast<std::uint32_t>(target + 4)); },
         std::nullopt, "is no record"},
        {"target without a location",
         [&](std::string& b) { Put32(b, target + fmt::kUrlLayout52.locationOffset, 0); },
         std::nullopt, "has no location"},
        {"target's location outside it",
         [&](std::string& b) { Put32(b, target + fmt::kUrlLayout52.locationOffset, 5000); },
         std::nullopt, "has its location offset 5000 outside its 1152 bytes"},
    };
    // Each case patches its own copy of the sound image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = image.bytes;
        c.patch(b);
        const auto read = ReadAll(b);
        ASSERT_TRUE(read.outcome.ok());
        // Both records are still read whatever the patch; only the REDR, records[0], is checked.
        ASSERT_EQ(read.records.size(), 2u);
        const CollectedRecord& r = read.records[0];
        EXPECT_EQ(r.redirectTo, c.redirectTo);
        if (c.damage.empty()) {
            EXPECT_EQ(r.damage, "");
        } else {
            EXPECT_NE(r.damage.find(c.damage), std::string::npos) << r.damage;
        }
    }
}

// Many REDR records that lead to one target all get it, however long its
// location: the target is read once. 200 lead to a location of nearly 1 MiB,
// 400 to one of 3 KB.
TEST(RecordsReader, ManyRedirectsToOneTargetAllGetIt) {
    std::vector<IndexDatEntry> entries;
    // A target of about 1 MB and one of 3 KB. Each group of REDRs is followed by its target.
    const std::string huge = "http://huge.example/" + std::string(1000000, 'h');
    const std::string small = "http://small.example/" + std::string(3000, 's');
    // First 200 REDR records and then the huge URL, then 400 REDR records and then the small URL:
    // 602 records in all.
    for (const auto& [count, location] : {std::pair{200, huge}, std::pair{400, small}}) {
        for (int i = 0; i < count; ++i) {
            entries.push_back(
                With(Url("http://r" + std::to_string(i) + ".example/"), IndexDatRecord::Redirect));
        }
        entries.push_back(Url(location));
    }
    const std::string bytes = test::BuildIndexDat(entries);
    // Looks at each REDR record as it comes, without keeping its copy.
    class Checking final : public RecordSink {
      public:
        Checking(const std::string& huge, const std::string& small) : huge_(huge), small_(small) {}
        bool take(const Record& r) override {
            // The first 200 records taken are the REDRs of the huge target. The huge URL itself is
            // record 200 and is no REDR, so every later REDR must lead to the small target.
            if (r.type == RecordType::Redirect && r.redirectTo == (seen < 200 ? huge_ : small_) &&
                r.damage.empty()) {
                ++followed;
            }
            ++seen;
            return true;
        }
        std::size_t seen = 0, followed = 0;

      private:
        const std::string &huge_, &small_;
    } sink(huge, small);
    test::ChangingSource source(bytes);
    const RecordsOutcome outcome = ReadRecords(source, sink, {"index.dat"});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(sink.seen, entries.size());
    // 200 + 400: every REDR got its full target without damage.
    EXPECT_EQ(sink.followed, 600u);
    // Reading the 1 MB target again for each of its 200 REDRs would cost some 200 MB. The limit of
    // three times the file allows little more than one read of it.
    EXPECT_LE(source.bytesRead(), 3 * bytes.size());
}

// Counts that claim far more than there is cost no more reading: each
// record of these files claims 1 MiB and runs into the next a block later.
TEST(RecordsReader, ReadingCostsAFewTimesTheFileWhateverTheCountsClaim) {
    struct Case {
        test::OverclaimShape shape;
        RecordStatus status;
        std::string damage;
    };
    for (const Case& c : {Case{test::OverclaimShape::Recovered, RecordStatus::Recovered, ""},
                          Case{test::OverclaimShape::Live, RecordStatus::Live, ""},
                          Case{test::OverclaimShape::Redirects, RecordStatus::Live,
                               "has its location offset 1048512 outside its 128 bytes"}}) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        // A 3 MiB file of records that each claim 1 MiB.
        const std::string bytes = test::BuildOverclaimingIndexDat(std::size_t{3} << 20, c.shape);
        test::ChangingSource source(bytes);
        test::CollectingSink sink;
        const RecordsOutcome outcome = ReadRecords(source, sink, {"index.dat"});
        ASSERT_TRUE(outcome.ok());
        // 3 MiB in 128-byte blocks is 24576 blocks, so most records here are one block long,
        // however much they claim.
        ASSERT_GT(sink.records.size(), 20000u);
        // Reading 1 MiB for each of over 20000 records would come to tens of GiB. The reader must
        // read no more than three times the file.
        EXPECT_LE(source.bytesRead(), 3 * bytes.size());
        const CollectedRecord& url = sink.records[1];
        EXPECT_EQ(url.type, RecordType::Url);
        EXPECT_EQ(url.status, c.status);
        // The claimed count comes back as stored: 8192 blocks of 128 bytes is the 1 MiB claimed.
        EXPECT_EQ(url.blocks, 8192u);
        // The damage note names the next record, one block after this one, as the place where the
        // claimed blocks stop.
        EXPECT_NE(url.damage.find("blocks run into the record at offset " +
                                  std::to_string(url.offset + fmt::kBlockSize)),
                  std::string::npos)
            << url.damage;
        const CollectedRecord& first = sink.records[0];
        // In the Redirects shape the first record is a REDR whose target is one of these short
        // records. The target's location offset lies inside the claimed 1 MiB but outside the 128
        // bytes actually read.
        if (c.shape == test::OverclaimShape::Redirects) {
            EXPECT_EQ(first.type, RecordType::Redirect);
            EXPECT_NE(first.damage.find(c.damage), std::string::npos) << first.damage;
        } else {
            EXPECT_EQ(first.location, "http://x.example/000000");
        }
    }
}

// One damaged record between two sound ones: the damage is named, the
// record is read as far as it goes, and its neighbours are untouched.
TEST(RecordsReader, DamagedRecordsAreReadAsFarAsTheyGo) {
    struct Case {
        IndexDatDamage damage;
        std::string note;
        std::function<void(const CollectedRecord&)> check;
    };
    // Each case damages one field of the middle record. note is a part of the expected damage
    // text, and check tests what could still be read.
    const Case cases[] = {
        {IndexDatDamage::LocationOutside, "the location offset",
         [](const CollectedRecord& r) { EXPECT_FALSE(r.location); }},
        {IndexDatDamage::LocationUnterminated, "the location runs past the end of the record",
         [](const CollectedRecord& r) {
             // An unterminated location is read to the end of the record. Its length is the
             // record's bytes less the fixed part, and it runs beyond the 200 'p' characters
             // written as the location.
             ASSERT_TRUE(r.location);
             EXPECT_TRUE(r.location->starts_with("http://damaged.example/pppp"));
             EXPECT_NE(r.location->find("pppxxx"), std::string::npos);
             EXPECT_EQ(r.location->size(),
                       r.blocks * fmt::kBlockSize - fmt::kUrlLayout52.fixedSize);
         }},
        {IndexDatDamage::FileNameOutside, "the file name offset",
         [](const CollectedRecord& r) {
             // A bad file name offset loses only the file name; the location is still read whole.
             EXPECT_FALSE(r.cacheFile);
             EXPECT_EQ(r.location, "http://damaged.example/" + std::string(200, 'p'));
         }},
        {IndexDatDamage::DataPastRecord, "the data runs past the end of the record",
         [](const CollectedRecord& r) { EXPECT_EQ(r.headers, kHeaders); }},
        {IndexDatDamage::ZeroBlocks, "its block count is 0; read as 1 block",
         [](const CollectedRecord& r) {
             // The stored count of 0 is reported as it is, though the record is read as one block.
             EXPECT_EQ(r.blocks, 0u);
             EXPECT_FALSE(r.cacheFile);  // it lies past the first block
         }},
        {IndexDatDamage::HugeBlocks, "its 2147483647 blocks exceed the 1 MiB a record can hold",
         [](const CollectedRecord& r) {
             // A huge count is cut at the next record, and the file name, which lies inside the
             // record's real blocks, is still found.
             EXPECT_NE(r.damage.find("run into the record at offset"), std::string::npos);
             EXPECT_EQ(r.cacheFile, "d[1].htm");
         }},
        {IndexDatDamage::BadCacheFolder, "its cache folder index 9 is not in the file's table of 4",
         [](const CollectedRecord& r) { EXPECT_FALSE(r.cacheFolder); }},
        {IndexDatDamage::BadExpiry, "the expiry time 0x000043E1 is no valid FAT date and time",
         [](const CollectedRecord& r) { EXPECT_FALSE(HasTime(r.expiryTime)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        IndexDatEntry damaged =
            Url("http://damaged.example/" + std::string(200, 'p'), "d[1].htm", kHeaders);
        damaged.damage = c.damage;
        // The damaged record sits between two sound ones, so damage that spread to a neighbour
        // would show.
        const auto image = test::BuildIndexDatImage(
            {Url("http://before.example/"), damaged, Url("http://after.example/")});
        const auto read = ReadAll(image.bytes);
        ASSERT_TRUE(read.outcome.ok());
        ASSERT_EQ(read.records.size(), 3u);
        const CollectedRecord& r = read.records[1];
        EXPECT_EQ(r.offset, image.recordOffsets[1]);
        EXPECT_NE(r.damage.find(c.note), std::string::npos) << r.damage;
        c.check(r);
        // Neither neighbour carries a note, and the record after is found with its location, so
        // the damaged record's length did not swallow it.
        EXPECT_EQ(read.records[0].damage, "");
        EXPECT_EQ(read.records[2].damage, "");
        EXPECT_EQ(read.records[2].location, "http://after.example/");
    }
}

// The allocation bitmap describes the blocks of the first 15 MiB or so; of
// records past them it says nothing, live or not.
TEST(RecordsReader, RecordsPastTheBitmapAreOfUnknownAllocation) {
    auto image = test::BuildIndexDatImage(
        {Url("http://near.example/"), Url("http://live.example/"),
         With(Url("http://freed.example/"), IndexDatRecord::Url, IndexDatState::Freed)});
    std::string& b = image.bytes;
    // The first byte past the blocks the bitmap describes.
    const std::size_t past = fmt::kDataStart + fmt::kBitmapBlocks * fmt::kBlockSize;
    // Zero bytes up to one granule past that point, which leaves room for the two moved records.
    b.resize(past + fmt::kFileGranule, '\0');
    // The last two records move past the bitmap, the live one's hash entry with it.
    const std::size_t table = Get32(b, fmt::kHeaderHashTable);
    for (std::size_t i = 1, to = past; i < 3; ++i) {
        const std::size_t from = image.recordOffsets[i];
        const std::size_t size = Get32(b, from + fmt::kRecordBlocks) * fmt::kBlockSize;
        // Copies the record to its new place and zeroes the old one, so it can be found only past
        // the bitmap.
        b.replace(to, size, b.substr(from, size));
        std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(from), size, '\0');
        // Rewrites every entry within the table's first 32 blocks that points at the old offset,
        // so the live record can still be reached through the table.
        for (std::size_t e = table + fmt::kHashHeaderSize; e < table + fmt::kBlockSize * 32;
             e += fmt::kHashEntrySize) {
            if (Get32(b, e + 4) == from) Put32(b, e + 4, static_cast<std::uint32_t>(to));
        }
        // The next record goes right after the one just moved.
        to += size;
    }
    const auto read = ReadAll(b);
    ASSERT_TRUE(read.outcome.ok());
    ASSERT_EQ(read.records.size(), 3u);
    // The record under the bitmap keeps Yes. Both moved records are Unknown whatever their status:
    // the live one is still reached through its hash entry, the freed one is recovered.
    const std::pair<RecordStatus, Allocation> want[] = {
        {RecordStatus::Live, Allocation::Yes},
        {RecordStatus::Live, Allocation::Unknown},
        {RecordStatus::Recovered, Allocation::Unknown}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.records[i].status, want[i].first) << i;
        EXPECT_EQ(read.records[i].allocated, want[i].second) << i;
    }
    EXPECT_EQ(read.records[1].location, "http://live.example/");
}

// A file cut anywhere gives the records that lie before the cut, the last of
// them marked where it runs past the end, and never a record outside the
// file.
TEST(RecordsReader, FileCutAnywhereGivesWhatIsLeft) {
    const auto image = test::BuildIndexDatImage(test::GenerateIndexDatEntries(40, 4), {1, 4});
    const auto whole = ReadAll(image.bytes);
    ASSERT_TRUE(whole.outcome.ok());
    // Cuts one byte short of and right at the end of the signature field and of the header, then
    // every 61 bytes, a step that lands at varied places within blocks.
    std::vector<std::size_t> lengths{fmt::kSignatureField - 1, fmt::kSignatureField,
                                     fmt::kDataStart - 1, fmt::kDataStart};
    for (std::size_t length = 0; length <= image.bytes.size(); length += 61) {
        lengths.push_back(length);
    }
    for (const std::size_t length : lengths) {
        const std::string cut = image.bytes.substr(0, length);
        const auto read = ReadAll(cut);
        // Too short to hold the signature, so the file is no cache file at all.
        if (length < fmt::kSignatureField) {
            EXPECT_EQ(read.outcome.failure, RecordsOutcome::Failure::NotCacheFile) << length;
            continue;
        }
        // A signature without the rest of the header is no index file to read.
        if (length < fmt::kDataStart) {
            EXPECT_EQ(read.outcome.failure, RecordsOutcome::Failure::HeaderCut) << length;
            EXPECT_EQ(read.outcome.failureText(), "not readable as an index file (header cut at " +
                                                      std::to_string(length) + " bytes)");
            EXPECT_TRUE(read.records.empty());
            continue;
        }
        ASSERT_TRUE(read.outcome.ok()) << length;
        std::uint64_t last = 0;
        for (const auto& r : read.records) {
            // Each record starts inside the cut file and after the one before. last is one past
            // the previous offset, so two records at one offset also fail.
            EXPECT_LT(r.offset, length);
            EXPECT_GE(r.offset, last);
            last = r.offset + 1;
            // A record whose blocks reach past the cut is still read, but marked as running past
            // the end.
            if (r.offset + std::uint64_t{r.blocks} * fmt::kBlockSize > length) {
                EXPECT_NE(r.damage.find("run past the end of the file"), std::string::npos)
                    << length << " " << r.offset;
            }
        }
        // Records wholly before the cut are read as in the whole file (their
        // status may differ once the hash tables are cut off).
        for (const auto& w : whole.records) {
            // Only records wholly inside the cut must be found again, with the same location.
            if (w.offset + std::uint64_t{w.blocks} * fmt::kBlockSize > length) continue;
            const auto found = std::find_if(read.records.begin(), read.records.end(),
                                            [&](const auto& r) { return r.offset == w.offset; });
            ASSERT_NE(found, read.records.end()) << "lost " << w.offset << " at " << length;
            EXPECT_EQ(found->location, w.location);
        }
    }
}

// A chain of hash tables or LEAK records that loops, leads outside the file
// or to something else ends there with a warning; every record is still
// read, and where every table was read, with the same status.
TEST(RecordsReader, BrokenChainsAreWarnedAndKeepEveryRecord) {
    const auto entries = test::GenerateIndexDatEntries(1200, 8);  // three hash tables
    const auto image = test::BuildIndexDatImage(entries);
    const std::string& plainBytes = image.bytes;
    const auto plain = ReadAll(plainBytes);
    ASSERT_TRUE(plain.outcome.warnings.empty());
    // The chain of the three tables: the header names the first, and each table names the next.
    const std::size_t t1 = Get32(plainBytes, fmt::kHeaderHashTable);
    const std::size_t t2 = Get32(plainBytes, t1 + fmt::kHashNext);
    const std::size_t t3 = Get32(plainBytes, t2 + fmt::kHashNext);
    // The header names the first LEAK record. Following each record's next offset until it is 0
    // finds the last one.
    const std::size_t leak1 = Get32(plainBytes, fmt::kHeaderLeakList);
    std::size_t leakLast = leak1;
    while (Get32(plainBytes, leakLast + fmt::kLeakNext) != 0) {
        leakLast = Get32(plainBytes, leakLast + fmt::kLeakNext);
    }
    // The offset of the first URL record, used as a target where no table or LEAK record begins.
    const std::size_t url =
        image.recordOffsets[std::find_if(entries.begin(), entries.end(),
                                         [](const IndexDatEntry& e) {
                                             return e.record == IndexDatRecord::Url;
                                         }) -
                            entries.begin()];
    // The end of the note for a chain that leads past the end of the file.
    const std::string end =
        "past the end of the file (" + std::to_string(plainBytes.size()) + " bytes)";
    auto at = [](std::size_t offset) { return std::to_string(offset); };
    using Patch = std::vector<std::pair<std::size_t, std::size_t>>;  // offset, u32 value
    struct Case {
        std::string name;
        Patch patch;
        std::string warning;
        bool sameStatus;  // every table and LEAK record is still reached
    };
    const std::size_t next = fmt::kHashNext, blocks = fmt::kRecordBlocks;
    // Only in the loop cases is every table and LEAK record still reached, so only they must keep
    // every status. The other cases cut a chain short, which can change the status of the records
    // it would have reached.
    const Case cases[] = {
        {"hash tables loop",
         {{t3 + next, t1}},
         "the hash table chain leads from offset " + at(t3) + " to offset " + at(t1) +
             ", back to a table already read (a loop)",
         true},
        {"LEAK list loops",
         {{leakLast + fmt::kLeakNext, leak1}},
         "the LEAK list leads from offset " + at(leakLast) + " to offset " + at(leak1) +
             ", back to a record already read (a loop)",
         true},
        {"header's table past the end",
         {{fmt::kHeaderHashTable, 0x7FFFFF80}},
         "the hash table chain leads from the header to offset 2147483520, " + end,
         false},
        {"header's LEAK list past the end",
         {{fmt::kHeaderLeakList, 0xFFFFFF80}},
         "the LEAK list leads from the header to offset 4294967168, " + end,
         false},
        {"table leads to a URL record",
         {{t2 + next, url}},
         "the hash table chain leads from offset " + at(t2) + " to offset " + at(url) +
             ", where no hash table begins",
         false},
        {"LEAK record leads to a URL record",
         {{leak1 + fmt::kLeakNext, url}},
         "the LEAK list leads from offset " + at(leak1) + " to offset " + at(url) +
             ", where no LEAK record begins",
         false},
        {"table leads into itself",
         {{t1 + next, t1 + fmt::kBlockSize}},
         "the hash table chain leads from offset " + at(t1) + " to offset " +
             at(t1 + fmt::kBlockSize) + ", inside a table already read",
         false},
        {"table of 0 blocks",
         {{t2 + blocks, 0}},
         "the hash table at offset " + at(t2) + " claims 0 blocks; the chain ends there",
         false},
        {"table runs over one read before",
         {{t1 + next, t3}, {t3 + next, t2}, {t2 + next, 0}, {t2 + blocks, 0xFFFF}},
         "the hash table at offset " + at(t2) + " runs into a table already read at offset " +
             at(t3) + "; read up to there",
         false},  // the records between T2 and T3 are read as its entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = plainBytes;
        // Each patch writes a 32-bit value at an offset of a fresh copy.
        for (const auto& [offset, value] : c.patch)
            Put32(b, offset, static_cast<std::uint32_t>(value));
        const auto read = ReadAll(b);
        ASSERT_TRUE(read.outcome.ok());
        // Exactly one warning, the one the broken chain causes.
        EXPECT_EQ(read.outcome.warnings, std::vector<std::string>{c.warning});
        // However a chain breaks, no record is lost, because the walk over the data still reads
        // each one.
        ASSERT_EQ(read.records.size(), plain.records.size());
        // The status check runs only when every table and LEAK record is still reached.
        for (std::size_t i = 0; i < read.records.size() && c.sameStatus; ++i) {
            EXPECT_EQ(read.records[i].status, plain.records[i].status) << i;
        }
    }
}

// Hash tables and LEAK chains lead anywhere: outside the file, into the
// header, between blocks, at non-records, at themselves.
TEST(RecordsReader, StructureLeadingAnywhereIsIgnored) {
    auto image = test::BuildIndexDatImage({Url("http://a.example/"), Url("http://b.example/")});
    std::string& b = image.bytes;
    auto put32 = [&](std::size_t at, std::uint32_t v) { Put32(b, at, v); };
    // The first hash table lies at the start of the data area.
    const std::size_t table = fmt::kDataStart;
    const std::size_t entries = table + fmt::kHashHeaderSize;
    // The planted entries lead far past the end, into the header, between blocks, just past the
    // end and to the table itself.
    const std::uint32_t targets[] = {0xFFFFFF00, 0x100, fmt::kDataStart + 3, 0x7FFFFFFF,
                                     static_cast<std::uint32_t>(table)};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        // Each entry is a hash word and a record offset. The planted entries start 16 bytes into
        // the entry area, and each pairs a hash with one of the targets.
        put32(entries + 16 + 8 * i, 0x12345600);
        put32(entries + 16 + 8 * i + 4, targets[i]);
    }
    put32(fmt::kHeaderLeakList, static_cast<std::uint32_t>(image.recordOffsets[0]));  // no LEAK
    put32(table + fmt::kRecordBlocks, 0xFFFFFFFF);  // a table as long as the file and more
    const auto read = ReadAll(b);
    ASSERT_TRUE(read.outcome.ok());
    ASSERT_EQ(read.records.size(), 2u);
    // The first record is still found live, and the second is read in full.
    EXPECT_EQ(read.records[0].status, RecordStatus::Live);
    EXPECT_EQ(read.records[1].location, "http://b.example/");
    // The only warning is the LEAK one. Entries and a table length that lead nowhere are passed
    // over without a word.
    EXPECT_EQ(read.outcome.warnings,
              std::vector<std::string>{"the LEAK list leads from the header to offset " +
                                       std::to_string(image.recordOffsets[0]) +
                                       ", where no LEAK record begins"});
}

TEST(RecordsReader, ReadErrorEndsTheReadWithItsReason) {
    // Records after the last hash table and no LEAK chain, so that the walk
    // is what meets the bad part.
    auto entries = test::GenerateIndexDatEntries(5000, 2);
    // A LEAK record would be reached through the LEAK chain; as a URL it is met only by the walk.
    for (auto& e : entries) {
        if (e.record == IndexDatRecord::Leak) e.record = IndexDatRecord::Url;
    }
    const std::string bytes = test::BuildIndexDat(entries);
    for (const bool fragments : {false, true}) {
        // Failing from byte 100 breaks the header, so nothing is read. Failing 32 KiB before the
        // end lets most records be read first.
        for (const std::uint64_t failFrom : {std::uint64_t{100}, bytes.size() - 0x8000}) {
            test::FailingSource source(bytes, failFrom, EIO);
            test::CollectingSink sink;
            // The read is run with fragments off and on; the failure must end it either way.
            const RecordsOutcome outcome = ReadRecords(source, sink, {"index.dat", fragments});
            EXPECT_EQ(outcome.failure, RecordsOutcome::Failure::Unreadable) << failFrom;
            // The failure text is the system's message for EIO.
            EXPECT_EQ(outcome.failureText(), "Input/output error");
            // Records before the failing part are handed over, unless the failure lies in the
            // header.
            EXPECT_EQ(sink.records.empty(), failFrom == 100);
            // No record from the failing part is handed over.
            for (const auto& r : sink.records) EXPECT_LT(r.offset, failFrom);
        }
    }
}

// The sink stops the read on a record or on a fragment, also one that comes
// just before a record.
TEST(RecordsReader, SinkStopsTheRead) {
    auto image = test::BuildIndexDatImage(test::GenerateIndexDatEntries(50, 3), {1, 3, false});
    // Writes two NUL-ended addresses into the block before the second record, so fragments come
    // just before a record.
    image.bytes.replace(image.recordOffsets[1] - fmt::kBlockSize, 20, "http://a/\0http://b/\0", 20);
    for (const bool fragments : {false, true}) {
        for (const std::size_t limit : {1, 2, 3}) {
            BufferSource source(image.bytes);
            // The sink takes limit records and stops the read on the last of them.
            test::CollectingSink sink(limit);
            const RecordsOutcome outcome = ReadRecords(source, sink, {"index.dat", fragments});
            EXPECT_TRUE(outcome.ok());
            // A stop by the sink is no failure, and the outcome says the read stopped.
            EXPECT_TRUE(outcome.stopped);
            // Nothing more reaches the sink once it has said stop.
            ASSERT_EQ(sink.records.size(), limit);
            // In this image the first item taken is a record. With fragments on, the next two are
            // fragments, so from a limit of 2 on the read stops on a fragment.
            EXPECT_EQ(sink.records.back().status == RecordStatus::Fragment, fragments && limit > 1);
        }
    }
}

// Fragments are exactly the raw scan's rows outside every record, in file
// order among the records, but for a row inside the text of the fragment
// before it (the address within a "Visited:" entry): that is no fragment of
// its own.
TEST(RecordsReader, FragmentsAreTheRawEntriesOutsideEveryRecord) {
    auto image = test::BuildIndexDatImage(test::GenerateIndexDatEntries(200, 6), {2, 6});
    std::string& b = image.bytes;
    // An address in the header, where no record lies, must still come out as a fragment.
    b.replace(0x100, 20, "http://in.header/\0\0\0", 20);
    // A zeroed granule appended past the last record gives slack space.
    b.append(fmt::kFileGranule, '\0');
    const std::size_t slack = b.size() - 300;
    // The row starts after "xx", at slack + 2. The address inside it, at slack + 2 + 13, lies
    // within that row's text.
    b.replace(slack, 28, "xxVisited: eve@http://slack/");
    const auto read = ReadAll(b, true);
    ASSERT_TRUE(read.outcome.ok());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::vector<std::uint64_t> fragments;
    std::uint64_t last = 0;
    for (const auto& r : read.records) {
        // Records and fragments come as one list, in file order.
        EXPECT_GE(r.offset, last) << "out of file order";
        last = r.offset;
        if (r.status == RecordStatus::Fragment) {
            fragments.push_back(r.offset);
            // A fragment has no record type.
            EXPECT_EQ(r.type, RecordType::None);
        } else {
            // Each record covers its blocks: from its offset to its offset plus blocks times the
            // block size.
            spans.emplace_back(r.offset, r.offset + std::uint64_t{r.blocks} * fmt::kBlockSize);
        }
    }
    std::vector<std::uint64_t> want;
    std::uint64_t textEnd = 0;
    for (const auto& row : test::ReferenceScan(b)) {
        // A row is expected as a fragment when it lies in no record's span and does not start
        // inside the text of the last fragment taken.
        const bool inRecord = std::any_of(spans.begin(), spans.end(), [&](const auto& s) {
            return row.position >= s.first && row.position < s.second;
        });
        if (inRecord || row.position < textEnd) continue;
        want.push_back(row.position);
        // The fragment's text runs up to its NUL, and a row that starts before there is part of
        // it.
        textEnd = row.position + UpToNul(row.bytes).size();
    }
    EXPECT_EQ(fragments, want);
    const std::uint64_t inner = slack + 2 + std::string_view("Visited: eve@").size();
    // The inner address is no fragment of its own.
    EXPECT_EQ(std::find(fragments.begin(), fragments.end(), inner), fragments.end());
    // The outcome counts exactly the fragments handed over.
    EXPECT_EQ(read.outcome.fragments, want.size());
    const auto slackRow = std::find_if(read.records.begin(), read.records.end(),
                                       [&](const auto& r) { return r.offset == slack + 2; });
    ASSERT_NE(slackRow, read.records.end());
    // The fragment's location is its text from "Visited:" on, and the user is read from that text.
    EXPECT_EQ(slackRow->location, "Visited: eve@http://slack/");
    EXPECT_EQ(slackRow->user, "eve");
    // A fragment lies in no allocated record, so its allocation is No.
    EXPECT_EQ(slackRow->allocated, Allocation::No);
    EXPECT_NE(std::find(fragments.begin(), fragments.end(), 0x100u), fragments.end());
}

TEST(RecordsReader, NotACacheFileNamesItsSignature) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The signature is shown up to its first NUL, in quotes, with quotes, backslashes and
    // non-printing bytes escaped. Another version, or a signature with an extra character, is
    // refused even with a full header after it. The bare 5.2 signature with nothing after it is
    // refused too.
    const Case cases[] = {
        {"", "not an MSIE cache file (signature \"\")"},
        {"GIF89a\x01\x02\0rest"s, "not an MSIE cache file (signature \"GIF89a\\x01\\x02\")"},
        {"Client UrlCache MMF Ver 6.0\0"s + std::string(0x4000, '\0'),
         "not an MSIE cache file (signature \"Client UrlCache MMF Ver 6.0\")"},
        {"Client UrlCache MMF Ver 5.2X" + std::string(0x4000, '\0'),
         "not an MSIE cache file (signature \"Client UrlCache MMF Ver 5.2X\")"},
        {"Client UrlCache MMF Ver 5.2"s,
         "not an MSIE cache file (signature \"Client UrlCache MMF Ver 5.2\")"},
        {"\"quoted\\\xff", "not an MSIE cache file (signature \"\\\"quoted\\\\\\xFF\")"},
    };
    for (const Case& c : cases) {
        const auto read = ReadAll(c.bytes);
        EXPECT_EQ(read.outcome.failure, RecordsOutcome::Failure::NotCacheFile);
        EXPECT_EQ(read.outcome.failureText(), c.text);
        EXPECT_TRUE(read.records.empty());
    }
    // A header with nothing after it is a cache file without records.
    const auto empty = ReadAll(test::BuildIndexDat({}).substr(0, fmt::kDataStart));
    EXPECT_TRUE(empty.outcome.ok());
    EXPECT_TRUE(empty.records.empty());
}

// One read for both lists: what the raw scan and the records reader give
// apart, given together, in turns, and the order in which each came.
struct OneRead {
    // The rows, stopping at the `rowLimit`th; every event in order: 'r' for a
    // row, 'R' for a record, with its offset.
    class Rows final : public RowSink {
      public:
        Rows(OneRead& read, std::size_t limit) : read_(read), limit_(limit) {}
        bool take(const ScanRow& row) override {
            read_.rows.push_back({row.position, std::string(row.bytes)});
            read_.events.emplace_back('r', row.position);
            // Answers false on the limit-th row, which ends the scan.
            return read_.rows.size() < limit_;
        }
        void finish(const ScanOutcome&) override { read_.events.emplace_back('f', 0); }

      private:
        OneRead& read_;
        std::size_t limit_;
    };
    class Records final : public RecordSink {
      public:
        // Wraps a CollectingSink so its limit and its copies apply. The event is logged before the
        // sink decides, so the record that stops the read shows in the events too.
        Records(OneRead& read, std::size_t limit) : sink(limit), read_(read) {}
        bool take(const Record& r) override {
            read_.events.emplace_back('R', r.offset);
            return sink.take(r);
        }
        void finish(const RecordsOutcome&) override { read_.events.emplace_back('F', 0); }
        test::CollectingSink sink;

      private:
        OneRead& read_;
    };

    // Runs the whole read in the constructor; both sinks live only within it.
    OneRead(ByteSource& source, std::size_t rowLimit = SIZE_MAX,
            std::size_t recordLimit = SIZE_MAX) {
        Rows rowSink(*this, rowLimit);
        Records recordSink(*this, recordLimit);
        outcome = ReadIndexFile(source, rowSink, recordSink, {"index.dat"});
        // Moved out before recordSink goes away.
        records = std::move(recordSink.sink.records);
    }
    IndexFileRead outcome;
    std::vector<test::ReferenceRow> rows;
    std::vector<CollectedRecord> records;
    std::vector<std::pair<char, std::uint64_t>> events;
};

TEST(ReadIndexFile, GivesTheRowsAndTheRecordsOfTwoReadsInTurns) {
    using namespace std::string_literals;
    auto image = test::BuildIndexDatImage(test::GenerateIndexDatEntries(300, 8), {2, 8});
    // An address in the header gives a row with no record around it.
    image.bytes.replace(0x100, 20, "http://in.header/\0\0\0", 20);
    // Not an index file, yet its address must still reach the row sink.
    const std::string notIndex = "GIF89a" + std::string(0x5000, '\0') + "xx http://in.gif/\0"s;
    const std::pair<const char*, std::string> files[] = {
        {"index file", image.bytes},
        {"header only", test::BuildIndexDat({}).substr(0, fmt::kDataStart)},
        {"no index file: every row still", notIndex},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : files) {
        BufferSource source(bytes);
        const OneRead read(source);
        const auto apart = ReadAll(bytes);
        // The rows match a separate raw scan for every file, index file or not.
        EXPECT_EQ(read.rows, test::ReferenceScan(bytes)) << name;
        // The records and the failure match a separate records read of the same bytes.
        EXPECT_EQ(read.records, apart.records) << name;
        EXPECT_EQ(read.outcome.records.failure, apart.outcome.failure) << name;
        // The scan succeeds even where the records read fails.
        EXPECT_TRUE(read.outcome.rows.ok) << name;
        EXPECT_EQ(read.outcome.rows.rows, read.rows.size()) << name;
        // Each record comes once the scan has come as far as its offset, and
        // both sinks are finished, the rows first.
        std::size_t rowsSoFar = 0;
        // When a record arrives, every row before its offset must already have arrived.
        for (const auto& [kind, offset] : read.events) {
            if (kind == 'r') ++rowsSoFar;
            if (kind != 'R') continue;
            const auto at = offset;  // clang 14 lets no lambda capture a structured binding
            const auto before = std::count_if(read.rows.begin(), read.rows.end(),
                                              [at](const auto& r) { return r.position < at; });
            EXPECT_GE(rowsSoFar, static_cast<std::size_t>(before)) << name << " at " << offset;
        }
        // Turns, not one read after the other: rows come after the first record.
        if (!read.records.empty()) {
            const auto firstRecord = std::find_if(read.events.begin(), read.events.end(),
                                                  [](const auto& e) { return e.first == 'R'; });
            EXPECT_NE(std::find_if(firstRecord, read.events.end(),
                                   [](const auto& e) { return e.first == 'r'; }),
                      read.events.end())
                << name;
        }
        ASSERT_GE(read.events.size(), 2u);
        // The rows sink is finished first and the records sink last.
        EXPECT_EQ(read.events[read.events.size() - 2].first, 'f') << name;
        EXPECT_EQ(read.events.back().first, 'F') << name;
    }
    BufferSource whole(image.bytes);
    // The index file gives over 100 records, so the order checks above had records to look at.
    EXPECT_GT(OneRead(whole).records.size(), 100u);
}

// Records that stop leave the rows going to the end of the file; rows that
// stop end both; a read error ends both with its reason.
TEST(ReadIndexFile, StopsAndFailures) {
    const auto image = test::BuildIndexDatImage(test::GenerateIndexDatEntries(300, 9), {2, 9});
    const auto all = test::ReferenceScan(image.bytes);
    {
        BufferSource source(image.bytes);
        // A record limit of 2 stops only the records; the rows run to the end.
        const OneRead read(source, SIZE_MAX, 2);
        EXPECT_EQ(read.rows, all);
        EXPECT_FALSE(read.outcome.rows.stopped);
        EXPECT_TRUE(read.outcome.records.stopped);
        EXPECT_EQ(read.records.size(), 2u);
    }
    {
        BufferSource source(image.bytes);
        // Stopping the rows at half stops the records too, without a failure.
        const OneRead read(source, all.size() / 2);
        EXPECT_EQ(read.rows.size(), all.size() / 2);
        EXPECT_TRUE(read.outcome.rows.stopped);
        EXPECT_TRUE(read.outcome.records.stopped);
        EXPECT_TRUE(read.outcome.records.ok());
        ASSERT_FALSE(read.records.empty());
        // No record after the row the read stopped at, and not every record.
        EXPECT_LE(read.records.back().offset, read.rows.back().position + fmt::kBlockSize);
        // The records were cut short too, not all read.
        EXPECT_LT(read.records.size(), ReadAll(image.bytes).records.size());
    }
    {
        const std::uint64_t failFrom = image.bytes.size() / 2;
        // Failing from the middle of the file fails both lists.
        test::FailingSource source(image.bytes, failFrom, EIO);
        const OneRead read(source);
        EXPECT_FALSE(read.outcome.rows.ok);
        EXPECT_EQ(read.outcome.rows.error.number, EIO);
        EXPECT_EQ(read.outcome.records.failureText(), "Input/output error");
        ASSERT_FALSE(read.rows.empty());
        // Every row and record given lies before the failing part.
        EXPECT_LT(read.rows.back().position, failFrom);
        for (const auto& r : read.records) EXPECT_LT(r.offset, failFrom);
    }
}

// A file cut short while it is read (another program truncating it): the read
// ends where the file now ends, with the records it could still read, and
// says the file changed.
TEST(RecordsReader, FileThatShrinksDuringTheReadEndsThere) {
    test::TempDir dir;
    // Over 3 MiB, so the cut falls well before the end.
    const auto image = test::BuildIndexDatImage(test::GenerateIndexDatEntries(12000, 12));
    ASSERT_GT(image.bytes.size(), std::size_t{3} << 20);
    // 1 MiB and 0x4000 are both whole 128-byte blocks, so the extra 77 bytes put the new end
    // inside a block.
    const std::uint64_t cutAt = (1u << 20) + 0x4000 + 77;
    class Truncating final : public RecordSink {
      public:
        Truncating(std::string path, std::uint64_t to) : path_(std::move(path)), to_(to) {}
        bool take(const Record& r) override {
            // Cuts the file once, on the first record taken, when the read is already under way.
            if (offsets.empty() && ::truncate(path_.c_str(), static_cast<off_t>(to_)) != 0) {
                cutFailed = true;
            }
            offsets.push_back(r.offset);
            return true;
        }
        std::vector<std::uint64_t> offsets;
        bool cutFailed = false;

      private:
        std::string path_;
        std::uint64_t to_;
    };
    for (const bool fragments : {false, true}) {
        dir.write("index.dat", image.bytes);
        // The read runs in a child process whose exit code tells which check failed. 1 means a
        // failed read, no record or a failed cut; 2 means a record too far past the cut; 3 means a
        // missing or wrong size change.
        const test::ChildEnd end = test::RunInChild(
            [&] {
                Truncating sink(dir.file("index.dat"), cutAt);
                const RecordsOutcome outcome =
                    ReadRecordsFile(dir.file("index.dat"), sink, {"index.dat", fragments});
                if (!outcome.ok() || sink.offsets.empty() || sink.cutFailed) return 1;
                for (const std::uint64_t offset : sink.offsets) {
                    if (offset >= cutAt + (2u << 20)) return 2;  // past what could still be held
                }
                // The size change must give the length at the start and the length after the cut.
                const bool said = outcome.sizeChange &&
                                  outcome.sizeChange->before == image.bytes.size() &&
                                  outcome.sizeChange->after == cutAt;
                return said ? 0 : 3;
            },
            false, 60);
        EXPECT_FALSE(end.hung);
        EXPECT_EQ(end.exitCode, 0);
    }
}

// A file whose length differs at the end of the read from its start is said
// to have changed, with every record read kept; a file whose length stays is
// not. The lines say the warnings first.
TEST(RecordsReader, SizeChangeIsSaidAndTheRecordsStay) {
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(30, 6));
    const auto whole = ReadAll(bytes);
    // 0, one byte less, the same length and a granule more: only the same length reports no
    // change.
    for (const std::uint64_t later :
         {std::uint64_t{0}, bytes.size() - 1, bytes.size(), bytes.size() + fmt::kFileGranule}) {
        test::ChangingSource source(bytes, later);
        test::CollectingSink sink;
        RecordsOutcome outcome = ReadRecords(source, sink, {"index.dat"});
        ASSERT_TRUE(outcome.ok()) << later;
        // The records are the same whatever the change in length.
        EXPECT_EQ(sink.records, whole.records) << later;
        EXPECT_EQ(outcome.sizeChange.has_value(), later != bytes.size()) << later;
        // The warning is set by hand so that the order of the notes can be checked. Warnings come
        // first, each with "Warning:" and the given name before it, then the size change line.
        outcome.warnings = {
            "the LEAK list leads from the header to offset 1, where no LEAK "
            "record begins"};
        std::vector<std::string> lines{
            "Warning: d/index.dat: the LEAK list leads from the header to offset 1, where no LEAK "
            "record begins"};
        if (later != bytes.size()) {
            lines.push_back(
                "d/index.dat changed size while being read: " + std::to_string(bytes.size()) +
                " -> " + std::to_string(later) + " bytes");
        }
        EXPECT_EQ(outcome.fileNotes("d/index.dat"), lines);
    }
}

// Each read runs in a child, so that an open that blocks cannot block the tests.
TEST(RecordsReader, FilesThatCannotBeReadSayWhy) {
    test::TempDir dir;
    // A FIFO with no writer, which the read must refuse as not a regular file.
    ASSERT_EQ(::mkfifo(dir.file("fifo.dat").c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string text;
    };
    std::vector<Case> cases{{dir.file("absent.dat"), "No such file or directory"},
                            {dir.path(), "Is a directory"},
                            {dir.file("fifo.dat"), "Not a regular file"}};
    // An endless device of our own (only root may make one).
    if (::mknod(dir.file("zero.dat").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0) {
        cases.push_back({dir.file("zero.dat"), "Not a regular file"});
    }
    for (const Case& c : cases) {
        const test::ChildEnd end = test::RunInChild(
            [&] {
                test::CollectingSink sink;
                const RecordsOutcome outcome = ReadRecordsFile(c.path, sink);
                // The child exits with 0 only when the read failed as Unreadable with the expected
                // text and gave no record.
                return outcome.failure == RecordsOutcome::Failure::Unreadable &&
                               outcome.failureText() == c.text && sink.records.empty()
                           ? 0
                           : 1;
            },
            false, 20);
        EXPECT_FALSE(end.hung) << c.path;
        EXPECT_EQ(end.exitCode, 0) << c.path;
    }
    // A regular file is read, and its records name the path they were read from.
    const std::string bytes = test::BuildIndexDat({Url("http://a.example/")});
    dir.write("index.dat", bytes);
    test::CollectingSink sink;
    const RecordsOutcome outcome = ReadRecordsFile(dir.file("index.dat"), sink);
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].file, dir.file("index.dat"));
    // The read leaves the file's bytes unchanged.
    EXPECT_EQ(dir.read("index.dat"), bytes);
}

}  // namespace
}  // namespace tessaly
