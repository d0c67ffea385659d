// tessaly-cli on disk images: find lists evidence paths, every command takes
// them back, tables carry partitions, addresses, times and digests made on
// the one read, records say when their file is deleted, and nothing is ever
// written over the image or one of its segments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/digest.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/test_images.h"
#include "support/webcache_samples.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::SharedTestImages;
using test::TabFields;
using test::TempDir;
using test::TestImages;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

Digests DigestsOf(const std::string& bytes) {
    ContentDigest digest;
    digest.update({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    return digest.finish();
}

Digests DigestsOfSample(std::string_view name) { return DigestsOf(test::SampleBytes(name)); }

// Where the records' TSV says whether their file is deleted.
constexpr std::size_t kSourceDeletedField = 21;

// The samples of the DOS disk by their path in the image, with partition.
std::map<std::string, const test::PlacedSample*> DosSamples(const TestImages& images) {
    std::map<std::string, const test::PlacedSample*> samples;
    for (const auto& s : test::kXpProfile) samples["#p1/" + std::string(s.path)] = &s;
    for (const auto& s : test::kWineProfile) samples["#p2/" + std::string(s.path)] = &s;
    if (!images.ntfs.empty()) {
        for (const auto& s : test::kWin7Profile) samples["#p3/" + std::string(s.path)] = &s;
    }
    return samples;
}

// "IMAGE#p1@70/PATH" without the image and the address: "#p1/PATH".
std::string WithoutImageAndAddress(const std::string& evidence, const std::string& image) {
    std::string rest = evidence.substr(image.size());
    const auto at = rest.find('@');
    const auto slash = rest.find('/');
    if (at != std::string::npos && at < slash) rest.erase(at, slash - at);
    return rest;
}

// Plain find keeps its one line a file; --format gives the table whose
// digests are those of the samples the image was made from.
TEST(CliImages, FindListsEvidencePathsAndTheirTable) {
    const TestImages& images = SharedTestImages();
    if (images.e01.empty()) GTEST_SKIP() << images.missing;
    const auto samples = DosSamples(images);
    const auto plain = RunCli({"find", images.e01});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const auto lines = Lines(plain.out);
    ASSERT_EQ(lines.size(), samples.size()) << plain.out;
    for (const std::string& line : lines) {
        const auto fields = TabFields(line);
        ASSERT_EQ(fields.size(), 2u) << line;
        ASSERT_TRUE(fields[0].starts_with(images.e01 + "#p")) << line;
        EXPECT_EQ(samples.count(WithoutImageAndAddress(fields[0], images.e01)), 1u) << line;
    }

    const auto table = RunCli({"find", images.e01, "--format", "tsv"});
    EXPECT_EQ(table.exitCode, 0) << table.err;
    const auto rows = Lines(table.out);
    ASSERT_EQ(rows.size(), samples.size() + 1);
    EXPECT_EQ(rows[0],
              "evidence_path\tpartition\tpartition_start\tfile_system\tpath\taddress\tsize\t"
              "deleted\tcreated\tmodified\taccessed\tchanged\tmd5\tsha256");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto f = TabFields(rows[i]);
        ASSERT_EQ(f.size(), 14u) << rows[i];
        SCOPED_TRACE(f[0]);
        EXPECT_EQ(f[0], TabFields(lines[i - 1])[0]);
        const test::PlacedSample& sample = *samples.at(WithoutImageAndAddress(f[0], images.e01));
        const unsigned partition = static_cast<unsigned>(std::stoul(f[1]));
        EXPECT_EQ(f[2], std::to_string(test::kDosStarts[partition - 1] * 512ull));
        EXPECT_EQ(f[3], partition == 1 ? "fat12" : partition == 2 ? "ext4" : "ntfs");
        EXPECT_EQ(f[4], sample.path);
        EXPECT_FALSE(f[5].empty());
        EXPECT_EQ(f[7], sample.deleted ? "yes" : "no");
        // A deleted file's evidence path carries its address.
        EXPECT_EQ(f[0].find("@" + f[5] + "/") != std::string::npos, sample.deleted);
        EXPECT_FALSE(f[9].empty());  // modified
        const Digests digests = DigestsOfSample(sample.sample);
        EXPECT_EQ(f[12], digests.md5);
        EXPECT_EQ(f[13], digests.sha256);
    }
}

// Every evidence path find prints is taken back by records and extract, also
// after a trip through the shell's quoting; a deleted file's records say so.
TEST(CliImages, EveryCommandTakesTheEvidencePathsFindPrints) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty()) GTEST_SKIP() << images.missing;
    const auto samples = DosSamples(images);
    const auto found = RunCli({"find", images.dos, "--null"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    std::size_t count = 0;
    for (std::size_t at = 0; at < found.out.size();) {
        const std::size_t end = found.out.find('\0', at);
        const std::string evidence = found.out.substr(at, found.out.rfind('\t', end) - at);
        at = end + 1;
        ++count;
        SCOPED_TRACE(evidence);
        const test::PlacedSample& sample =
            *samples.at(WithoutImageAndAddress(evidence, images.dos));
        const std::string samplePath =
            std::string(TESSALY_SHARED_FIXTURES) + "/" + std::string(sample.sample);

        const auto records = RunCli({"records", evidence});
        EXPECT_EQ(records.exitCode, 0) << records.err;
        const auto rows = Lines(records.out);
        const auto expected = Lines(RunCli({"records", samplePath}).out);
        ASSERT_EQ(rows.size(), expected.size());
        const auto names = TabFields(rows[0]);
        const auto deleted =
            std::find(names.begin(), names.end(), "source_deleted") - names.begin();
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto f = TabFields(rows[i]);
            EXPECT_EQ(f.front(), evidence);
            EXPECT_EQ(f.at(deleted), sample.deleted ? "yes" : "no");
        }

        // Single quotes, as a user pastes a path into a shell.
        std::string quoted = "'";
        for (const char c : evidence)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        const auto shell = test::RunProgram(
            "sh", {"-c", std::string(TESSALY_CLI_PATH) + " extract --count " + quoted});
        EXPECT_EQ(shell.exitCode, 0) << shell.err;
        EXPECT_EQ(shell.out, RunCli({"extract", "--count", samplePath}).out);
    }
    EXPECT_EQ(count, samples.size());
}

TEST(CliImages, RecordsOfAWholeImageWithItsSourcesManifest) {
    const TestImages& images = SharedTestImages();
    if (images.vhd.empty()) GTEST_SKIP() << images.missing;
    const auto samples = DosSamples(images);
    TempDir dir;
    const auto run = RunCli({"records", images.vhd, "--format", "jsonl", "-o", dir.file("r.jsonl"),
                             "--sources", dir.file("sources.tsv")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto manifest = Lines(dir.read("sources.tsv"));
    ASSERT_EQ(manifest.size(), samples.size() + 1);
    EXPECT_EQ(manifest[0], "evidence_path\tsize\tmd5\tsha256\tdeleted\trecords\toutcome");
    const std::string rows = dir.read("r.jsonl");
    for (std::size_t i = 1; i < manifest.size(); ++i) {
        const auto f = TabFields(manifest[i]);
        ASSERT_EQ(f.size(), 7u);
        SCOPED_TRACE(f[0]);
        const test::PlacedSample& sample = *samples.at(WithoutImageAndAddress(f[0], images.vhd));
        const Digests digests = DigestsOfSample(sample.sample);
        EXPECT_EQ(f[2], digests.md5);
        EXPECT_EQ(f[3], digests.sha256);
        EXPECT_EQ(f[4], sample.deleted ? "yes" : "no");
        EXPECT_EQ(f[6], "ok");
        // As many rows as the manifest says, each saying whether its file is deleted.
        std::size_t mine = 0;
        for (const std::string& row : Lines(rows)) {
            if (!row.starts_with("{\"file\":\"" + f[0] + "\",")) continue;
            ++mine;
            EXPECT_NE(row.find(std::string("\"source_deleted\":\"") +
                               (sample.deleted ? "yes" : "no") + "\","),
                      std::string::npos);
        }
        EXPECT_EQ(std::to_string(mine), f[5]);
    }
}

// Neither -o, --sources nor an appended standard output may be the image or
// one of its segments; the segment stays as it was.
TEST(CliImages, OutputIsNeverTheImageOrOneOfItsSegments) {
    const TestImages& images = SharedTestImages();
    if (images.e01.empty()) GTEST_SKIP() << images.missing;
    TempDir dir;
    const std::string base = images.e01.substr(0, images.e01.size() - 2);
    for (const char* n : {"01", "02", "03"}) fs::copy_file(base + n, dir.file("dos.E") + n);
    const std::string image = dir.file("dos.E01");
    const std::string segment = dir.file("dos.E02");
    const std::string before = test::ReadWholeFile(segment);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"records", image, "-o", segment},
          {"records", image, "--sources", segment},
          {"records", image + "#p1/Documents and Settings/alice/Cookies/index.dat", "-o", segment},
          {"carve", image, "-o", segment},
          {"carve", image + "#p1/Documents and Settings/alice/Cookies/index.dat", "-o", segment}}) {
        const auto run = RunCli(args);
        EXPECT_EQ(run.exitCode, 1) << args.back();
        EXPECT_NE(run.err.find("It is the file being read"), std::string::npos) << run.err;
    }
    const int appended = ::open(segment.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appended, 0);
    test::CliSetup setup;
    setup.stdoutFd = appended;
    const auto run = RunCli({"records", image}, setup);
    ::close(appended);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("It is the file being read"), std::string::npos) << run.err;
    EXPECT_TRUE(test::ReadWholeFile(segment) == before);
}

// What cannot be read is named with its reason, and the rest is still
// listed and read; the exit status says that something was not.
TEST(CliImages, WhatCannotBeReadIsNamedAndTheRestRead) {
    const TestImages& images = SharedTestImages();
    if (images.dos.empty() || images.e01.empty()) GTEST_SKIP() << images.missing;
    TempDir dir;
    // The ext4 partition overwritten with noise.
    const std::string noisy = dir.file("noisy.raw");
    fs::copy_file(images.dos, noisy);
    {
        std::fstream out(noisy, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(test::kDosStarts[1] * 512ull));
        out << std::string(65536, '\x5a');
    }
    for (const char* command : {"find", "records"}) {
        SCOPED_TRACE(command);
        const auto run = RunCli({command, noisy});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("Error: " + noisy + "#p2: cannot open the file system"))
            << run.err;
        EXPECT_NE(run.out.find(noisy + "#p1/Documents and Settings/alice/Cookies/index.dat"),
                  std::string::npos);
    }
    // An E01 without its second segment is not read at all: it would read
    // zeros where the segment is missing.
    fs::create_directories(dir.file("set"));
    const std::string base = images.e01.substr(0, images.e01.size() - 2);
    for (const char* n : {"01", "03"}) fs::copy_file(base + n, dir.file("set/dos.E") + n);
    const std::string e01 = dir.file("set/dos.E01");
    const auto find = RunCli({"find", e01});
    EXPECT_EQ(find.exitCode, 1);
    EXPECT_EQ(find.out, "");
    EXPECT_TRUE(find.err.starts_with("Error: cannot search " + e01 +
                                     ": its segment files are "
                                     "incomplete"))
        << find.err;
    const auto records =
        RunCli({"records", e01 + "#p1/Documents and Settings/alice/Cookies/index.dat"});
    EXPECT_EQ(records.exitCode, 1);
    EXPECT_NE(records.err.find("its segment files are incomplete"), std::string::npos);

    // A deleted file is named by its address; its path alone says where to find it.
    const std::string gone = images.dos + "#p1/" + std::string(test::kXpProfile[3].path);
    const auto deleted = RunCli({"records", gone});
    EXPECT_EQ(deleted.exitCode, 1);
    EXPECT_TRUE(deleted.err.starts_with(gone + ": no live file there; a deleted one is " +
                                        images.dos + "#p1@"))
        << deleted.err;
}

// A WebCache database inside an image is listed beside the index file, read
// through its evidence path row for row as the database itself reads, hashed
// on that read, and still read once deleted, its rows saying so.
TEST(CliImages, WebCacheDatabaseInsideAnImage) {
    const TestImages& images = SharedTestImages();
    if (images.webcache.empty()) GTEST_SKIP() << images.missing;
    const std::string database = test::WebCacheSample("clean");
    const std::string live = images.webcache + "#/" + std::string(test::kWin8WebCache);

    const auto found = RunCli({"find", images.webcache});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    std::set<std::string> listed;
    for (const std::string& line : Lines(found.out)) listed.insert(TabFields(line)[0]);
    EXPECT_EQ(listed, (std::set<std::string>{
                          images.webcache + "#/" + std::string(test::kWin8IndexFile.path), live}));

    const auto expected = Lines(RunCli({"records", database}).out);
    ASSERT_GT(expected.size(), 1u);
    ASSERT_EQ(TabFields(expected[0])[kSourceDeletedField], "source_deleted");
    // The rows of `evidence` are those of the database, but for the file they
    // name and whether it is deleted.
    auto readsAsTheDatabase = [&](const std::string& evidence, const std::string& deleted) {
        SCOPED_TRACE(evidence);
        const auto run = RunCli({"records", evidence});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto rows = Lines(run.out);
        ASSERT_EQ(rows.size(), expected.size());
        EXPECT_EQ(rows[0], expected[0]);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            auto got = TabFields(rows[i]);
            auto want = TabFields(expected[i]);
            ASSERT_EQ(got.size(), want.size()) << rows[i];
            EXPECT_EQ(got[0], evidence);
            EXPECT_EQ(got[kSourceDeletedField], deleted);
            got[0] = want[0];
            got[kSourceDeletedField] = want[kSourceDeletedField];
            ASSERT_EQ(got, want) << "row " << i << ": " << rows[i];
        }
    };
    readsAsTheDatabase(live, "no");

    TempDir dir;
    const auto whole = RunCli({"records", images.webcache, "-o", dir.file("r.tsv"), "--sources",
                               dir.file("sources.tsv")});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    const std::string bytes = test::ReadWholeFile(database);
    const Digests digests = DigestsOf(bytes);
    const auto manifest = Lines(dir.read("sources.tsv"));
    ASSERT_EQ(manifest.size(), 3u);
    const auto row = std::find_if(manifest.begin(), manifest.end(),
                                  [&](const std::string& l) { return l.starts_with(live + "\t"); });
    ASSERT_NE(row, manifest.end());
    EXPECT_EQ(TabFields(*row), (std::vector<std::string>{
                                   live, std::to_string(bytes.size()), digests.md5, digests.sha256,
                                   "no", std::to_string(expected.size() - 1), "ok"}));

    // Deleted on a copy of the image: FAT keeps its long name, and its
    // clusters as they were.
    const std::string copy = dir.file("deleted.img");
    fs::copy_file(images.webcache, copy);
    const auto deleted = test::RunProgram(
        "mdel", {"-i", copy, "::/" + std::string(test::kWin8WebCache)},
        {.folder = {}, .stdoutFd = -1, .stderrFd = -1, .environment = {"MTOOLS_SKIP_CHECK=1"}});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    std::string gone;
    for (const std::string& line : Lines(RunCli({"find", copy}).out)) {
        const std::string evidence = TabFields(line)[0];
        if (evidence.ends_with("/" + std::string(test::kWin8WebCache))) gone = evidence;
    }
    ASSERT_TRUE(gone.starts_with(copy + "#@")) << gone;
    readsAsTheDatabase(gone, "yes");
}

// A plain folder's table has no partition but the file's number and times.
TEST(CliImages, FindTableOfAFolder) {
    TempDir dir;
    const std::string sample = std::string(TESSALY_SHARED_FIXTURES) + "/history-ie5-index.dat";
    if (!fs::exists(sample)) GTEST_SKIP() << "no shared samples";
    fs::create_directories(dir.file("a"));
    fs::copy_file(sample, dir.file("a/index.dat"));
    const auto run = RunCli({"find", dir.path(), "--format", "jsonl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Digests digests = DigestsOfSample("history-ie5-index.dat");
    const std::string line = Lines(run.out).at(0);
    EXPECT_TRUE(line.starts_with("{\"evidence_path\":\"" + dir.file("a/index.dat") +
                                 "\",\"partition\":null,\"partition_start\":null,"
                                 "\"file_system\":null,\"path\":\"" +
                                 dir.file("a/index.dat") + "\",\"address\":"))
        << line;
    EXPECT_NE(line.find("\"size\":32768,\"deleted\":\"no\",\"created\":null,\"modified\":\"20"),
              std::string::npos)
        << line;
    EXPECT_TRUE(
        line.ends_with("\"md5\":\"" + digests.md5 + "\",\"sha256\":\"" + digests.sha256 + "\"}"))
        << line;
}

}  // namespace
}  // namespace tessaly
