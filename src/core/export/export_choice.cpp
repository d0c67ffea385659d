/*
 * Proposes where and under what name the Export records dialog saves, and builds the texts exports
 * show. These are the question whether to export only the filtered rows, a one-line description of
 * the filter, and the label/value header that reports put above their table. Path checks work on
 * the strings alone, with both kSeparator and '/' counting as separators.
 */
#include "core/export/export_choice.h"

#include "core/app/identity.h"
#include "core/app/startup.h"
#include "core/extract/codepage.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "core/ui/timeline_text.h"

namespace tessaly {

namespace {

// `path` without separators at its end, the root itself kept.
std::string_view WithoutTrailingSeparators(std::string_view path) {
    // Stops at length 1, so a root such as "/" keeps its separator.
    while (path.size() > 1 && (path.back() == kSeparator || path.back() == '/'))
        path.remove_suffix(1);
    return path;
}

// A piece of the name with what a file name cannot hold replaced.
std::string FileNamePart(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool bad = static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' ||
                         c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
                         c == '|';
        out += bad ? '_' : c;
    }
    return out;
}

}  // namespace

bool PathIsInside(std::string_view path, std::string_view folder) {
    path = WithoutTrailingSeparators(path);
    folder = WithoutTrailingSeparators(folder);
    // An empty folder contains nothing.
    if (folder.empty() || !path.starts_with(folder)) return false;
    if (path.size() == folder.size()) return true;
    // The prefix must end at a separator, so "/data/case2" is not inside "/data/case". A folder
    // that still ends in one, such as the root "/", contains everything starting with it.
    const char next = path[folder.size()];
    const char last = folder.back();
    return next == kSeparator || next == '/' || last == kSeparator || last == '/';
}

std::string RecordExportFolder(std::string_view lastFolder, bool lastExists,
                               std::string_view evidenceFile, std::string_view documents) {
    const std::string evidenceFolder = FolderOf(evidenceFile);
    // The last folder is reused only when it is known, still exists and lies outside the
    // evidence's folder.
    if (!lastFolder.empty() && lastExists && !PathIsInside(lastFolder, evidenceFolder))
        return std::string(lastFolder);
    return std::string(documents);
}

std::string RecordExportFileName(std::string_view evidenceFile) {
    std::string name = FileNameOf(evidenceFile);
    // "index.dat" loses its type, ".dat"; a name that is all type keeps it.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::string folder = FileNameOf(WithoutTrailingSeparators(FolderOf(evidenceFile)));
    std::string out;
    // A folder that is the root alone adds nothing to the name.
    if (!folder.empty() && folder != std::string(1, kSeparator)) out = FileNamePart(folder) + ' ';
    if (!name.empty()) out += FileNamePart(name) + ' ';
    return out + std::string(texts::kExportFileNameEnd);
}

std::optional<std::string> ExportRowsQuestion(std::uint64_t shown, std::uint64_t total) {
    // Nothing is asked when no row is hidden.
    if (shown >= total) return std::nullopt;
    return std::string(texts::kExportFilterShows) + GroupedCount(shown) +
           std::string(texts::kOfRecords) + GroupedCount(total) +
           std::string(texts::kExportOnlyShown) + GroupedCount(shown) +
           std::string(texts::kExportShownOrAll) + GroupedCount(total) +
           std::string(texts::kExportAllRecords);
}

std::string RecordFilterText(const RecordFilter& filter, std::optional<std::int64_t> zoneShown) {
    std::vector<std::string> parts;
    // An unmatchable filter is listed even when its text is empty. The text is converted from
    // Windows-1252 to UTF-8.
    if (!filter.text.empty() || filter.textUnmatchable) {
        std::string text = "text \"";
        AppendCp1252AsUtf8(text, filter.text);
        parts.push_back(text + "\"");
    }
    if (filter.status) parts.push_back("status " + std::string(StatusName(*filter.status)));
    if (filter.type) parts.push_back("type " + std::string(TypeName(*filter.type)));
    if (filter.range) {
        parts.push_back(TimelineMomentText(filter.range->first, zoneShown) +
                        std::string(texts::kTimelineRangeTo) +
                        TimelineMomentText(filter.range->second, zoneShown) + " " +
                        ZoneName(zoneShown));
    }
    // With no filter part set, the text is "none".
    if (parts.empty()) return "none";
    std::string out = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) out += ", " + parts[i];
    return out;
}

std::vector<std::pair<std::string, std::string>> RecordReportHeader(
    const RecordReportFacts& facts) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("Source file", facts.source);
    out.emplace_back("Size", facts.size ? GroupedCount(*facts.size) + " bytes" : "unknown");
    // The export time is always UTC, whatever zone the window showed.
    out.emplace_back("Exported", TimelineMomentText(facts.exportedAt, std::nullopt) + " UTC");
    // The report writes every time in UTC whatever the window showed.
    std::string zone =
        "UTC (times ending in Z); a time without a zone is the recording "
        "machine's local time, as stored";
    if (facts.zoneShown) zone += "; the window showed " + ZoneName(facts.zoneShown);
    out.emplace_back("Time zone", zone);
    out.emplace_back("Filter", facts.filter);
    out.emplace_back("Records", RecordsCountText(facts.written, facts.total));
    out.emplace_back("Program", std::string(kTitle) + " " + VersionText());
    return out;
}

}  // namespace tessaly
