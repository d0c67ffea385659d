// The evidence path, the name rules of a search inside an image, and digests
// made on the reader's own reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/evidence/evidence_path.h"
#include "core/evidence/name_rules.h"
#include "core/evidence/provenance.h"
#include "support/failing_source.h"
#include "support/index_dat_writer.h"
#include "support/record_collector.h"

namespace tessaly {
namespace {

TEST(EvidencePath, ReadsWhatItWrites) {
    struct Case {
        std::string text;
        EvidencePath path;
    };
    const Case cases[] = {
        {"disk.E01#p1/Documents and Settings/alice/index.dat",
         {"disk.E01", 1, std::nullopt, "Documents and Settings/alice/index.dat"}},
        {"usb.raw#/index.dat", {"usb.raw", 0, std::nullopt, "index.dat"}},
        {"disk.E01#p12@70/index.dat", {"disk.E01", 12, 70, "index.dat"}},
        {"usb.raw#@0/_NDEX.DAT", {"usb.raw", 0, 0, "_NDEX.DAT"}},
        // A '#' that does not begin the form is part of the image or the path.
        {"/cases/#3/disk#1.raw#p2/C#/#p1/x", {"/cases/#3/disk#1.raw", 2, std::nullopt, "C#/#p1/x"}},
        {"a#px/b#/c", {"a#px/b", 0, std::nullopt, "c"}},
        {"d#p4294967295@18446744073709551615/f", {"d", 4294967295u, 18446744073709551615ull, "f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseEvidencePath(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.path);
        EXPECT_EQ(FormatEvidencePath(c.path), c.text);
    }
}

TEST(EvidencePath, RefusesWhatNamesNoFileInAnImage) {
    for (const std::string text : {
             "disk.E01",                // no '#'
             "#p1/index.dat",           // no image
             "disk.E01#p1/",            // no path
             "disk.E01#p0/index.dat",   // partitions count from 1
             "disk.E01#p01/index.dat",  // not as written
             "disk.E01#p4294967296/f",  // too large
             "disk.E01#@18446744073709551616/f",
             "disk.E01#p1//index.dat",  // an empty name
             "disk.E01#p1/a//b",
             "disk.E01#p1/folder/",  // a folder
             "disk.E01#p1@/f",       // no address
             "disk.E01#p1x/f",       // no form at all
         }) {
        EXPECT_FALSE(ParseEvidencePath(text).has_value()) << text;
    }
}

TEST(EvidencePath, SourceNameCarriesTheAddressOfADeletedFile) {
    Source live;
    live.kind = Source::Kind::ImageFile;
    live.image = "disk.E01";
    live.path = "index.dat";
    live.partition.number = 1;
    live.address = 69;
    Source gone = live;
    gone.deleted = true;
    gone.address = 70;
    EXPECT_EQ(SourceName(live), "disk.E01#p1/index.dat");
    EXPECT_EQ(SourceName(gone), "disk.E01#p1@70/index.dat");
    // A second live file of one path (a damaged folder) is named by its address.
    Source twice = live;
    twice.sharesPath = true;
    EXPECT_EQ(SourceName(twice), "disk.E01#p1@69/index.dat");
    Source file;
    file.path = "/mnt/c/index.dat";
    EXPECT_EQ(SourceName(file), "/mnt/c/index.dat");
}

TEST(NameRules, CaseIgnoredInImagesAndDeletedNamesCheckedByContent) {
    struct Case {
        std::string name;
        bool deleted;
        NameVerdict verdict;
    };
    const Case cases[] = {
        {"index.dat", false, NameVerdict::Yes},
        {"INDEX.DAT", false, NameVerdict::Yes},
        {"Index.Dat", true, NameVerdict::Yes},
        {"oldindex.dat", false, NameVerdict::Yes},
        {"index.dat.bak", false, NameVerdict::No},
        {"_NDEX.DAT", false, NameVerdict::No},
        {"_NDEX.DAT", true, NameVerdict::IfContent},
        {"xndex.dat", true, NameVerdict::IfContent},
        {"ndex.dat", true, NameVerdict::IfContent},
        {"_NDEX.DA_", true, NameVerdict::No},
        {"desktop.ini", true, NameVerdict::No},
        // WebCache databases by the folder search's rule, deleted ones by
        // their long name alone.
        {"WebCacheV01.dat", false, NameVerdict::Yes},
        {"WEBCACHEV24.DAT", true, NameVerdict::Yes},
        {"WebCacheV01.jfm", false, NameVerdict::No},
        {"_EBCAC~1.DAT", true, NameVerdict::No},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeImageName(c.name, c.deleted), c.verdict) << c.name << " " << c.deleted;
    }
    EXPECT_TRUE(ContentQualifies("_NDEX.DAT", "Client UrlCache MMF Ver 5.2\0..."));
    EXPECT_TRUE(ContentQualifies("_NDEX.DAT", "Client UrlCache MMF Ver 4.7"));
    EXPECT_FALSE(ContentQualifies("_NDEX.DAT", "Client UrlCache MMF"));
    EXPECT_FALSE(ContentQualifies("_NDEX.DAT", std::string(64, '\0')));
    EXPECT_FALSE(ContentQualifies("_NDEX.TXT", "Client UrlCache MMF Ver 5.2"));
    // What a file is by its content alone, whatever its name.
    const NameRule* ese = RuleForContent(std::string_view("\0\0\0\0\xEF\xCD\xAB\x89", 8));
    ASSERT_NE(ese, nullptr);
    EXPECT_EQ(ese->kind, "WebCache database");
    EXPECT_EQ(RuleForContent("Client UrlCache MMF Ver 5.2")->kind, "index file");
    EXPECT_EQ(RuleForContent("\xEF\xCD\xAB\x89"), nullptr);
}

Digests DigestsOf(std::string_view bytes) {
    ContentDigest digest;
    digest.update({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    return digest.finish();
}

// Whatever order the reads come in, every byte is hashed once, in order.
TEST(HashingSource, HashesTheWholeSourceWhateverTheReads) {
    std::string data(300000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    const Digests whole = DigestsOf(data);
    struct Read {
        std::uint64_t offset, length;
    };
    const std::vector<std::vector<Read>> patterns = {
        {},                                         // finish() reads it all
        {{0, 300000}},                              // one read
        {{0, 100}, {50, 100}, {120, 1000}},         // overlapping, forward
        {{200000, 50000}, {0, 16384}, {16384, 4}},  // ahead first, then from the start
        {{0, 10}, {0, 10}, {299990, 100}},          // again, and past the end
        {{5, 10}},                                  // never from the start
    };
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        SCOPED_TRACE(p);
        BufferSource buffer(data);
        HashingSource hashing(buffer);
        std::vector<unsigned char> into;
        for (const Read& r : patterns[p]) {
            into.resize(r.length);
            ASSERT_TRUE(hashing.readAt(r.offset, into).ok());
        }
        const Result<Provenance> proven = hashing.finish();
        ASSERT_TRUE(proven.ok());
        EXPECT_EQ(proven->size, data.size());
        EXPECT_EQ(proven->digests, whole);
    }
}

TEST(HashingSource, ReadErrorIsNoDigest) {
    const std::string data(100000, 'x');
    test::FailingSource failing(data, 70000, EIO);
    const Result<Provenance> proven = HashWhole(failing);
    ASSERT_FALSE(proven.ok());
    EXPECT_EQ(proven.error().number, EIO);
}

TEST(HashingSource, RecordsAndDigestsFromOneRead) {
    const std::string file = test::BuildIndexDat(test::GenerateIndexDatEntries(200, 5));
    // Reads are counted: the digest must come from the reader's own reads.
    class CountingSource final : public ByteSource {
      public:
        explicit CountingSource(std::string_view data) : inner_(data) {}
        Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override {
            bytes += into.size();
            return inner_.readAt(offset, into);
        }
        std::uint64_t size() const override { return inner_.size(); }
        std::uint64_t bytes = 0;

      private:
        BufferSource inner_;
    };
    const std::span<const RecordReader> readers(&kIndexFileReader, 1);
    CountingSource plain(file);
    test::CollectingSink plainSink;
    ReadRecordsWith(readers, plain, plainSink, {});

    CountingSource counted(file);
    test::CollectingSink sink;
    const ProvenRecords read = ReadRecordsWithProvenance(readers, counted, sink, {});
    ASSERT_TRUE(read.outcome.ok());
    ASSERT_TRUE(read.provenance.has_value());
    EXPECT_EQ(read.provenance->digests, DigestsOf(file));
    EXPECT_EQ(read.provenance->size, file.size());
    EXPECT_EQ(sink.records, plainSink.records);
    EXPECT_EQ(counted.bytes, plain.bytes);

    // Not an index file: still hashed whole; a failed read: no provenance.
    const std::string other(5000, 'G');
    BufferSource notIndex(other);
    const ProvenRecords odd = ReadRecordsWithProvenance(readers, notIndex, sink, {});
    EXPECT_EQ(odd.outcome.failure, RecordsOutcome::Failure::NotCacheFile);
    ASSERT_TRUE(odd.provenance.has_value());
    EXPECT_EQ(odd.provenance->digests, DigestsOf(other));
    test::FailingSource failing(file, file.size() - 1000, EIO);
    const ProvenRecords failed = ReadRecordsWithProvenance(readers, failing, sink, {});
    EXPECT_FALSE(failed.outcome.ok());
    EXPECT_FALSE(failed.provenance.has_value());
}

}  // namespace
}  // namespace tessaly
