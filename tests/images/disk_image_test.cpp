// Index files found, located and read inside disk images through the Sleuth
// Kit, checked against the Sleuth Kit's own tools (fls, icat) and against the
// samples the images were made from; then images that are damaged.
#include "images/disk_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "core/cookies/cookie_list.h"
#include "core/evidence/provenance.h"
#include "images/target.h"
#include "images_support.h"
#include "support/ie_profile.h"
#include "support/loop_device.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::Open;
using test::SharedTestImages;
using test::TestImages;
using test::Walk;
using test::Walked;

// Digests the bytes with ContentDigest, so the sample's own bytes can be compared with what
// HashWhole gives for a file read from an image.
Digests DigestsOf(std::string_view bytes) {
    ContentDigest digest;
    digest.update({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    return digest.finish();
}

// Reads a file of the tree whole, through its byte source.
std::string Content(EvidenceTree& tree, const Source& file) {
    // The file's byte source is opened through the tree; on failure the EXPECT records it and an
    // empty string is returned, so the caller's comparison fails instead of crashing.
    const auto source = tree.open(file);
    EXPECT_TRUE(source.ok()) << SourceName(file);
    if (!source) return {};
    // The buffer is sized from the source's reported size and filled by one readAt from offset 0.
    std::string bytes(static_cast<std::size_t>((*source)->size()), '\0');
    const auto got =
        (*source)->readAt(0, {reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(got.ok()) << SourceName(file) << ": " << (got ? "" : got.error().description);
    // The result is cut to the count actually read, so a short read gives fewer bytes and a failed
    // read gives an empty string.
    return got ? bytes.substr(0, *got) : std::string();
}

// What the walk of an image should list: the samples of each partition.
struct Expected {
    // Partition number as the walk reports it; the cases below use 0 for an image that is a single
    // file system with no partition table.
    unsigned partition;
    std::span<const test::PlacedSample> samples;
};

// The images made from the DOS disk hold what it holds.
std::vector<Expected> DosDisk(const TestImages& images) {
    // Partition 1 holds the XP samples and partition 2 the Wine samples; partition 3, with the
    // Win7 samples, is expected only when images.ntfs is non-empty.
    std::vector<Expected> expected{{1, test::kXpProfile}, {2, test::kWineProfile}};
    if (!images.ntfs.empty()) expected.push_back({3, test::kWin7Profile});
    return expected;
}

TEST(DiskImage, ListsTheIndexFilesOfEveryFormatAndFileSystem) {
    const TestImages& images = SharedTestImages();
    if (!images.missing.empty()) std::cout << "[ note ] not made: " << images.missing << "\n";
    // Without the FAT image nothing is tested; other images may be missing singly, and the loop
    // skips those.
    if (images.fat.empty()) GTEST_SKIP() << images.missing;
    // Each image is paired with its expected partitions; the container formats (E01, VHD, VMDK,
    // AFF, split) are all expected to hold what the DOS disk holds, so they share DosDisk's list.
    const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
        {images.fat, {{0, test::kXpProfile}}},
        {images.ntfs, {{0, test::kWin7Profile}}},
        {images.ext4, {{0, test::kWineProfile}}},
        {images.dos, DosDisk(images)},
        {images.gpt, {{2, test::kXpProfile}}},
        {images.e01, DosDisk(images)},
        {images.vhd, DosDisk(images)},
        {images.vmdk, DosDisk(images)},
        {images.aff, DosDisk(images)},
        {images.split, DosDisk(images)},
    };
    std::map<std::string, Digests> sampleDigests;
    for (const auto& [image, expected] : cases) {
        // Images the environment could not make have empty paths.
        if (image.empty()) continue;
        SCOPED_TRACE(image);
        const auto tree = Open(image);
        ASSERT_TRUE(tree);
        const Walked walked = Walk(*tree);
        EXPECT_EQ(walked.problems, std::vector<std::string>{});
        std::size_t count = 0;
        // count totals the expected samples, so that after the loop the walk can be held to list
        // exactly these files and no others.
        for (const Expected& e : expected) {
            for (const test::PlacedSample& sample : e.samples) {
                ++count;
                // A sample matches a walked file only when both the partition number and the path
                // agree.
                const auto it =
                    std::find_if(walked.files.begin(), walked.files.end(), [&](const Source& s) {
                        return s.partition.number == e.partition && s.path == sample.path;
                    });
                ASSERT_NE(it, walked.files.end()) << "p" << e.partition << " " << sample.path;
                EXPECT_EQ(it->deleted, sample.deleted) << sample.path;
                EXPECT_EQ(it->image, image);
                const std::string bytes = test::SampleBytes(sample.sample);
                EXPECT_EQ(it->size, bytes.size()) << sample.path;
                const auto source = tree->open(*it);
                ASSERT_TRUE(source.ok()) << sample.path;
                // The opened source is hashed whole and the digests are compared with those of the
                // sample's own bytes, so any byte read wrongly shows as a mismatch.
                const Result<Provenance> proven = HashWhole(**source);
                ASSERT_TRUE(proven.ok()) << sample.path;
                EXPECT_EQ(proven->digests, DigestsOf(bytes)) << sample.path;
            }
        }
        // Every sample was matched above, so equality here means the walk listed no file beyond
        // them.
        EXPECT_EQ(walked.files.size(), count);
    }
}

// One line of `fls -r -p`: "r/r * 70-128-2:\tpath".
struct FlsLine {
    bool deleted = false;
    std::uint64_t address = 0;
    std::string path;
};

// Runs fls recursively (-r) with full paths (-p) on the file system that starts startSector
// sectors into the image (-o), then parses each output line.
std::vector<FlsLine> Fls(const std::string& image, unsigned startSector) {
    const test::CliRun run =
        test::RunProgram("fls", {"-r", "-p", "-o", std::to_string(startSector), image});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<FlsLine> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        // For "r/r * 70-128-2:\tpath", tab is the tab before the path and colon is the last ':'
        // before that tab; lines without both are skipped.
        const auto tab = line.find('\t');
        const auto colon = line.rfind(':', tab);
        if (tab == std::string::npos || colon == std::string::npos) continue;
        FlsLine l;
        std::string head = line.substr(0, colon);
        // fls marks a deleted entry with " * " between its type and its address.
        l.deleted = head.find(" * ") != std::string::npos;
        // The last space-separated token of the head is the address field, e.g. "70-128-2"; stoull
        // reads its leading digits and stops at '-', giving 70.
        l.address = std::stoull(head.substr(head.find_last_of(" ") + 1));
        l.path = line.substr(tab + 1);
        lines.push_back(l);
    }
    return lines;
}

// Every file found is a name fls lists with the same address and state, and
// its content is what icat gives for that address.
TEST(DiskImage, AgreesWithFlsAndIcat) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto tree = Open(images.dos);
    ASSERT_TRUE(tree);
    const Walked walked = Walk(*tree);
    ASSERT_FALSE(walked.files.empty());
    std::map<unsigned, std::vector<FlsLine>> listings;
    for (const Source& file : walked.files) {
        SCOPED_TRACE(SourceName(file));
        // kDosStarts holds each DOS partition's start in 512-byte sectors, indexed from partition
        // 1, while the source's start is in bytes; for example, a start of 2048 sectors would be
        // byte 1048576.
        const unsigned start = test::kDosStarts[file.partition.number - 1];
        EXPECT_EQ(file.partition.start, start * 512ull);
        auto& listing = listings[file.partition.number];
        // fls runs once per partition, and its listing is kept in the map the first time that
        // partition is needed.
        if (listing.empty()) listing = Fls(images.dos, start);
        const bool listed = std::any_of(listing.begin(), listing.end(), [&](const FlsLine& l) {
            // A walked file counts as listed only if its path, address and deleted state all agree
            // with a single fls line.
            return l.path == file.path && l.address == file.address && l.deleted == file.deleted;
        });
        EXPECT_TRUE(listed);
        // icat prints the content found at that address in the same partition, so Content is
        // checked against the Sleuth Kit's own reader, deleted files included.
        const test::CliRun icat = test::RunProgram(
            "icat", {"-o", std::to_string(start), images.dos, std::to_string(*file.address)});
        EXPECT_EQ(icat.exitCode, 0) << icat.err;
        // EXPECT_TRUE over == keeps gtest from printing both whole contents when they differ.
        EXPECT_TRUE(Content(*tree, file) == icat.out);
    }
}

TEST(DiskImage, SourcesCarryTheirFileSystemAndTimes) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto tree = Open(images.dos);
    ASSERT_TRUE(tree);
    std::map<unsigned, const Source*> first;
    const Walked walked = Walk(*tree);
    // emplace leaves an existing key untouched, so each partition maps to the first file the walk
    // gave for it.
    for (const Source& s : walked.files) first.emplace(s.partition.number, &s);
    ASSERT_TRUE(first.count(1) && first.count(2));
    EXPECT_EQ(first[1]->partition.fileSystem, "fat12");
    EXPECT_EQ(first[2]->partition.fileSystem, "ext4");
    // FAT keeps local time; ext4 UTC and a change time.
    EXPECT_TRUE(HasTime(first[1]->times.modified));
    EXPECT_TRUE(first[1]->times.modified.local);
    EXPECT_FALSE(HasTime(first[1]->times.changed));
    EXPECT_TRUE(HasTime(first[2]->times.modified));
    EXPECT_FALSE(first[2]->times.modified.local);
    EXPECT_TRUE(HasTime(first[2]->times.changed));
    // Partition 3 exists only when the NTFS image was made; its file must carry a creation time.
    if (first.count(3)) {
        EXPECT_EQ(first[3]->partition.fileSystem, "ntfs");
        EXPECT_TRUE(HasTime(first[3]->times.created));
    }
}

TEST(DiskImage, LocatesWhatTheWalkLists) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto tree = Open(images.dos);
    ASSERT_TRUE(tree);
    const Walked walked = Walk(*tree);
    // Each walked file's name is parsed back into an evidence path and located, and locate must
    // return the same file, so naming and locating round-trip.
    for (const Source& file : walked.files) {
        const auto path = ParseEvidencePath(SourceName(file));
        ASSERT_TRUE(path) << SourceName(file);
        const auto located = tree->locate(*path);
        ASSERT_TRUE(located.file) << SourceName(file) << ": " << located.problem;
        EXPECT_EQ(SourceName(*located.file), SourceName(file));
    }
    // Entry 2 of the XP profile is used as a live file and entry 3 as a deleted one, as the cases
    // below expect.
    const std::string live = std::string(test::kXpProfile[2].path);
    const std::string gone = std::string(test::kXpProfile[3].path);
    const std::string ext = std::string(test::kWineProfile[0].path);
    std::string upper = live;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    // The Wine file's name is replaced with its upper-case form; on ext4 this path must not be
    // found, unlike the upper-case path on FAT.
    std::string extUpper = ext;
    extUpper.replace(extUpper.rfind('/') + 1, std::string::npos, "INDEX.DAT");
    struct Case {
        // Its third field is the address; it is empty when the file is to be located by path
        // alone.
        EvidencePath path;
        std::string found;    // the evidence path found, without the image
        std::string problem;  // else the start of the problem
    };
    // The deleted file without an address is refused with a hint that a deleted one is there; with
    // address 1, which holds no such file, it is refused too; partition 0 is refused on an image
    // that has a partition table.
    const Case cases[] = {
        {{images.dos, 1, {}, upper}, "#p1/" + live, ""},  // FAT ignores case
        {{images.dos, 2, {}, extUpper}, "", "no such file in the file system"},
        {{images.dos, 1, {}, gone}, "", "no live file there; a deleted one is "},
        {{images.dos, 1, 1, gone}, "", "no such file at that address"},
        {{images.dos, 1, {}, "Documents and Settings/nobody/index.dat"},
         "",
         "no such file in the file system"},
        {{images.dos, 7, {}, live}, "", "the image has no partition 7"},
        {{images.dos, 0, {}, live}, "", "the image has a partition table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatEvidencePath(c.path));
        const auto located = tree->locate(c.path);
        // An empty found marks a case that must fail; only the start of the problem is checked,
        // since the text can go on past c.problem.
        if (c.found.empty()) {
            EXPECT_FALSE(located.file);
            EXPECT_TRUE(located.problem.starts_with(c.problem)) << located.problem;
        } else {
            ASSERT_TRUE(located.file) << located.problem;
            // SourceName begins with the image path, so found is compared with that path
            // prepended.
            EXPECT_EQ(SourceName(*located.file), images.dos + c.found);
        }
    }
}

// A folder's live files, its path found as locate() finds one; none for a
// folder that is not there.
TEST(DiskImage, ListsTheLiveFilesOfAFolder) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto tree = Open(images.dos);
    ASSERT_TRUE(tree);
    struct Case {
        unsigned partition;
        std::string folder;
        std::vector<std::string> files;  // their paths
        std::string problem;             // else the start of the problem
    };
    // The first folder is given in a different case and is resolved as locate does on FAT, while
    // the listed path keeps the case stored on disk; a folder whose one file is deleted and a
    // folder that is not there both give an empty list; only the missing partition is an error.
    const Case cases[] = {
        {1,
         "DOCUMENTS AND SETTINGS/alice/cookies",
         {"Documents and Settings/alice/Cookies/index.dat"},
         ""},
        {1, "Documents and Settings/alice/UserData", {}, ""},  // its one file deleted
        {1, "Documents and Settings/nobody", {}, ""},
        {7, "Documents and Settings", {}, "the image has no partition 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto listed = tree->listFiles({images.dos, c.partition, {}, c.folder});
        if (!c.problem.empty()) {
            ASSERT_FALSE(listed);
            EXPECT_TRUE(listed.error().description.starts_with(c.problem))
                << listed.error().description;
            continue;
        }
        ASSERT_TRUE(listed) << listed.error().description;
        std::vector<std::string> paths;
        for (const Source& file : *listed) paths.push_back(file.path);
        EXPECT_EQ(paths, c.files);
    }
}

// The cookie files of an index file inside an image are the image's, named
// by their evidence paths, as those of the same folders are their folder's.
TEST(DiskImage, FilesBesideAnIndexFileInAnImage) {
    const TestImages& images = SharedTestImages();
    if (images.profile.empty()) GTEST_SKIP() << images.missing;
    // The same profile is written to a temporary folder, so the image and a plain folder can be
    // read the same way and compared.
    test::TempDir dir;
    test::WriteIeProfile(dir.path());
    // The Cookies folder of the profile inside the image, named as an evidence path.
    const std::string inImage =
        images.profile + "#/" + std::string(test::kProfileInImage) + "/Cookies/";
    std::vector<std::vector<std::string>> got;
    // Rows are stored relative to base, so the image's rows and the folder's rows can be compared
    // directly.
    for (const std::string& base : {inImage, dir.file("Cookies/")}) {
        SCOPED_TRACE(base);
        FilesBesideOf beside(base + "index.dat");
        const std::string name = "john@old.example[1].txt";
        // shown joins the base with a file name, giving the name under which a cookie file is
        // reported.
        EXPECT_EQ(beside.shown({&name, 1}), base + name);
        const auto table = ReadCookieTable(beside.openIndex(), base + "index.dat", beside);
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < table->size(); ++i) {
            const CookieRow& row = table->at(i);
            // Each row's file must be named under base, whether base is an image path or a folder.
            EXPECT_TRUE(row.file.starts_with(base)) << row.file;
            rows.push_back(std::string(row.file.substr(base.size())) + " " +
                           row.cookie->name.value_or("(no name)"));
        }
        got.push_back(rows);
        // One cookie file the index names is absent from the profile, and the first note reports
        // it as missing under the same base.
        ASSERT_FALSE(table->notes.empty());
        EXPECT_TRUE(table->notes[0].starts_with(base + "john@ads.example[1].txt: missing"))
            << table->notes[0];
    }
    // The image and the folder must give the same rows, four of them.
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0].size(), 4u);
}

// A copy of `from` in `dir`, `size` bytes of it when given.
std::string CopyOf(const std::string& from, const test::TempDir& dir, const std::string& name,
                   std::optional<std::uint64_t> size = std::nullopt) {
    // fs::copy_file with default options fails when the target exists, so each copy needs its own
    // name in dir; resize_file then cuts the copy short or extends it.
    const std::string to = dir.file(name);
    fs::copy_file(from, to);
    if (size) fs::resize_file(to, *size);
    return to;
}

void Overwrite(const std::string& image, std::uint64_t at, std::string_view bytes) {
    // Opening for both input and output keeps the file from being truncated, as an fstream opened
    // for output alone would be, so only the bytes at `at` change.
    std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool AnyStartsWith(const std::vector<std::string>& texts, const std::string& start) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.starts_with(start); });
}

std::size_t CountIn(const Walked& walked, unsigned partition) {
    return static_cast<std::size_t>(
        std::count_if(walked.files.begin(), walked.files.end(),
                      [&](const Source& s) { return s.partition.number == partition; }));
}

TEST(DiskImage, MissingE01SegmentIsRefused) {
    const TestImages& images = SharedTestImages();
    if (images.e01.empty()) GTEST_SKIP() << images.missing;
    test::TempDir dir;
    // Drops the trailing "01" of the first segment's name, leaving the base to which segment
    // numbers are appended.
    const std::string base = images.e01.substr(0, images.e01.size() - 2);
    // Each pass leaves out one later segment, 02 or then 03, and the set must be refused as
    // incomplete either way.
    for (const char* last : {"02", "03"}) {
        SCOPED_TRACE(last);
        // The set folder is emptied each pass, so the segment copied in the previous pass does not
        // remain.
        fs::remove_all(dir.file("set"));
        fs::create_directories(dir.file("set"));
        for (const char* n : {"01", "02", "03"}) {
            if (std::string_view(n) != last) fs::copy_file(base + n, dir.file("set/dos.E") + n);
        }
        const ImageOpened opened = OpenDiskImage(dir.file("set/dos.E01"));
        EXPECT_EQ(opened.failure, ImageOpened::Failure::Unreadable);
        EXPECT_NE(opened.reason.find("incomplete"), std::string::npos) << opened.reason;
    }
}

// A damaged partition leaves the others as they were.
TEST(DiskImage, DamagedPartitionsAreSaidAndTheOthersRead) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    test::TempDir dir;

    // The ext4 partition's first 64 KiB overwritten with noise.
    const std::string noisy = CopyOf(images.dos, dir, "noisy.raw");
    // A fixed seed gives the same noise on each run; OR-ing with 1 keeps every byte nonzero, so
    // this case never matches the all-zero case below.
    std::mt19937 random(7);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random() | 1);
    Overwrite(noisy, test::kDosStarts[1] * 512ull, noise);
    auto tree = Open(noisy);
    ASSERT_TRUE(tree);
    Walked walked = Walk(*tree);
    // The damage is reported under image#p2 and partition 2 yields no files, while partitions 1
    // and 3 are still listed in full.
    EXPECT_TRUE(AnyStartsWith(walked.problems, noisy + "#p2: cannot open the file system"))
        << ::testing::PrintToString(walked.problems);
    EXPECT_EQ(CountIn(walked, 1), std::size(test::kXpProfile));
    EXPECT_EQ(CountIn(walked, 2), 0u);
    if (!images.ntfs.empty()) {
        EXPECT_EQ(CountIn(walked, 3), std::size(test::kWin7Profile));
    }

    // The same partition left empty is no file system at all: nothing to say.
    const std::string empty = CopyOf(images.dos, dir, "empty.raw");
    // Zeros instead of noise: no file system is recognized there, and that is not reported as a
    // problem.
    Overwrite(empty, test::kDosStarts[1] * 512ull, std::string(64 * 1024, '\0'));
    tree = Open(empty);
    ASSERT_TRUE(tree);
    walked = Walk(*tree);
    EXPECT_EQ(walked.problems, std::vector<std::string>{});
    EXPECT_EQ(CountIn(walked, 1), std::size(test::kXpProfile));

    // The image cut inside its last partition: the first two read whole, and
    // what lay past the cut is a read error, never made-up bytes.
    const std::string cut =
        CopyOf(images.dos, dir, "cut.raw", (test::kDosStarts[2] + 4096) * 512ull);
    tree = Open(cut);
    ASSERT_TRUE(tree);
    walked = Walk(*tree);
    EXPECT_EQ(CountIn(walked, 1), std::size(test::kXpProfile));
    EXPECT_EQ(CountIn(walked, 2), std::size(test::kWineProfile));
    if (!images.ntfs.empty()) {
        // Partition 3 may still open; the test needs only that the cut shows, either as a file
        // that cannot be opened or hashed or as a walk problem.
        std::size_t failed = 0;
        for (const Source& file : walked.files) {
            if (file.partition.number != 3) continue;
            const auto source = tree->open(file);
            if (!source || !HashWhole(**source)) ++failed;
        }
        EXPECT_TRUE(failed > 0 || !walked.problems.empty());
    }
}

// A partition table that points past the end of the image, or an image cut
// short: each partition that cannot be read is named with the reason, the
// others are read.
TEST(DiskImage, PartitionsPastTheEndAreNamedAndTheOthersRead) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    test::TempDir dir;
    // The third entry's start moved far past the end.
    const std::string far = CopyOf(images.dos, dir, "far.raw");
    // The MBR partition table begins at byte 446 with 16-byte entries, and each entry's starting
    // sector lies at offset 8, so this rewrites the third entry's start.
    Overwrite(far, 446 + 2 * 16 + 8, std::string("\x00\x00\x00\x70", 4));
    // Cut where the second partition begins.
    const std::string cut = CopyOf(images.dos, dir, "cut.raw", test::kDosStarts[1] * 512ull);
    struct Case {
        std::string image;
        std::vector<std::string> problems;  // each one's start
        std::size_t readable;               // partitions read
    };
    // readable counts the partitions expected to list files; partition 1 is checked in every case,
    // and partition 2 only when readable exceeds 1.
    const Case cases[] = {
        {far,
         {far + "#p3: the partition starts at byte 962072674304, past the end of the image at "
                "byte 23068672"},
         2},
        {cut,
         {cut + "#p2: the partition starts at byte 9437184, past the end of the image at byte "
                "9437184",
          cut + "#p3: the partition starts at byte 13631488, past the end of the image at byte "
                "9437184"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const auto tree = Open(c.image);
        ASSERT_TRUE(tree);
        const Walked walked = Walk(*tree);
        // Problems are compared in order, each by its start.
        ASSERT_EQ(walked.problems.size(), c.problems.size())
            << ::testing::PrintToString(walked.problems);
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_TRUE(walked.problems[i].starts_with(c.problems[i])) << walked.problems[i];
        }
        EXPECT_EQ(CountIn(walked, 1), std::size(test::kXpProfile));
        if (c.readable > 1) {
            EXPECT_EQ(CountIn(walked, 2), std::size(test::kWineProfile));
        }
    }
}

TEST(DiskImage, FolderLoopIsSaidOnce) {
    const TestImages& images = SharedTestImages();
    if (images.fat.empty()) GTEST_SKIP() << images.missing;
    test::TempDir dir;
    // The "." entry of the Documents and Settings folder renamed LOOP: a
    // subfolder that is the folder itself.
    const std::string looped = CopyOf(images.fat, dir, "loop.img");
    std::string bytes = test::ReadWholeFile(looped);
    // A FAT directory entry is 32 bytes: an 11-byte name padded with spaces, then the attribute
    // byte, here the directory bit 0x10.
    const std::string dot = ".          \x10";
    std::size_t at = bytes.find(dot);
    // Looks for a "." entry followed 32 bytes later by a ".." entry, the way a folder's first two
    // entries lie; other matches are skipped.
    while (at != std::string::npos && bytes.compare(at + 32, 12, "..         \x10") != 0) {
        at = bytes.find(dot, at + 1);
    }
    ASSERT_NE(at, std::string::npos);
    // Writes the 11-byte name LOOP over ".", leaving the entry pointing at the folder itself, so
    // walking into LOOP leads back into the same folder.
    Overwrite(looped, at, "LOOP       ");
    const auto tree = Open(looped);
    ASSERT_TRUE(tree);
    const Walked walked = Walk(*tree);
    // The loop must be reported exactly once, and the walk must go on, so at least the XP samples
    // are still found.
    ASSERT_EQ(walked.problems.size(), 1u) << ::testing::PrintToString(walked.problems);
    EXPECT_NE(walked.problems[0].find(": a folder loop: this folder leads back to "),
              std::string::npos)
        << walked.problems[0];
    EXPECT_GE(walked.files.size(), std::size(test::kXpProfile));
}

TEST(DiskImage, WhatIsNoImage) {
    test::TempDir dir;
    // A 100000-byte text file holds no partition table or file system, and a FIFO is no regular
    // file; both must be NotAnImage, while a directory and a missing path are Unreadable with the
    // system's error text.
    dir.write("notes.txt", std::string(100000, 'n'));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        ImageOpened::Failure failure;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("notes.txt"), ImageOpened::Failure::NotAnImage,
         "no partition table or file system found"},
        {dir.file("fifo"), ImageOpened::Failure::NotAnImage, "not a regular file or block device"},
        {dir.path(), ImageOpened::Failure::Unreadable, "Is a directory"},
        {dir.file("missing"), ImageOpened::Failure::Unreadable, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const ImageOpened opened = OpenDiskImage(c.path);
        EXPECT_EQ(opened.failure, c.failure) << c.path;
        EXPECT_EQ(opened.reason, c.reason) << c.path;
    }
}

// A 2 TB disk that holds a small partition: only what the file systems
// point to is read.
TEST(DiskImage, SparseTwoTerabyteDisk) {
    const TestImages& images = SharedTestImages();
    if (images.fat.empty()) GTEST_SKIP() << images.missing;
    test::TempDir dir;
    const std::string disk = dir.file("big.raw");
    // An empty file is extended to 2 << 40 bytes, that is 2 TiB, without writing data, so it stays
    // sparse where the file system allows holes.
    std::ofstream(disk).close();
    fs::resize_file(disk, std::uint64_t{2} << 40);
    // sfdisk writes a GPT whose first partition spans 16384 sectors from sector 2048, followed by
    // a second partition of the same size; "$0" is the disk path passed to sh -c.
    const test::CliRun table = test::RunProgram(
        "sh",
        {"-c", "printf 'label: gpt\\nstart=2048, size=16384\\nsize=16384\\n' | sfdisk -q \"$0\"",
         disk});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    std::ifstream in(images.fat, std::ios::binary);
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    // The FAT image is written into partition 1 at sector 2048; the second partition stays empty.
    out.seekp(2048 * 512);
    out << in.rdbuf();
    out.close();
    const auto tree = Open(disk);
    ASSERT_TRUE(tree);
    const Walked walked = Walk(*tree);
    EXPECT_EQ(walked.problems, std::vector<std::string>{});
    // Only partition 1 holds files, and the walk must finish without problems despite the disk's
    // size.
    EXPECT_EQ(CountIn(walked, 1), std::size(test::kXpProfile));
}

// A disk as a block device: read as its image is. The device lies over a
// copy of the image, reached through a node in the test's folder.
TEST(DiskImage, ReadsABlockDevice) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    test::TempDir dir;
    // The loop device lies over a copy, so the shared image is never written through the device.
    const test::LoopDevice loop(CopyOf(images.dos, dir, "disk.raw"), dir.file("disk"));
    // Attaching can fail in the test environment; the test is then skipped with the reason
    // loop.why() gives.
    if (!loop.attached()) GTEST_SKIP() << loop.why();
    const auto tree = Open(loop.node());
    ASSERT_TRUE(tree);
    const Walked walked = Walk(*tree);
    EXPECT_EQ(walked.problems, std::vector<std::string>{});
    EXPECT_EQ(CountIn(walked, 1), std::size(test::kXpProfile));
    EXPECT_EQ(CountIn(walked, 2), std::size(test::kWineProfile));
}

TEST(DiskImage, StopSetBeforehandListsNothing) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto tree = Open(images.dos);
    ASSERT_TRUE(tree);
    // The sink counts found files and problems alike, so any report at all makes seen nonzero.
    class Count final : public EvidenceSink {
      public:
        void fileFound(const Source&) override { ++seen; }
        void problem(const EvidenceProblem&) override { ++seen; }
        int seen = 0;
    } count;
    // stop is already true when the search starts, so nothing at all may be reported.
    const std::atomic<bool> stop{true};
    SearchEvidenceTree(*tree, count, stop);
    EXPECT_EQ(count.seen, 0);
}

}  // namespace
}  // namespace tessaly
