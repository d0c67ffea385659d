// Reading many files in one go (ReadAllBelow, ReadAllInside, ReadAllListed):
// every record of every file once, each with its file, as the file read
// alone gives them; a file that is not an index file said so and the rest
// read; a file of a list that cannot be found named with the reason; and a
// sink that stops ends the reading after the file it is in.
#include "images/read_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/evidence/evidence_path.h"
#include "core/records/record_readers.h"
#include "images/disk_image.h"
#include "support/record_collector.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace tessaly {
namespace {

using test::CollectedRecord;
using test::CollectingSink;

// Keeps what reading many files gives.
class Kept final : public ReadAllSink {
  public:
    RecordSink& records() override { return records_; }
    void reading(const Source& source, const std::string& name) override {
        begun.push_back(name);
        deleted.push_back(source.deleted);
    }
    void sourceRead(const SourceRead& read, const RecordsOutcome& outcome,
                    const std::vector<std::string>&) override {
        reads.push_back(read);
        failures.push_back(outcome.failure);
    }
    void problem(const std::string& text) override { problems.push_back(text); }
    bool goOn() const override { return reads.size() < stopAfter; }

    std::vector<CollectedRecord>& got() { return records_.records; }
    std::vector<std::string> begun;
    std::vector<bool> deleted;
    std::vector<SourceRead> reads;
    std::vector<RecordsOutcome::Failure> failures;
    std::vector<std::string> problems;
    std::size_t stopAfter = SIZE_MAX;

  private:
    CollectingSink records_;
};

// What each file read alone gives, in the order read.
std::vector<CollectedRecord> ReadAlone(const std::vector<SourceRead>& reads,
                                       const std::function<std::string(const SourceRead&)>& bytes,
                                       const test::TempDir& dir) {
    std::vector<CollectedRecord> out;
    for (const SourceRead& read : reads) {
        dir.write("alone.dat", bytes(read));
        CollectingSink sink;
        ReadAnyRecordsFile(dir.file("alone.dat"), sink,
                           {.file = read.name, .sourceDeleted = read.deleted});
        out.insert(out.end(), sink.records.begin(), sink.records.end());
    }
    return out;
}

constexpr const char* kSamples[] = {"content-ie5-index.dat", "history-2013-index.dat",
                                    "history-ie5-index.dat", "mshist-daily-index.dat",
                                    "nfury-index.dat"};

TEST(ReadAll, FolderOfTheSamplesAndAFileThatIsNoIndexFile) {
    test::TempDir dir;
    for (const char* name : kSamples) {
        const std::string bytes = test::SampleBytes(name);
        if (bytes.empty()) GTEST_SKIP() << "the shared samples are missing";
        dir.write(std::string("ev/") + name + "/index.dat", bytes);
    }
    dir.write("ev/none/index.dat", std::string(600, 'x'));
    Kept kept;
    std::atomic<bool> stop{false};
    const ReadAllOutcome outcome = ReadAllBelow(dir.file("ev"), kept, {}, stop);
    EXPECT_FALSE(outcome.allRead);  // the file that is none
    ASSERT_EQ(kept.reads.size(), std::size(kSamples) + 1);
    EXPECT_EQ(kept.begun.size(), kept.reads.size());
    for (std::size_t i = 0; i < kept.reads.size(); ++i) {
        const bool none = kept.reads[i].name.ends_with("none/index.dat");
        EXPECT_EQ(kept.failures[i],
                  none ? RecordsOutcome::Failure::NotCacheFile : RecordsOutcome::Failure::None);
        EXPECT_EQ(kept.reads[i].outcome.starts_with("not an MSIE cache file"), none);
    }
    const auto alone = ReadAlone(
        kept.reads, [](const SourceRead& r) { return test::ReadWholeFile(r.name); }, dir);
    EXPECT_GT(alone.size(), 1000u);
    EXPECT_EQ(kept.got(), alone);

    // The same files as a list, with a file of an image that is not there
    // and one that names no file in an image that is: each named with why.
    const test::TestImages& images = test::SharedTestImages();
    std::vector<std::string> listed;
    for (const SourceRead& read : kept.reads) listed.push_back(read.name);
    listed.push_back(dir.file("gone.img") + "#/a/index.dat");
    if (!images.fat.empty()) listed.push_back(images.fat + "#/no/such/index.dat");
    Kept fromList;
    const ReadAllOutcome listOutcome = ReadAllListed(listed, fromList, {}, stop);
    EXPECT_FALSE(listOutcome.allRead);
    ASSERT_EQ(fromList.reads.size(), listed.size());
    EXPECT_EQ(fromList.got(), alone);
    for (std::size_t i = kept.reads.size(); i < listed.size(); ++i) {
        EXPECT_EQ(fromList.reads[i].name, listed[i]);
        EXPECT_EQ(fromList.failures[i], RecordsOutcome::Failure::Unreadable);
        EXPECT_FALSE(fromList.reads[i].outcome.empty());
    }
}

TEST(ReadAll, ImageInWalkOrderAndAsAList) {
    const test::TestImages& images = test::SharedTestImages();
    if (images.fat.empty()) GTEST_SKIP() << images.missing;
    ImageOpened opened = OpenDiskImage(images.fat);
    ASSERT_TRUE(opened.tree);
    Kept kept;
    std::atomic<bool> stop{false};
    EXPECT_TRUE(ReadAllInside(*opened.tree, kept, {}, stop).allRead);
    ASSERT_EQ(kept.reads.size(), std::size(test::kXpProfile));
    // Each file as the sample placed there, the deleted one marked so.
    auto sampleOf = [](const SourceRead& read) {
        for (const test::PlacedSample& placed : test::kXpProfile) {
            if (read.deleted ? placed.deleted : read.name.ends_with(placed.path))
                return test::SampleBytes(placed.sample);
        }
        return std::string();
    };
    test::TempDir dir;
    const auto alone = ReadAlone(kept.reads, sampleOf, dir);
    EXPECT_EQ(kept.got(), alone);
    EXPECT_EQ(std::count(kept.deleted.begin(), kept.deleted.end(), true), 1);

    std::vector<std::string> listed;
    for (const SourceRead& read : kept.reads) listed.push_back(read.name);
    Kept fromList;
    EXPECT_TRUE(ReadAllListed(listed, fromList, {}, stop).allRead);
    EXPECT_EQ(fromList.got(), alone);
    EXPECT_EQ(fromList.deleted, kept.deleted);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        ASSERT_TRUE(fromList.reads[i].provenance);
        EXPECT_EQ(fromList.reads[i].provenance->digests.sha256,
                  kept.reads[i].provenance->digests.sha256);
    }
}

TEST(ReadAll, SinkThatStopsEndsAfterItsFile) {
    test::TempDir dir;
    const std::string bytes = test::SampleBytes("history-ie5-index.dat");
    if (bytes.empty()) GTEST_SKIP() << "the shared samples are missing";
    std::vector<std::string> listed;
    for (int i = 0; i < 4; ++i) {
        // Built by appending: GCC 12 at -O3 takes "literal" + std::string for
        // an overlapping copy (-Wrestrict).
        std::string name(1, 'u');
        name += std::to_string(i);
        name += "/index.dat";
        dir.write(name, bytes);
        listed.push_back(dir.file(name));
    }
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "list");
        Kept kept;
        kept.stopAfter = 2;
        std::atomic<bool> stop{false};
        if (folder) {
            ReadAllBelow(dir.path(), kept, {}, stop);
        } else {
            ReadAllListed(listed, kept, {}, stop);
        }
        EXPECT_EQ(kept.reads.size(), 2u);
        EXPECT_TRUE(stop.load());
    }
    // Raised beforehand: nothing is read.
    Kept none;
    std::atomic<bool> stop{true};
    ReadAllListed(listed, none, {}, stop);
    EXPECT_TRUE(none.reads.empty());
}

}  // namespace
}  // namespace tessaly
