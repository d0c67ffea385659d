#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/record_list.h"

namespace tessaly {

// The folder the Export records dialog opens in: the folder exported to
// last while it still exists (`lastExists`) and lies outside the folder of
// the file read (`evidenceFile`), else the documents folder. An export is
// never proposed beside or below the evidence.
std::string RecordExportFolder(std::string_view lastFolder, bool lastExists,
                               std::string_view evidenceFile, std::string_view documents);

// True when `path` is `folder` or lies below it.
bool PathIsInside(std::string_view path, std::string_view folder);

// The file name the dialog proposes, made from the evidence's folder and
// name so that exports of several files read apart: ".../History.IE5/index.dat"
// gives "History.IE5 index records.csv"; characters a file name cannot hold
// on Windows become "_".
std::string RecordExportFileName(std::string_view evidenceFile);

// When a filter hides rows, the question whether to export the rows shown
// (Yes) or all (No): "The filter shows 84,400 of 207,000 records. ..."; none
// when every record shows.
std::optional<std::string> ExportRowsQuestion(std::uint64_t shown, std::uint64_t total);

// The filter in force, for a report: "text \"echo\", status live, type URL,
// 2015-08-25 11:00 to 12:00 UTC" (the range in the zone shown); "none".
std::string RecordFilterText(const RecordFilter& filter, std::optional<std::int64_t> zoneShown);

// What a report of exported records says about itself, above its table.
struct RecordReportFacts {
    std::string source;                     // the file read (native bytes)
    std::optional<std::uint64_t> size;      // its size in bytes, when known
    std::int64_t exportedAt = 0;            // UTC seconds
    std::optional<std::int64_t> zoneShown;  // the window's zone, nullopt for UTC
    std::string filter;                     // RecordFilterText
    std::uint64_t written = 0, total = 0;
};

// The report's header block, label and value in order: "Source file",
// "Size", "Exported", "Time zone", "Filter", "Records", "Program".
std::vector<std::pair<std::string, std::string>> RecordReportHeader(const RecordReportFacts& facts);

}  // namespace tessaly
