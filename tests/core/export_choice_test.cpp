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

}  // namespace
}  // namespace tessaly
