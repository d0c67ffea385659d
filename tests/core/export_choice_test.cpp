#include "core/export/export_choice.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

#ifndef _WIN32
TEST(ExportChoice, DialogOpensInTheLastFolderUnlessItIsGoneOrBesideTheEvidence) {
    const char* evidence = "/cases/c1/Content.IE5/index.dat";
    const char* documents = "/home/examiner/Documents";
    const struct {
        const char* last;
        bool exists;
        const char* evidence;
        const char* folder;
    } cases[] = {
        {"/home/examiner/out", true, evidence, "/home/examiner/out"},
        {"", false, evidence, documents},                          // nothing exported yet
        {"/home/examiner/out", false, evidence, documents},        // gone since
        {"/cases/c1/Content.IE5", true, evidence, documents},      // the evidence's folder
        {"/cases/c1/Content.IE5/", true, evidence, documents},     // ... with its separator
        {"/cases/c1/Content.IE5/sub", true, evidence, documents},  // below it
        {"/cases/c1", true, evidence, "/cases/c1"},                // above it is fine
        {"/cases/c1/Content.IE5x", true, evidence, "/cases/c1/Content.IE5x"},  // a neighbour
        {"/tmp", true, "/index.dat", documents},                               // a file in the root
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordExportFolder(c.last, c.exists, c.evidence, documents), c.folder)
            << c.last << " for " << c.evidence;
    }
}

TEST(ExportChoice, ProposedNameIsMadeFromTheEvidence) {
    const struct {
        const char* evidence;
        const char* name;
    } cases[] = {
        {"/cases/c1/History.IE5/index.dat", "History.IE5 index records.csv"},
        {"/cases/c1/MSHist012015082420150825/index.dat",
         "MSHist012015082420150825 index records.csv"},
        {"/cases/c1/Content.IE5/", "Content.IE5 records.csv"},  // no file name
        {"index.dat", "index records.csv"},                     // no folder
        {"/index.dat", "index records.csv"},                    // the root is no name
        {"/cases/a:b|c/.dat", "a_b_c .dat records.csv"},
        {"", "records.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordExportFileName(c.evidence), c.name) << c.evidence;
}
#endif

TEST(ExportChoice, AsksWhichRowsOnlyWhenTheFilterHidesSome) {
    EXPECT_EQ(ExportRowsQuestion(207000, 207000), std::nullopt);
    EXPECT_EQ(ExportRowsQuestion(84400, 207000),
              "The filter shows 84,400 of 207,000 records.\r\n\r\nExport only the 84,400 records "
              "shown? (No exports all 207,000 records.)");
    EXPECT_NE(ExportRowsQuestion(0, 1), std::nullopt);
}

TEST(ExportChoice, FilterTextNamesEveryPartInForce) {
    RecordFilter all;
    RecordFilter some;
    some.text = "caf\xE9";  // stored bytes, Windows-1252
    some.status = RecordStatus::Recovered;
    some.type = RecordType::Url;
    some.range = std::make_pair(std::int64_t{1440500400}, std::int64_t{1440504000});
    RecordFilter range;
    range.range = some.range;
    const struct {
        const RecordFilter* filter;
        std::optional<std::int64_t> zone;
        std::string text;
    } cases[] = {
        {&all, std::nullopt, "none"},
        {&some, std::nullopt,
         "text \"caf\xC3\xA9\", status recovered, type URL, 2015-08-25 11:00 to 2015-08-25 "
         "12:00 UTC"},
        {&range, 7200, "2015-08-25 13:00 to 2015-08-25 14:00 UTC+02:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordFilterText(*c.filter, c.zone), c.text);
}

TEST(ExportChoice, ReportHeaderSaysWhatWasExportedFromWhatAndHow) {
    RecordReportFacts facts;
    facts.source = "/cases/c1/index.dat";
    facts.size = 1048576;
    facts.exportedAt = 1440500400;
    facts.zoneShown = 3600;
    facts.filter = "type URL";
    facts.written = 84400;
    facts.total = 207000;
    const auto header = RecordReportHeader(facts);
    std::vector<std::string> labels;
    for (const auto& [label, value] : header) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Source file", "Size", "Exported", "Time zone",
                                                "Filter", "Records", "Program"}));
    EXPECT_EQ(header[0].second, "/cases/c1/index.dat");
    EXPECT_EQ(header[1].second, "1,048,576 bytes");
    EXPECT_EQ(header[2].second, "2015-08-25 11:00 UTC");
    // Times are written in UTC whatever the window showed, and it says so.
    EXPECT_TRUE(header[3].second.starts_with("UTC (times ending in Z)"));
    EXPECT_TRUE(header[3].second.ends_with("the window showed UTC+01:00"));
    EXPECT_EQ(header[4].second, "type URL");
    EXPECT_EQ(header[5].second, "84,400 of 207,000 records");
    EXPECT_TRUE(header[6].second.starts_with("Tessaly "));
    facts.size.reset();
    facts.zoneShown.reset();
    EXPECT_EQ(RecordReportHeader(facts)[1].second, "unknown");
    EXPECT_EQ(RecordReportHeader(facts)[3].second.find("window showed"), std::string::npos);
}

}  // namespace
}  // namespace tessaly
