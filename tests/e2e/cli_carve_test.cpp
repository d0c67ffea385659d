// tessaly-cli carve: on a FAT image, the deleted index file no directory
// entry leads to any more and the records in free clusters are found once
// each with where they lie; --all adds what lies in live files but never
// the records of an index file `records` reads; a file, a file inside the
// image and the image's E01 give the same rows; what carve refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/carve_image.h"
#include "support/record_collector.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace tessaly {
namespace {

using test::CarveImage;
using test::PlantedRecord;
using test::RunCli;
using test::TabFields;
using test::TempDir;

// A TSV row by its header's names.
using Row = std::map<std::string, std::string>;

std::vector<Row> Rows(const std::string& tsv) {
    std::istringstream in(tsv);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = TabFields(line);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = TabFields(line);
        Row row;
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) {
            row[names[i]] = fields[i];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows of `rows` whose file is `file`, by location.
std::map<std::string, Row> OfFile(const std::vector<Row>& rows, const std::string& file) {
    std::map<std::string, Row> found;
    for (const Row& row : rows) {
        if (row.at("file") != file) continue;
        EXPECT_TRUE(found.emplace(row.at("location"), row).second)
            << "found twice: " << row.at("location");
    }
    return found;
}

class CliCarve : public ::testing::Test {
  protected:
    void SetUp() override {
        image_ = test::MakeCarveImage(dir_.path());
        if (image_.path.empty()) GTEST_SKIP() << image_.missing;
    }

    // The rows of the deleted index file, as the reader reads it, named as
    // carve names them.
    void expectLostIndex(const std::vector<Row>& rows) {
        const std::string name = image_.path + "@" + std::to_string(image_.lostIndexAt);
        const auto found = OfFile(rows, name);
        const auto read = test::ReadAll(image_.lostIndex, false, name);
        ASSERT_EQ(found.size(), read.records.size());
        for (const test::CollectedRecord& r : read.records) {
            SCOPED_TRACE(*r.location);
            ASSERT_TRUE(found.count(*r.location));
            const Row& row = found.at(*r.location);
            EXPECT_EQ(row.at("offset"), std::to_string(r.offset));
            EXPECT_EQ(row.at("status"), StatusName(r.status));
            EXPECT_EQ(row.at("source_deleted"), "yes");
            EXPECT_EQ(row.at("partition"), "0");
            EXPECT_EQ(row.at("fs_block"), std::to_string((image_.lostIndexAt + r.offset) / 512));
            EXPECT_EQ(row.at("fs_allocated"), "no");
            EXPECT_EQ(row.at("in_file"), "");
        }
    }

    // Carved rows of `file` at `records` (offsets from `base` in the image),
    // each once, and nothing else carved there.
    void expectCarved(const std::vector<Row>& rows, const std::vector<PlantedRecord>& records,
                      std::uint64_t base, const std::string& inFile, const std::string& file) {
        // Records in free clusters, or in those of a live file.
        const std::string allocated = inFile.empty() ? "no" : "yes";
        std::map<std::string, Row> carved;
        for (const auto& [location, row] : OfFile(rows, file)) {
            if (row.at("status") == "carved" && row.at("fs_allocated") == allocated) {
                carved.emplace(location, row);
            }
        }
        ASSERT_EQ(carved.size(), records.size());
        for (const PlantedRecord& r : records) {
            SCOPED_TRACE(r.location);
            ASSERT_TRUE(carved.count(r.location));
            const Row& row = carved.at(r.location);
            EXPECT_EQ(row.at("offset"), std::to_string(base + r.offset));
            EXPECT_EQ(row.at("allocated"), "unknown");
            EXPECT_EQ(row.at("partition"), "0");
            EXPECT_EQ(row.at("fs_block"), std::to_string((base + r.offset) / 512));
            EXPECT_EQ(row.at("in_file"), inFile);
        }
    }

    TempDir dir_;
    CarveImage image_;
};

TEST_F(CliCarve, UnallocatedSpaceGivesWhatOnlyCarvingFinds) {
    // No directory entry leads to the deleted index file any more.
    const auto find = RunCli({"find", image_.path});
    EXPECT_EQ(find.out, image_.path + "#/Cookies/index.dat\t32.00\n");

    const auto run = RunCli({"carve", image_.path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Row> rows = Rows(run.out);
    expectLostIndex(rows);
    expectCarved(rows, image_.freeRecords, 0, "", image_.path);
    const std::size_t lost = test::ReadAll(image_.lostIndex).records.size();
    EXPECT_EQ(rows.size(), lost + image_.freeRecords.size());
    const std::string name = image_.path + "@" + std::to_string(image_.lostIndexAt);
    EXPECT_NE(run.err.find("Index file at byte " + std::to_string(image_.lostIndexAt) + " of " +
                           image_.path + ": declares " + std::to_string(image_.lostIndex.size()) +
                           " bytes, read as " + name + " (" + std::to_string(lost) + " records)\n"),
              std::string::npos)
        << run.err;
    // Each record of the deleted file met again at its boundary is counted.
    EXPECT_NE(run.err.find(": " + std::to_string(lost + image_.freeRecords.size()) +
                           " records, 1 index file read whole; " + std::to_string(lost) +
                           " records skipped inside index files read whole\n"),
              std::string::npos)
        << run.err;
}

TEST_F(CliCarve, AllAddsLiveFilesButNeverAnIndexFileRecordsReads) {
    const auto run = RunCli({"carve", image_.path, "--all"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Row> rows = Rows(run.out);
    expectLostIndex(rows);
    expectCarved(rows, image_.freeRecords, 0, "", image_.path);
    expectCarved(rows, image_.pageRecords, image_.pageFileAt, "pagefile.sys", image_.path);
    const std::size_t lost = test::ReadAll(image_.lostIndex).records.size();
    const std::size_t live = test::ReadAll(image_.liveIndex).records.size();
    EXPECT_EQ(rows.size(), lost + image_.freeRecords.size() + image_.pageRecords.size());
    EXPECT_NE(run.err.find(" records skipped inside index files read whole\n"), std::string::npos);
    EXPECT_NE(run.err.find("; " + std::to_string(lost + live) + " records skipped"),
              std::string::npos)
        << run.err;
}

// A page file found as a file inside the image, copied out as a plain
// file: its records at the same offsets, without a place in an image.
TEST_F(CliCarve, FileInsideTheImageAndOnItsOwnGiveTheSameRows) {
    const std::string copy = dir_.file("pagefile.sys");
    std::ofstream(copy, std::ios::binary) << image_.pageFile;
    for (const std::string& source : {image_.path + "#/pagefile.sys", copy}) {
        SCOPED_TRACE(source);
        const auto run = RunCli({"carve", source});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<Row> rows = Rows(run.out);
        ASSERT_EQ(rows.size(), image_.pageRecords.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].at("file"), source);
            EXPECT_EQ(rows[i].at("offset"), std::to_string(image_.pageRecords[i].offset));
            EXPECT_EQ(rows[i].at("location"), image_.pageRecords[i].location);
            EXPECT_EQ(rows[i].at("partition"), "");
            EXPECT_EQ(rows[i].at("fs_allocated"), "");
        }
    }
}

// The image as an E01 gives the rows of the raw image.
TEST_F(CliCarve, E01GivesTheRowsOfTheRawImage) {
    std::string why;
    const std::string base = dir_.file("carve");
    if (!test::RunImageTool("ewfacquire",
                            {"-u", "-q", "-t", base, "-f", "encase6", "-c", "none", image_.path},
                            why)) {
        GTEST_SKIP() << why;
    }
    for (const char* all : {"", "--all"}) {
        SCOPED_TRACE(all);
        std::vector<std::string> raw{"carve", image_.path}, e01{"carve", base + ".E01"};
        if (*all != '\0') {
            raw.push_back(all);
            e01.push_back(all);
        }
        std::string fromRaw = RunCli(raw).out;
        const auto fromE01 = RunCli(e01);
        ASSERT_EQ(fromE01.exitCode, 0) << fromE01.err;
        for (std::size_t at; (at = fromRaw.find(image_.path)) != std::string::npos;) {
            fromRaw.replace(at, image_.path.size(), base + ".E01");
        }
        EXPECT_EQ(fromE01.out, fromRaw);
    }
}

TEST_F(CliCarve, WhatCannotBeCarvedIsSaid) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"carve", dir_.path()},
         dir_.path() + ": a folder; carve reads a file, a disk image or a file inside one\n"},
        {{"carve", dir_.file("none")}, dir_.file("none") + ": No such file or directory\n"},
        {{"carve", image_.path + "#/nothing.sys"}, "no such file in the file system"},
        {{"carve", image_.path, "-o", image_.path},
         "Error: cannot write " + image_.path + ": It is the file being read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tessaly
