// An image as bytes, for carving: its unallocated space against the Sleuth
// Kit's own blkls, the stretches a file's content lies in against the
// file's content, and what the place of a byte says.
#include "core/evidence/image_space.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>

#include "images_support.h"
#include "support/carve_image.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace tessaly {
namespace {

using test::Open;
using test::SharedTestImages;
using test::TestImages;

struct Unallocated {
    std::vector<ByteRange> ranges;
    std::vector<std::string> problems;
};

Unallocated UnallocatedOf(ImageSpace& space) {
    class Keep final : public RangeSink {
      public:
        bool range(const ByteRange& r) override {
            ranges.push_back(r);
            return true;
        }
        std::vector<ByteRange> ranges;
    } keep;
    std::vector<EvidenceProblem> problems;
    const std::atomic<bool> go{false};
    space.unallocated(keep, problems, go);
    Unallocated u;
    u.ranges = std::move(keep.ranges);
    for (const EvidenceProblem& p : problems) u.problems.push_back(p.text());
    return u;
}

// The blocks blkls lists as unallocated in the file system at `sector`.
std::set<std::uint64_t> BlklsFree(const std::string& image, unsigned sector) {
    const auto run = test::RunProgram("blkls", {"-l", "-o", std::to_string(sector), image});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::set<std::uint64_t> blocks;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with("|f") && std::isdigit(static_cast<unsigned char>(line[0]))) {
            blocks.insert(std::stoull(line));
        }
    }
    return blocks;
}

// Every sector of the image lies in the unallocated stretches exactly when
// its place is not in use; the blocks of each file system found there are
// those blkls lists as unallocated. The stretches come in order, apart.
TEST(ImageSpace, UnallocatedSpaceIsWhatTheSleuthKitLeavesFree) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    struct Case {
        std::string image;
        std::map<unsigned, unsigned> starts;  // each file system's partition and first sector
    };
    const auto [p1, p2, p3] = test::kDosStarts;
    std::vector<Case> cases{{images.fat, {{0, 0}}},
                            {images.ext4, {{0, 0}}},
                            {images.dos, {{1, p1}, {2, p2}}},
                            {images.gpt, {{2, test::kGptStarts[1]}}}};
    if (!images.ntfs.empty()) {
        cases.push_back({images.ntfs, {{0, 0}}});
        cases[2].starts[3] = p3;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const auto tree = Open(c.image);
        ASSERT_TRUE(tree);
        ImageSpace* space = tree->space();
        ASSERT_NE(space, nullptr);
        const Unallocated u = UnallocatedOf(*space);
        EXPECT_TRUE(u.problems.empty()) << u.problems[0];
        for (std::size_t i = 1; i < u.ranges.size(); ++i) {
            EXPECT_LT(u.ranges[i - 1].end, u.ranges[i].start);
        }
        const std::uint64_t size = (*space->openImage())->size();
        std::map<unsigned, std::set<std::uint64_t>> ours;  // by partition
        std::size_t r = 0;
        for (std::uint64_t sector = 0; sector < size; sector += 512) {
            while (r < u.ranges.size() && u.ranges[r].end <= sector) ++r;
            const bool free = r < u.ranges.size() && u.ranges[r].start <= sector;
            const ImagePlace place = space->placeOf(sector);
            ASSERT_EQ(free, place.allocated != true) << "sector " << sector / 512;
            if (free && place.block) ours[*place.partition].insert(*place.block);
        }
        for (const auto& [partition, start] : c.starts) {
            SCOPED_TRACE("partition " + std::to_string(partition));
            EXPECT_EQ(ours[partition], BlklsFree(c.image, start));
        }
    }
}

// The E01 of the DOS disk has the same unallocated space as the raw disk.
TEST(ImageSpace, ContainersGiveTheSameSpace) {
    const TestImages& images = SharedTestImages();
    if (images.e01.empty()) GTEST_SKIP() << images.missing;
    const auto raw = Open(images.dos);
    const auto e01 = Open(images.e01);
    ASSERT_TRUE(raw && e01);
    EXPECT_EQ(UnallocatedOf(*e01->space()).ranges, UnallocatedOf(*raw->space()).ranges);
}

// Reads the bytes [start, end) of the image.
std::string ImageBytes(ImageSpace& space, const ByteRange& range) {
    const auto image = space.openImage();
    EXPECT_TRUE(image.ok());
    std::string bytes(static_cast<std::size_t>(range.end - range.start), '\0');
    const auto got = (*image)->readAt(
        range.start, {reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(got.ok());
    return bytes;
}

// `bytes` without its 512-byte pieces that are all zeros: what a sparse
// file keeps no block for.
std::string WithoutZeroSectors(std::string_view bytes) {
    std::string kept;
    for (std::size_t at = 0; at < bytes.size(); at += 512) {
        const std::string_view piece = bytes.substr(at, 512);
        if (piece.find_first_not_of('\0') != std::string_view::npos) kept += piece;
    }
    return kept;
}

// The stretches a file's content lies in hold its bytes, in order, for the
// index files a search finds on FAT, ext4 and NTFS, deleted ones included
// (ext4 keeps no block for a piece of zeros).
TEST(ImageSpace, ExtentsHoldTheFilesContent) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto tree = Open(images.dos);
    ASSERT_TRUE(tree);
    const test::Walked found = test::Walk(*tree);
    ASSERT_GE(found.files.size(), 5u);
    for (const Source& file : found.files) {
        SCOPED_TRACE(SourceName(file));
        std::string content;
        for (const ByteRange& extent : tree->space()->extentsOf(file)) {
            content += ImageBytes(*tree->space(), extent);
        }
        const auto source = tree->open(file);
        ASSERT_TRUE(source.ok());
        std::string expected(static_cast<std::size_t>((*source)->size()), '\0');
        ASSERT_TRUE((*source)->readAt(
            0, {reinterpret_cast<unsigned char*>(expected.data()), expected.size()}));
        const std::string packed = WithoutZeroSectors(expected);
        ASSERT_FALSE(packed.empty());
        EXPECT_TRUE(WithoutZeroSectors(content).substr(0, packed.size()) == packed);
    }
}

// A byte's place: its block of the file system, whether that is in use,
// and the live file that has it.
TEST(ImageSpace, PlaceSaysBlockAllocationAndFile) {
    test::TempDir dir;
    const test::CarveImage image = test::MakeCarveImage(dir.path());
    if (image.path.empty()) GTEST_SKIP() << image.missing;
    const auto tree = Open(image.path);
    ASSERT_TRUE(tree);
    ImageSpace& space = *tree->space();
    struct Case {
        std::string_view what;
        std::uint64_t offset;
        bool allocated;
        std::string file;
    };
    const Case cases[] = {
        {"the page file", image.pageFileAt + 700, true, "pagefile.sys"},
        {"the live index file", image.liveIndexAt, true, "Cookies/index.dat"},
        {"the deleted index file", image.lostIndexAt + 128, false, ""},
        {"the boot sector", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImagePlace place = space.placeOf(c.offset);
        EXPECT_EQ(place.partition, 0u);
        EXPECT_EQ(place.block, c.offset / 512);
        EXPECT_EQ(place.allocated, c.allocated);
        EXPECT_EQ(place.file, c.file);
    }
}

}  // namespace
}  // namespace tessaly
