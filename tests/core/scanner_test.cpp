/*
 * Checks the content scanner, which finds rows in raw file bytes: each row starts where a known
 * prefix begins and holds up to kEntryLength bytes from there. A table of small files with their
 * expected row positions is run through the buffer scan, through the file scan at many block
 * sizes, and through the progressive scan advanced in stretches. Each result is compared with both
 * the table and ReferenceScan. Separate tests cover generated noise files, the prefilters, the row
 * store, error reports, stopping by the sink and 64-bit positions. RecordingSink is the common
 * sink: it copies every row it is given and returns true from take.
 */
#include "core/extract/scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "core/extract/prefilter.h"
#include "support/failing_source.h"
#include "support/reference_scan.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::ReferenceRow;
using test::ReferenceScan;
using test::TempDir;

class RecordingSink : public RowSink {
  public:
    // Rows are compared only after the scan ends, so each row's position and bytes are copied into
    // an owned string at once.
    bool take(const ScanRow& row) override {
        rows.push_back({row.position, std::string(row.bytes)});
        return true;
    }
    std::vector<ReferenceRow> rows;
};

using namespace std::string_literals;

// A 200-byte URL: 12 bytes of scheme and host plus 188 filler bytes, longer than a row, so
// Url200CutAt150 sees it cut to the first 150.
std::string Url200() { return "http://host/" + std::string(188, 'p'); }

// One table row: the name that labels the test instance, the file bytes, and the ascending
// positions where the scan must start rows.
struct Case {
    const char* name;
    std::string file;
    std::vector<std::uint64_t> positions;  // where rows begin; each row is file.substr(p, 150)
};

// Rows may overlap. In VisitedHoldsUrl the URL at 14, after the 9 bytes of the Visited prefix and
// the 5 of user@, starts a row of its own inside the row at 0. Three backslashes give pairs at
// both 0 and 1.
std::vector<Case> Cases() {
    // Filler appended to several cases so that rows found near their start have a full
    // kEntryLength bytes behind them.
    const std::string tail(160, 'z');
    // The short cases pin when a match lies too close to the end to count. A backslash pair at 1
    // gives no row in a three-byte file but does in a six-byte one, and at 2 it counts in seven
    // bytes while at 3 it does not. The Host cases show that a Host row at 0 ends the scan unless
    // the row is whole: 20 bytes plus 121 filler make a 150-byte file, so the URL at 141 is still
    // found; with 120 filler the file is 149 bytes and it is not.
    return {
        {"Empty", "", {}},
        {"OneBackslash", "\\", {}},
        {"TwoBackslashesAlone", "\\\\", {0}},
        {"ThreeBytesOnlyPositionZero", "a\\\\", {}},
        {"FiveBytesOnlyPositionZero", "abc\\\\", {}},
        {"SixBytesLastPositionOne", "a\\\\xyz", {1}},
        {"SixBytesTooLate", "abcd\\\\", {}},
        {"SevenBytesLastPositionTwo", "ab\\\\xyz", {2}},
        {"SevenBytesTooLate", "abc\\\\xy", {}},
        {"HttpAlone", "http://", {0}},
        {"FtpFillsFile", "ftp://", {0}},
        {"PrefixCutByEnd", "xxhttp:/", {}},
        {"CapitalsKept", "..HTTP://HOST/..." + tail, {2}},
        {"VisitedHoldsUrl", "Visited: user@http://h/" + tail, {0, 14}},
        {"ThreeBackslashes", "\\\\\\server" + tail, {0, 1}},
        {"ThreeBackslashesFileOfThree", "\\\\\\", {0}},
        {"Url200CutAt150", Url200(), {0}},
        {"TwoIdenticalUrls", "http://a/\0http://a/\0"s + tail, {0, 10}},
        {"StringEndsAfter20", "http://host/abcdefgh\0\x01\x02\x03 binary"s + tail, {0}},
        {"HostNearEndStopsScan", "user@:Host: example.com\0http://later/\0..."s, {4}},
        {"HostRowFitsScanGoesOn",
         "@:Host: example.com\0"s + std::string(121, 'x') + "http://a/",
         {0, 141}},
        {"HostOneShortStops", "@:Host: example.com\0"s + std::string(120, 'x') + "http://a/", {0}},
        {"AllSeventeenInMixedCase",
         "HtTp:// hTTPS:// MaIlTo: NeWs:// fTp:// CoOkIe UsErDaTa ViEw-SoUrCe: vIsItEd: "
         "FeEd:// MmS:// AiM:// \\\\ LdAp:// Ed2K:// @FiLe:/// @:HoSt"s +
             tail,
         {0, 8, 17, 25, 33, 40, 47, 56, 69, 78, 86, 93, 100, 103, 111, 119, 129}},
        {"NearMissesOnly", "http:/ htt:// @fil:/// \\x\\ @:hos cooki ftp:/ @ :host"s + tail, {}},
        {"LocalFileRecord", "Visited: mary@file:///C:/x.txt" + tail, {0, 13}},
    };
}

class ScanCase : public ::testing::TestWithParam<Case> {};

TEST_P(ScanCase, BufferScanGivesTheExpectedRows) {
    const Case& c = GetParam();
    std::vector<ReferenceRow> expected;
    // Expected rows are cut from the file itself, so a row near the end is shorter than
    // kEntryLength; substr clamps at the end.
    for (auto p : c.positions) expected.push_back({p, c.file.substr(p, kEntryLength)});

    RecordingSink sink;
    ScanBytes(c.file, sink);
    EXPECT_EQ(sink.rows, expected);
    // Checking ReferenceScan against the table here is what lets the later tests use it alone as
    // the expected answer.
    EXPECT_EQ(ReferenceScan(c.file), expected) << "the reference scanner disagrees";
}

TEST_P(ScanCase, FileScanGivesTheSameRowsWithAnyBlockSize) {
    const Case& c = GetParam();
    TempDir dir;
    dir.write("index.dat", c.file);
    const auto expected = ReferenceScan(c.file);
    // Block sizes sit around 64 and around the 150-byte row, and include 1 and one larger than any
    // case, so matches and rows fall across block edges in every way the cases allow.
    for (std::size_t block : {1, 2, 3, 7, 63, 64, 65, 149, 150, 151, 4096, 1 << 20}) {
        RecordingSink sink;
        const ScanOutcome outcome = ScanFile(dir.file("index.dat"), sink, block);
        // ReportText is printed only when the expectation fails, showing why the file could not be
        // read.
        EXPECT_TRUE(outcome.ok) << outcome.error.ReportText();
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(outcome.rows, expected.size()) << "block " << block;
        EXPECT_EQ(sink.rows, expected) << "block " << block;
    }
}

// The records reader takes turns with the raw scan: advancing in stretches of
// any length, cut anywhere, gives exactly the rows of the whole scan.
TEST_P(ScanCase, StretchesGiveTheRowsOfTheWholeScan) {
    const Case& c = GetParam();
    const auto expected = ReferenceScan(c.file);
    for (std::size_t block : {1, 7, 150, 4096}) {
        for (std::uint64_t stride : {1, 3, 64, 1000}) {
            BufferSource source(c.file);
            RecordingSink sink;
            // Each pass uses a fresh source, sink and scan, because a scan carries its position
            // from one advanceTo call to the next.
            ProgressiveScan scan(source, sink, block);
            // The targets run from 0 to past the end of the file, so the last call asks for more
            // than the file holds; by then every row must have been delivered, including rows
            // whose bytes reach the end.
            for (std::uint64_t at = 0; at <= c.file.size() + stride; at += stride) {
                ASSERT_TRUE(scan.advanceTo(at));
            }
            EXPECT_EQ(sink.rows, expected) << "block " << block << " stride " << stride;
            EXPECT_EQ(scan.outcome().rows, expected.size());
        }
    }
}

// Each instance is named after its case, so case names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Scanner, ScanCase, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

// Deterministic noise: mostly binary, with prefixes of every kind (in random
// case, some cut short) dropped in; long enough to cross many chunks.
std::string Noise(std::uint64_t seed, std::size_t size) {
    // The noise comes from a xorshift generator seeded by seed, so each seed gives the same file
    // on every run.
    std::string s(size, '\0');
    std::uint64_t x = seed;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    // About a quarter of the bytes are lowercase letters and the rest are arbitrary. Each branch
    // draws a fresh number, so the stream depends on which branch is taken.
    for (auto& c : s) c = static_cast<char>(next() % 4 == 0 ? 'a' + next() % 26 : next());
    // Prefixes are dropped in every 1 to 90 bytes, starting below offset 40, and overwrite bytes
    // in place; the 12-byte margin keeps their starts away from the end.
    for (std::size_t at = next() % 40; at + 12 < size; at += 1 + next() % 90) {
        auto prefix = std::string(kContentPrefixes[next() % kContentPrefixes.size()]);
        for (auto& c : prefix) {
            if (next() % 2 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        // One prefix in five loses its last byte, making a near miss that must not give a row.
        if (next() % 5 == 0) prefix.pop_back();
        s.replace(at, prefix.size(), prefix);
    }
    return s;
}

TEST(Scanner, NoisyFilesMatchTheReference) {
    TempDir dir;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        // Sizes grow from 3517 to 6102 bytes, so even the 1000-byte block splits each file several
        // times.
        const std::string file = Noise(seed * 0x9E3779B97F4A7C15ull, 3000 + seed * 517);
        const auto expected = ReferenceScan(file);
        // Makes sure the noise holds enough matches for the comparison to test something.
        ASSERT_GT(expected.size(), 20u);
        RecordingSink bytesSink;
        ScanBytes(file, bytesSink);
        EXPECT_EQ(bytesSink.rows, expected) << "seed " << seed;
        dir.write("noise.dat", file);
        for (std::size_t block : {1, 100, 151, 1000}) {
            RecordingSink sink;
            ScanFile(dir.file("noise.dat"), sink, block);
            EXPECT_EQ(sink.rows, expected) << "seed " << seed << " block " << block;
        }
    }
}

// Every filter the processor runs must keep every position where a prefix
// begins and mark nothing at or past the end it is given.
TEST(Prefilter, EveryFilterKeepsEveryMatch) {
    // filters has room for three; AvailablePrefilters fills the first entries and returns how many
    // it filled.
    detail::NamedPrefilter filters[3];
    const std::size_t count = detail::AvailablePrefilters(filters);
    const std::string file = Noise(42, 5000);
    // The zero padding of kPrefilterSlack bytes lets a filter read whole chunks past `to` without
    // leaving the buffer, while the EXPECT_LT below checks that nothing there is marked.
    std::string padded = file + std::string(detail::kPrefilterSlack, '\0');
    const auto* data = reinterpret_cast<const unsigned char*>(padded.data());
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t from : {0, 1, 33}) {
            const std::size_t to = file.size() - 7 - from;  // an end that cuts a chunk
            std::vector<std::uint64_t> candidates;
            // Each call returns a chunk base at or after p and a 64-bit mask whose bit i marks
            // base + i as a possible prefix start; the next call starts 64 bytes past that base.
            // Bases only move forward and bits are read lowest first, so candidates come out
            // ascending, which binary_search below needs.
            for (const unsigned char* p = data + from; p < data + to;) {
                const auto chunk = filters[f].next(p, data + to);
                EXPECT_GE(chunk.base, p);
                // m &= m - 1 clears the lowest set bit, so each marked position is taken once:
                // mask 0b1010 gives offsets 1, then 3.
                for (std::uint64_t m = chunk.mask; m; m &= m - 1) {
                    const auto at = static_cast<std::uint64_t>(chunk.base - data) +
                                    static_cast<std::uint64_t>(__builtin_ctzll(m));
                    EXPECT_LT(at, to) << filters[f].name;
                    candidates.push_back(at);
                }
                p = chunk.base + 64;
            }
            // Only rows that start inside [from, to) must be candidates; positions the filter was
            // never shown are skipped.
            for (const auto& row : ReferenceScan(file)) {
                if (row.position < from || row.position >= to) continue;
                EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), row.position))
                    << filters[f].name << " lost position " << row.position;
            }
        }
    }
}

TEST(Scanner, ContentsRowsSinkKeepsRowsWholeWithTheirPositions) {
    // The row starts at 3, after abc. Its shown text stops at the NUL, while row() keeps all 150
    // bytes, the binary tail included.
    const std::string file = "abchttp://host/abcdefgh\0\x01\x02 binary"s + std::string(150, 'z');
    ContentsRows rows;
    ContentsRowsSink sink(rows);
    ScanBytes(file, sink);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.row(0), file.substr(3, 150));
    EXPECT_EQ(rows.shown(0), "http://host/abcdefgh");
    EXPECT_EQ(rows.position(0), 3u);
}

TEST(Scanner, MissingFileAndFolderReportTheSystemError) {
    TempDir dir;
    struct ErrorCase {
        std::string path;
        int number;
    };
    // A missing path fails with ENOENT and a folder with EISDIR; either way no row reaches the
    // sink.
    for (const auto& c :
         {ErrorCase{dir.file("absent.dat"), ENOENT}, ErrorCase{dir.path(), EISDIR}}) {
        RecordingSink sink;
        const ScanOutcome outcome = ScanFile(c.path, sink);
        EXPECT_FALSE(outcome.ok) << c.path;
        EXPECT_EQ(outcome.error.number, c.number);
        EXPECT_EQ(outcome.error.source, "Tessaly");
        EXPECT_TRUE(sink.rows.empty());
    }
    // ReportText joins the error number, the system's message for it and the source name.
    RecordingSink sink;
    EXPECT_EQ(ScanFile(dir.file("absent.dat"), sink).error.ReportText(),
              "Error: 2 No such file or directory Tessaly");
}

#ifndef _WIN32
TEST(Scanner, UnreadableFileReportsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    dir.write("locked.dat", "http://a/");
    // Mode 0 leaves no read permission, so the open should fail with EACCES, number 13.
    ASSERT_EQ(::chmod(dir.file("locked.dat").c_str(), 0), 0);
    RecordingSink sink;
    const ScanOutcome outcome = ScanFile(dir.file("locked.dat"), sink);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.ReportText(), "Error: 13 Permission denied Tessaly");
}
#endif  // _WIN32

// A read that fails in the middle of the file (a bad sector) ends the scan
// with the system's error; the rows wholly before the bad part were
// delivered, none after it, whatever the block size.
TEST(Scanner, ReadErrorMidwayEndsTheScanWithItsReason) {
    std::string file;
    for (int i = 0; file.size() < 20000; ++i) {
        // Each record is a URL, a NUL and 40 filler bytes, so a 150-byte row overlaps its
        // neighbours and rows cross every chosen fail point.
        file += "http://host/" + std::to_string(i) + '\0' + std::string(40, '\x01');
    }
    const auto all = ReferenceScan(file);
    // The fail points are the first byte, just short of one row length, a common block size, an
    // arbitrary middle and the last byte.
    for (const std::uint64_t failFrom : {std::uint64_t{0}, std::uint64_t{149}, std::uint64_t{4096},
                                         std::uint64_t{12345}, file.size() - 1}) {
        std::vector<ReferenceRow> before;
        for (const auto& row : all) {
            // A row is expected only if all kEntryLength of its bytes lie before the failing
            // offset. A row that began before the bad part but reaches into it is not delivered.
            if (row.position + kEntryLength <= failFrom) before.push_back(row);
        }
        for (std::size_t block : {1, 150, 4096, 1 << 20}) {
            test::FailingSource source(file, failFrom, EIO);
            RecordingSink sink;
            ProgressiveScan scan(source, sink, block);
            // Asking for more than the whole file forces a read of the failing part, so advanceTo
            // must report failure.
            EXPECT_FALSE(scan.advanceTo(file.size() + 1));
            const ScanOutcome& outcome = scan.outcome();
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error.ReportText(), "Error: 5 Input/output error Tessaly");
            EXPECT_EQ(sink.rows, before) << "fail from " << failFrom << " block " << block;
            EXPECT_EQ(outcome.rows, before.size());
            // Once failed, it stays failed without reading again.
            EXPECT_FALSE(scan.advanceTo(file.size() + 1));
            // A count of 1 after two advanceTo calls shows the failed scan did not read the source
            // again.
            EXPECT_EQ(source.failures(), 1);
        }
    }
}

// Asks to stop at its `after`th row, or before the first block when `after`
// is 0; remembers the positions it reached.
class StopAfterRows : public RecordingSink {
  public:
    explicit StopAfterRows(std::size_t after) : after_(after) {}
    // The row is recorded first and the stop is asked once `after` rows are held, so the row it
    // stops at is kept.
    bool take(const ScanRow& row) override {
        RecordingSink::take(row);
        return rows.size() < after_;
    }
    // Called with each block's starting position. With after set to 0 it refuses the first block,
    // so no row is ever taken.
    bool reached(std::uint64_t position) override {
        reachedAt.push_back(position);
        return after_ > 0;
    }
    std::vector<std::uint64_t> reachedAt;

  private:
    std::size_t after_;
};

TEST(Scanner, TheSinkStopsTheScanAtARowOrBeforeABlock) {
    std::string file;
    for (int i = 0; i < 200; ++i) file += "http://host/" + std::to_string(i) + '\0';
    TempDir dir;
    dir.write("index.dat", file);

    StopAfterRows before(0);
    // With after set to 0 the scan stops at the first block start, offset 0, before any row, and
    // still counts as ok.
    const ScanOutcome early = ScanFile(dir.file("index.dat"), before, 64);
    EXPECT_TRUE(early.ok);
    EXPECT_TRUE(early.stopped);
    EXPECT_TRUE(before.rows.empty());
    EXPECT_EQ(before.reachedAt, std::vector<std::uint64_t>{0});

    StopAfterRows sink(3);
    const ScanOutcome outcome = ScanFile(dir.file("index.dat"), sink, 64);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.rows, 3u);
    ASSERT_EQ(sink.rows.size(), 3u);  // none after the one it stopped at
    // The last row kept is the reference's third, so no row was skipped before the stop.
    EXPECT_EQ(sink.rows.back().position, ReferenceScan(file)[2].position);
    // The blocks' starts, in order, none past the last row handed on.
    EXPECT_TRUE(std::is_sorted(sink.reachedAt.begin(), sink.reachedAt.end()));
    EXPECT_LE(sink.reachedAt.back(), sink.rows.back().position);

    // A sink that never stops hears every block reached and the outcome once.
    class Finishing final : public RecordingSink {
      public:
        // finish receives the final outcome; recording its row count shows how many times it was
        // called.
        void finish(const ScanOutcome& outcome) override { finished.push_back(outcome.rows); }
        std::vector<std::uint64_t> finished;
    } whole;
    EXPECT_FALSE(ScanFile(dir.file("index.dat"), whole, 64).stopped);
    EXPECT_EQ(whole.rows.size(), 200u);
    EXPECT_EQ(whole.finished, std::vector<std::uint64_t>{200});
    // The same sink is used again: a failed open still calls finish, with zero rows.
    EXPECT_EQ(ScanFile(dir.file("absent.dat"), whole).rows, 0u);
    EXPECT_EQ(whole.finished, (std::vector<std::uint64_t>{200, 0}));  // a failed open too
}

// Positions past 4 GiB keep their 64-bit value: a sparse file with entries
// just before and after the 4 GiB mark.
TEST(Scanner, PositionsPastFourGibibytes) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "reading 4 GiB takes minutes under the sanitizers; the plain build runs it";
#endif
    TempDir dir;
    const std::string path = dir.file("huge.dat");
    // mark is 2^32. The first entry starts 5 bytes below it, so its bytes cross the mark; the
    // second lies wholly above it.
    const std::uint64_t mark = std::uint64_t{1} << 32;
    const std::string entry = "http://far/";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::uint64_t at : {mark - 5, mark + 1000}) {
            // Seeking past the end before each write leaves a gap that reads as zeros; on common
            // file systems that gap takes no disk space, so the 4 GiB file is cheap to make.
            out.seekp(static_cast<std::streamoff>(at));
            out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
        }
        ASSERT_TRUE(out.flush());
    }
    RecordingSink sink;
    const ScanOutcome outcome = ScanFile(path, sink);
    ASSERT_TRUE(outcome.ok) << outcome.error.ReportText();
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].position, mark - 5);
    EXPECT_EQ(sink.rows[1].position, mark + 1000);
    // The second entry ends the file, so its row is only its 11 bytes rather than kEntryLength.
    EXPECT_EQ(sink.rows[1].bytes, entry);
}

}  // namespace
}  // namespace tessaly
