#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tessaly
