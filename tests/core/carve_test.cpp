// Carving: the record validator against the records reader on the same
// records, what it refuses, planted records found once whatever the blocks
// the source is read in, nothing from random bytes or text, index files
// found whole or skipped as known, stopping and read failures.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/carve/carver.h"
#include "core/carve/record_validator.h"
#include "core/records/index_dat_format.h"
#include "support/failing_source.h"
#include "support/index_dat_writer.h"
#include "support/record_collector.h"

namespace tessaly {
namespace {

using test::CollectedRecord;
using test::IndexDatEntry;
using test::IndexDatRecord;
using test::IndexDatRecordBytes;
using test::IndexDatState;
namespace fmt = indexdat;

// Record bytes come from the support writer for index files and are either planted in noise or
// part of whole index files. They are carved with CarveWhole or a Carver through the Keep sink,
// which gathers records, whole index files and progress, and CarveBytes returns all of a carve
// over a buffer as one Carved value. ExpectCarvedAsRead is the main check. It reads an index file
// with the records reader, carves the same bytes with the header spoilt, and matches the two by
// offset. The other tests pin the validator's refusals, independence from the read block size,
// index file headers, and the ways a carve ends.
constexpr std::uint64_t kAccessed = 130073741426616680;  // 2013-03-10T07:29:02.6616680Z
constexpr std::uint64_t kModified = 130073739099991434;

// Every entry shares the cache file name, headers carrying a user, and the two times; only
// location, record kind and state vary.
IndexDatEntry Entry(std::string location, IndexDatRecord record = IndexDatRecord::Url,
                    IndexDatState state = IndexDatState::Live) {
    IndexDatEntry e;
    e.location = std::move(location);
    e.record = record;
    e.state = state;
    e.fileName = "page[1].htm";
    e.headers = "HTTP/1.1 200 OK\r\n\r\n~U:john\r\n";
    e.lastAccessed = kAccessed;
    e.lastModified = kModified;
    return e;
}

// A few records of each kind and state.
std::vector<IndexDatEntry> Mixed() {
    // A LEAK entry with no location and minimalLeak set; having no location text, it is not among
    // the records Carvable requires carving to find.
    IndexDatEntry minimal = Entry("", IndexDatRecord::Leak);
    minimal.minimalLeak = true;
    return {
        Entry("http://www.example.com/index.html"),
        Entry("http://go.example.com/r?x=1", IndexDatRecord::Redirect),
        Entry("http://target.example.org/page"),
        Entry("http://leaked.example.net/a.js", IndexDatRecord::Leak),
        minimal,
        Entry("Visited: mary@http://freed.example.com/", IndexDatRecord::Url, IndexDatState::Freed),
        Entry("Cookie:guest@deleted.example.com/", IndexDatRecord::Url, IndexDatState::Deleted),
        Entry(":2013031020130311: john@http://daily.example/"),
    };
}

// Keeps what a carve finds.
class Keep final : public CarveSink {
  public:
    // The limit goes to the collecting sink. take returns that sink's answer, and a false answer
    // ends the carve, as the sink test near the end shows.
    explicit Keep(std::size_t limit = SIZE_MAX) : records_(limit) {}
    bool take(const Record& r) override { return records_.take(r); }
    void indexFile(const CarvedIndexFile& file) override { files.push_back(file); }
    // Called with the position reached and the source's size; the block test expects the last call
    // to be (size, size).
    void passed(std::uint64_t at, std::uint64_t size) override { passes.emplace_back(at, size); }
    std::vector<CollectedRecord>& records() { return records_.records; }
    std::vector<CarvedIndexFile> files;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> passes;  // progress: where, of what size

  private:
    test::CollectingSink records_;
};

struct Carved {
    CarveOutcome outcome;
    std::vector<CollectedRecord> records;
    std::vector<CarvedIndexFile> files;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> passes;
};

// The source name defaults to "dump". Carved records carry it as their file, and carved index
// files are named "dump@offset" from it.
Carved CarveBytes(std::string_view bytes, CarveOptions options = {}, std::size_t limit = SIZE_MAX) {
    if (options.source.empty()) options.source = "dump";
    BufferSource source(bytes);
    Keep keep(limit);
    Carved carved;
    carved.outcome = CarveWhole(source, keep, std::move(options));
    carved.records = std::move(keep.records());
    carved.files = std::move(keep.files);
    carved.passes = std::move(keep.passes);
    return carved;
}

// The bytes of an index file with its header's signature spoilt: for the
// carver, blocks like any others.
std::string WithoutHeader(std::string bytes) {
    // Changing the first signature byte is enough for the carver not to take the bytes as an index
    // file; the caller must pass a non-empty string.
    bytes[0] = 'X';
    return bytes;
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    // Writes v little-endian at `at`, so the string needs four bytes there.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Whether a record the reader gives is one carving must find: a URL, REDR
// or LEAK record with a location of text, and FILETIMEs between 1970 and
// 2107 (or none).
bool Carvable(const CollectedRecord& r) {
    // A missing or empty location, or one the reader found cut off, is not one carving must find.
    if (!r.location || r.location->empty() ||
        r.damage.find("the location runs past") != std::string::npos) {
        return false;
    }
    for (const char c : *r.location) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    for (const StoredTime* t : {&r.primaryTime, &r.secondaryTime}) {
        // 116444736000000000 is the FileTime of 1970. A raw 0 means no time and passes.
        if (t->form == TimeForm::FileTime && t->raw != 0 &&
            (t->raw < 116444736000000000ull || t->raw >= 159992928000000000ull)) {
            return false;
        }
    }
    // FAT-form expiry or last-check times that IsBadFatTime rejects also rule a record out, as the
    // validator refuses month 15 or hour 25.
    return !IsBadFatTime(r.expiryTime) && !IsBadFatTime(r.lastCheckedTime);
}

// Each record carved from the blocks of `file` is the record the reader
// reads there, field for field (all but what only the file's header and
// hash tables tell), and every record the reader gives that carving must
// find is carved. Where a record's blocks hold another signature (an old
// record a newer one partly overwrote) carving, knowing nothing of the hash
// tables, ends the record there and carves the old one too: both are only
// found, not compared; nothing else is carved.
void ExpectCarvedAsRead(const std::string& file, std::string_view what) {
    SCOPED_TRACE(what);
    const auto read = test::ReadAll(file);
    ASSERT_TRUE(read.outcome.ok()) << read.outcome.failureText();
    // The reader gets the file as written and the carver gets it with its header spoilt. Every
    // record then has to come from its blocks, and no index file may be reported.
    const Carved carved = CarveBytes(WithoutHeader(file));
    EXPECT_TRUE(carved.files.empty());
    std::map<std::uint64_t, const CollectedRecord*> byOffset;
    // Each matched entry is erased below, so what remains at the end is only what the reader gives
    // no record for.
    for (const CollectedRecord& c : carved.records) byOffset[c.offset] = &c;
    // Whether `offset` lies in the blocks of a record the reader gives.
    auto insideRecord = [&](std::uint64_t offset) {
        for (const CollectedRecord& r : read.records) {
            // The offset must lie strictly after the record's start and before its end (blocks ×
            // 128 bytes), so a record's own offset is not inside it.
            if (offset > r.offset && offset < r.offset + std::uint64_t{r.blocks} * 128) return true;
        }
        return false;
    };
    std::size_t compared = 0;
    for (const CollectedRecord& r : read.records) {
        if (!Carvable(r)) continue;
        SCOPED_TRACE("offset " + std::to_string(r.offset));
        const auto found = byOffset.find(r.offset);
        ASSERT_NE(found, byOffset.end()) << "not carved";
        const CollectedRecord& c = *found->second;
        byOffset.erase(found);
        // Carved records carry allocation Unknown and the source name "dump" as their file.
        EXPECT_EQ(c.status, RecordStatus::Carved);
        EXPECT_EQ(c.allocated, Allocation::Unknown);
        EXPECT_EQ(c.file, "dump");
        EXPECT_EQ(c.type, r.type);
        EXPECT_EQ(c.blocks, r.blocks);
        EXPECT_FALSE(c.cacheFolder);
        // No cache folder or redirect target is expected, since only the header and the hash
        // tables give those.
        EXPECT_FALSE(c.redirectTo);
        // A damaged carved record, or one lying in another record's blocks, is only checked to be
        // found, not compared field for field.
        if (!c.damage.empty() || insideRecord(r.offset)) continue;
        ++compared;
        EXPECT_EQ(c.location, r.location);
        EXPECT_EQ(c.user, r.user);
        EXPECT_EQ(c.url, r.url);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.primaryTime, r.primaryTime);
        EXPECT_EQ(c.secondaryTime, r.secondaryTime);
        EXPECT_EQ(c.expiryTime, r.expiryTime);
        EXPECT_EQ(c.lastCheckedTime, r.lastCheckedTime);
        EXPECT_EQ(c.hits, r.hits);
        EXPECT_EQ(c.cacheFile, r.cacheFile);
        EXPECT_EQ(c.cachedSize, r.cachedSize);
        EXPECT_EQ(c.headers, r.headers);
    }
    for (const auto& [offset, c] : byOffset) {
        // Any carved record left over must be an old record inside the blocks of one the reader
        // gives.
        EXPECT_TRUE(insideRecord(offset)) << "carved where the reader reads no record: " << offset;
    }
    // The outcome's record count must equal what the sink took.
    EXPECT_EQ(carved.outcome.records, carved.records.size());
    // At least one record must have been compared field for field.
    EXPECT_GT(compared, 0u);
}

TEST(Carve, EveryRecordIsCarvedAsTheReaderReadsIt) {
    for (const auto version : {test::IndexDatVersion::V52, test::IndexDatVersion::V47}) {
        // The mixed entries written in both format versions, then 400 generated entries.
        ExpectCarvedAsRead(test::BuildIndexDat(Mixed(), {2, 9}, {version}),
                           version == test::IndexDatVersion::V52 ? "5.2" : "4.7");
    }
    ExpectCarvedAsRead(test::BuildIndexDat(test::GenerateIndexDatEntries(400, 21), {1, 5}),
                       "generated");
    // Sample files are checked when TESSALY_SHARED_FIXTURES names an existing folder; otherwise
    // the test is marked skipped after the written files have passed.
    const std::filesystem::path samples(TESSALY_SHARED_FIXTURES);
    if (!std::filesystem::exists(samples)) GTEST_SKIP() << "no samples in " << samples;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() != ".dat") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ExpectCarvedAsRead(bytes, entry.path().filename().string());
    }
}

TEST(Carve, ValidatorTakesWholeStructuresOnly) {
    // Each base is one whole record as the writer lays it out. Each case changes a copy and says
    // whether ValidateRecord must take it.
    const std::string url = IndexDatRecordBytes(Entry("http://www.example.com/"));
    const std::string redirect = IndexDatRecordBytes(Entry("http://go/", IndexDatRecord::Redirect));
    const std::string leak = IndexDatRecordBytes(Entry("http://leak/", IndexDatRecord::Leak));
    // l holds the field offsets of the 5.2 URL layout. In every record bytes 4 to 7 hold the block
    // count. In a REDR record bytes 8 to 11 name a hash entry, where 0 is taken but an offset in
    // the header or off the 8-byte step is not.
    const fmt::UrlLayout& l = fmt::kUrlLayout52;
    struct Case {
        std::string_view name;
        std::string base;
        std::function<void(std::string&)> change;
        bool taken;
    };
    // A block count of 0 is refused, and so is 8193, since 8193 × 128 bytes is one block past 1
    // MiB, and so is one block more than the bytes given. The location offset must point past the
    // fixed fields and inside the record. The location must be non-empty text without control
    // characters, ended by a NUL.
    const std::vector<Case> cases{
        {"a URL record as written", url, [](std::string&) {}, true},
        {"a REDR record as written", redirect, [](std::string&) {}, true},
        {"a LEAK record as written", leak, [](std::string&) {}, true},
        {"a 4.7 URL record", IndexDatRecordBytes(Entry("http://old/"), test::IndexDatVersion::V47),
         [](std::string&) {}, true},
        {"expiry never", url, [&](std::string& b) { Put32(b, l.expiryTime, 0xFFFFFFFF); }, true},
        {"no times at all", url,
         [&](std::string& b) {
             // Zeroing bytes 8 to 31 and the last-check field still leaves a record that is taken,
             // since times of zero mean none.
             for (std::size_t at = 8; at < 32; ++at) b[at] = 0;
             Put32(b, l.lastCheckedTime, 0);
         },
         true},
        {"a REDR record naming no hash entry", redirect, [](std::string& b) { Put32(b, 8, 0); },
         true},
        {"a LEAK record's unset fields", leak,
         [&](std::string& b) {
             // Fields of a LEAK record that hold kLeakUnset count as unset, not as bad times or a
             // bad location offset.
             Put32(b, l.expiryTime, fmt::kLeakUnset);
             Put32(b, l.primaryTime + 4, fmt::kLeakUnset);
         },
         true},
        {"block count 0", url, [](std::string& b) { Put32(b, 4, 0); }, false},
        {"block count past 1 MiB", url, [](std::string& b) { Put32(b, 4, 8193); }, false},
        {"more blocks than the source has left", url,
         [](std::string& b) { Put32(b, 4, static_cast<std::uint32_t>(b.size() / 128 + 1)); },
         false},
        {"location offset inside the fixed fields", url,
         [&](std::string& b) { Put32(b, l.locationOffset, 0x20); }, false},
        {"location offset past the record", url,
         [&](std::string& b) { Put32(b, l.locationOffset, static_cast<std::uint32_t>(b.size())); },
         false},
        {"location without its NUL", url,
         [&](std::string& b) {
             // Overwrites everything from the location on with 'a', so no NUL ends it inside the
             // record.
             b.replace(l.fixedSize, b.size() - l.fixedSize, b.size() - l.fixedSize, 'a');
         },
         false},
        {"location empty", url, [&](std::string& b) { b[l.fixedSize] = '\0'; }, false},
        {"location holding a control character", url,
         [&](std::string& b) { b[l.fixedSize + 3] = '\x07'; }, false},
        {"LEAK record without a location", leak,
         [&](std::string& b) { Put32(b, l.locationOffset, fmt::kLeakUnset); }, false},
        {"a time in 1601", url, [&](std::string& b) { Put32(b, l.primaryTime + 4, 0); }, false},
        {"a time past 2107", url,
         [&](std::string& b) { Put32(b, l.secondaryTime + 4, 0x03000000); }, false},
        {"an expiry in month 15", url,
         [&](std::string& b) { Put32(b, l.expiryTime, (43u << 9) | (15u << 5) | 1u); }, false},
        {"a last check at hour 25", url,
         [&](std::string& b) {
             // In the DOS packing the hour sits in bits 27 to 31, where 25 is no hour; the month
             // in bits 5 to 8 is 1 here and 15 in the case above.
             Put32(b, l.lastCheckedTime, (25u << 27) | (43u << 9) | (1u << 5) | 1u);
         },
         false},
        {"REDR hash entry in the header", redirect, [](std::string& b) { Put32(b, 8, 0x100); },
         false},
        {"REDR hash entry off its 8 bytes", redirect,
         [](std::string& b) { Put32(b, 8, 0x4004 + 1); }, false},
        {"REDR location empty", redirect, [](std::string& b) { b[16] = '\0'; }, false},
        {"no signature", url, [](std::string& b) { b[0] = 'u'; }, false},
        {"a HASH table", url, [](std::string& b) { b.replace(0, 4, "HASH"); }, false},
    };
    // A high FileTime word of 0 keeps the time below 2^32 units after 1601, long before 1970.
    // 0x03000000 × 2^32 is about 2.16 × 10^17, above the bound for 2107.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.base;
        c.change(bytes);
        Record r;
        std::string damage;
        // The result is the byte count taken, a whole number of 128-byte blocks, or 0 for a
        // refusal; a taken record is marked Carved and has a location.
        const std::size_t taken = ValidateRecord(bytes, r, damage);
        EXPECT_EQ(taken != 0, c.taken);
        if (c.taken) {
            EXPECT_EQ(taken % fmt::kBlockSize, 0u);
            EXPECT_EQ(r.status, RecordStatus::Carved);
            EXPECT_TRUE(r.location && !r.location->empty());
        }
    }
}

TEST(Carve, RecordRunningIntoAnotherEndsThere) {
    std::string bytes = IndexDatRecordBytes(Entry("http://first/"));
    const std::size_t first = bytes.size();
    // The first record claims two blocks more than it has, so it would cover the second record's
    // signature. The carver ends it there and notes this in damage. A 256-byte first record would
    // claim 4 blocks and read "its 4 blocks run into the record 256 bytes on".
    Put32(bytes, 4, static_cast<std::uint32_t>(first / fmt::kBlockSize + 2));
    bytes += IndexDatRecordBytes(Entry("http://second/"));
    const Carved carved = CarveBytes(bytes);
    ASSERT_EQ(carved.records.size(), 2u);
    EXPECT_EQ(carved.records[0].location, "http://first/");
    EXPECT_EQ(carved.records[0].damage, "its " + std::to_string(first / 128 + 2) +
                                            " blocks run into the record " + std::to_string(first) +
                                            " bytes on; read up to there");
    EXPECT_EQ(carved.records[1].offset, first);
    EXPECT_EQ(carved.records[1].location, "http://second/");
}

// Records planted in noise, as in a page file: one at the very start, some
// lying across the blocks the source is read in, one at a place that is no
// 128-byte boundary (not a record there), one ending with the source.
struct Planted {
    std::string bytes;
    std::vector<std::pair<std::uint64_t, std::string>> records;  // offset, location
};

Planted PageFile() {
    Planted p;
    // 2 MiB and 100 bytes of noise; the length is no multiple of 128, and it is smaller than the 8
    // MiB read block tried below.
    p.bytes = test::NoiseBytes((2 << 20) + 100, 7);
    // Writes the record's bytes over the noise. Only records carving must find go in the expected
    // list, in offset order.
    auto plant = [&](std::uint64_t at, const IndexDatEntry& e, bool found = true) {
        const std::string record = IndexDatRecordBytes(e);
        p.bytes.replace(at, record.size(), record);
        if (found) p.records.emplace_back(at, e.location);
    };
    std::string longUrl = "http://long.example/";
    longUrl.append(700, 'x');
    plant(0, Entry("http://first.example/"));
    plant(4096 * 5, Entry("http://go.example/", IndexDatRecord::Redirect));
    // 65536 - 128 starts one block before 64 KiB, and a location over 700 bytes long carries the
    // record across both the 4 KiB and the 64 KiB read boundaries.
    plant(65536 - 128, Entry(longUrl));                         // across 4 KiB and 64 KiB blocks
    // 4096 × 7 + 64 is 64 bytes past a 128-byte boundary, so nothing may be carved there.
    plant(4096 * 7 + 64, Entry("http://not-aligned/"), false);  // no boundary
    plant((1 << 20) - 256, Entry("Visited: a@http://b/", IndexDatRecord::Leak));
    const std::string last = IndexDatRecordBytes(Entry("Cookie:c@d/"));
    // Rounding down to a multiple of 128 puts the last record on a boundary while it still fits
    // before the source's end.
    plant((p.bytes.size() - last.size()) / 128 * 128, Entry("Cookie:c@d/"));
    return p;
}

TEST(Carve, PlantedRecordsAreFoundOnceWhateverTheBlocksRead) {
    const Planted planted = PageFile();
    // From a single record's size up to a block larger than the whole source.
    for (const std::size_t block : {std::size_t{128}, std::size_t{4096}, std::size_t{65536},
                                    std::size_t{1} << 20, std::size_t{8} << 20}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        const Carved carved = CarveBytes(planted.bytes, {.blockBytes = block});
        std::vector<std::pair<std::uint64_t, std::string>> found;
        for (const CollectedRecord& r : carved.records) found.emplace_back(r.offset, *r.location);
        EXPECT_EQ(found, planted.records);
        // scanned must count every byte, the odd tail past the last whole block included.
        EXPECT_EQ(carved.outcome.scanned, planted.bytes.size());
        EXPECT_FALSE(carved.outcome.error);
        EXPECT_FALSE(carved.outcome.stopped);
        // The progress goes forward a block at a time to the source's end.
        ASSERT_FALSE(carved.passes.empty());
        for (std::size_t i = 1; i < carved.passes.size(); ++i) {
            EXPECT_GT(carved.passes[i].first, carved.passes[i - 1].first);
        }
        const std::uint64_t size = planted.bytes.size();
        EXPECT_EQ(carved.passes.back(), std::make_pair(size, size));
    }
}

TEST(Carve, StretchesCarveOnlyTheirBoundaries) {
    const Planted planted = PageFile();
    BufferSource source(planted.bytes);
    Keep keep;
    // A Carver carves chosen stretches of the source rather than the whole of it.
    Carver carver(source, keep, {.source = "dump"});
    // The second planted record's start lies outside both stretches; the
    // third starts inside the second and runs past its end.
    EXPECT_TRUE(carver.carve({0, 4096}));
    // 65336 to 65536 holds the boundary 65408 where the long-URL record starts, and that record
    // must be carved whole although it runs past 65536.
    EXPECT_TRUE(carver.carve({65536 - 200, 65536}));
    std::vector<std::uint64_t> offsets;
    for (const CollectedRecord& r : keep.records()) offsets.push_back(r.offset);
    // The second planted record, at 20480, lies outside both stretches, so only offsets 0 and
    // 65408 come back.
    EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 65536 - 128}));
    EXPECT_EQ(keep.records()[1].location, planted.records[2].second);
}

TEST(Carve, RandomBytesAndTextGiveNothing) {
    // Text in which every 128-byte block begins with a signature, some
    // followed by a block count that holds.
    std::string text;
    const std::string words[] = {"URL http://example.com/ was listed. ",
                                 "LEAK of the address http://leak/ reported. ",
                                 "REDR to http://elsewhere/ taken. "};
    for (std::size_t block = 0; text.size() < (1 << 20); ++block) {
        std::string line = words[block % 3];
        // Every fifth block puts the bytes 2, 0, 0, 0 after its signature, a block count of 2 that
        // passes, so only the later checks can refuse those blocks.
        if (block % 5 == 0) line.replace(4, 4, std::string("\x02\0\0\0", 4));
        while (line.size() < 128) line += "lorem ipsum dolor sit amet ";
        text += line.substr(0, 128);
    }
    // Each source must give no record and no index file, and still be scanned to its end.
    const std::vector<std::pair<std::string_view, std::string>> cases{
        {"random bytes", test::NoiseBytes(4 << 20, 99)},
        {"text with URL, LEAK and REDR at every boundary", text},
        {"zeros", std::string(1 << 20, '\0')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Carved carved = CarveBytes(bytes);
        EXPECT_TRUE(carved.records.empty()) << *carved.records[0].location;
        EXPECT_TRUE(carved.files.empty());
        EXPECT_EQ(carved.outcome.scanned, bytes.size());
    }
}

// An index file whole at 64 KiB in noise, a record planted after it.
struct WithFile {
    std::string bytes;
    std::string file;
    static constexpr std::uint64_t kAt = 65536;
    std::uint64_t planted = 0;
};

WithFile IndexFileInNoise() {
    WithFile w;
    w.file = test::BuildIndexDat(Mixed(), {2, 9});
    // The file starts 64 KiB into the noise, on a 128-byte boundary. It is followed by 8192 bytes
    // of noise, then the planted record and 1000 more bytes of noise.
    w.bytes = test::NoiseBytes(WithFile::kAt, 3) + w.file + test::NoiseBytes(8192, 4);
    w.planted = w.bytes.size();
    w.bytes += IndexDatRecordBytes(Entry("http://after.example/")) + test::NoiseBytes(1000, 5);
    return w;
}

TEST(Carve, IndexFileIsReadWholeFromItsHeader) {
    const WithFile w = IndexFileInNoise();
    const Carved carved = CarveBytes(w.bytes);
    ASSERT_EQ(carved.files.size(), 1u);
    const CarvedIndexFile& f = carved.files[0];
    // A carved index file is named by the source and its offset.
    EXPECT_EQ(f.name, "dump@65536");
    EXPECT_EQ(f.offset, WithFile::kAt);
    EXPECT_EQ(f.declaredSize, w.file.size());
    EXPECT_EQ(f.length, w.file.size());
    EXPECT_TRUE(f.notes.empty());
    EXPECT_TRUE(f.outcome.ok());
    EXPECT_FALSE(f.deleted);

    // Its records as the reader reads the file, then the planted one.
    auto read = test::ReadAll(w.file, false, "dump@65536");
    ASSERT_EQ(carved.records.size(), read.records.size() + 1);
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        EXPECT_EQ(carved.records[i], read.records[i]) << i;
    }
    EXPECT_EQ(carved.records.back().offset, w.planted);
    EXPECT_EQ(carved.records.back().status, RecordStatus::Carved);
    EXPECT_EQ(carved.outcome.indexFiles, 1u);
    EXPECT_EQ(carved.outcome.records, carved.records.size());
    // Every record of the file that carving takes was met once more at its
    // boundary and skipped.
    EXPECT_EQ(carved.outcome.skipped, CarveBytes(WithoutHeader(w.file)).records.size());
}

TEST(Carve, KnownIndexFilesAreSkippedAndCounted) {
    const WithFile w = IndexFileInNoise();
    // With the index file's range passed as known, the carver reports no file and no records from
    // it. It still counts the records it meets there as skipped.
    const Carved carved =
        CarveBytes(w.bytes, {.known = {{WithFile::kAt, WithFile::kAt + w.file.size()}}});
    EXPECT_TRUE(carved.files.empty());
    ASSERT_EQ(carved.records.size(), 1u);
    EXPECT_EQ(carved.records[0].offset, w.planted);
    EXPECT_EQ(carved.outcome.skipped, CarveBytes(WithoutHeader(w.file)).records.size());
}

TEST(Carve, HeadersThatDeclareTheWrongLengthAreSaid) {
    const std::string file = test::BuildIndexDat(Mixed());
    const std::size_t records = CarveBytes(WithoutHeader(file)).records.size();
    struct Case {
        std::string_view name;
        std::uint32_t declared;
        std::size_t cut;  // bytes of the file in the source
        std::string note;
        bool read;
    };
    // A declared size past the source's end or off a multiple of 16384 is noted, but the file is
    // still read from its header. A size of 256, less than a header, leaves the file carved block
    // by block, giving the same records as the carve with the header spoilt.
    const std::vector<Case> cases{
        {"longer than the source", static_cast<std::uint32_t>(file.size() + 0x8000), file.size(),
         "it declares " + std::to_string(file.size() + 0x8000) + " bytes; the source ends " +
             std::to_string(file.size()) + " bytes after its header",
         true},
        {"no multiple of 16384", static_cast<std::uint32_t>(file.size() - 128), file.size(),
         "it declares " + std::to_string(file.size() - 128) + " bytes, not a multiple of 16384",
         true},
        {"shorter than a header", 0x100, file.size(),
         "it declares 256 bytes, less than its header; its blocks are carved one by one", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = file.substr(0, c.cut);
        // The size goes over the header's file-size field, leaving the signature in place.
        Put32(bytes, fmt::kHeaderFileSize, c.declared);
        const Carved carved = CarveBytes(bytes);
        ASSERT_EQ(carved.files.size(), 1u);
        EXPECT_EQ(carved.files[0].notes, std::vector<std::string>{c.note});
        EXPECT_EQ(carved.outcome.indexFiles, c.read ? 1u : 0u);
        EXPECT_EQ(carved.records.empty(), false);
        for (const CollectedRecord& r : carved.records) {
            // Records of a file read from its header are not marked Carved; only blocks carved one
            // by one give Carved records.
            EXPECT_EQ(r.status == RecordStatus::Carved, !c.read);
        }
        if (!c.read) {
            EXPECT_EQ(carved.records.size(), records);
        }
    }
}

TEST(Carve, SinkAndStopFlagEndTheCarve) {
    const Planted planted = PageFile();
    // A sink that takes one record and refuses the next ends the carve with stopped set.
    const Carved one = CarveBytes(planted.bytes, {}, 1);
    EXPECT_EQ(one.records.size(), 1u);
    EXPECT_TRUE(one.outcome.stopped);

    // A stop flag already set when the carve starts ends it before any record.
    const std::atomic<bool> stop{true};
    const Carved none = CarveBytes(planted.bytes, {.stop = &stop});
    EXPECT_TRUE(none.records.empty());
    EXPECT_TRUE(none.outcome.stopped);
}

TEST(Carve, ReadErrorEndsTheCarveWithWhereAndWhy) {
    const Planted planted = PageFile();
    // The source fails with EIO at byte 1 MiB.
    test::FailingSource source(planted.bytes, 1 << 20, EIO);
    Keep keep;
    // With 64 KiB blocks, the failing byte falls at the start of a block.
    const CarveOutcome outcome = CarveWhole(source, keep, {.source = "dump", .blockBytes = 65536});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->number, EIO);
    // errorAt gives the position in the source where the read failed.
    EXPECT_EQ(outcome.errorAt, 1u << 20);
    // What lay before the bad part was carved.
    ASSERT_EQ(keep.records().size(), 4u);
    EXPECT_EQ(keep.records()[3].offset, (1u << 20) - 256);
}

}  // namespace
}  // namespace tessaly
