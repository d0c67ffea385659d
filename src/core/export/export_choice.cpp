#include "core/export/export_choice.h"

#include "core/app/identity.h"
#include "core/app/startup.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"

namespace tessaly {

namespace {

// `path` without separators at its end, the root itself kept.
std::string_view WithoutTrailingSeparators(std::string_view path) {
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
    if (folder.empty() || !path.starts_with(folder)) return false;
    if (path.size() == folder.size()) return true;
    const char next = path[folder.size()];
    const char last = folder.back();
    return next == kSeparator || next == '/' || last == kSeparator || last == '/';
}

std::string RecordExportFolder(std::string_view lastFolder, bool lastExists,
                               std::string_view evidenceFile, std::string_view documents) {
    const std::string evidenceFolder = FolderOf(evidenceFile);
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
    if (!folder.empty() && folder != std::string(1, kSeparator)) out = FileNamePart(folder) + ' ';
    if (!name.empty()) out += FileNamePart(name) + ' ';
    return out + std::string(texts::kExportFileNameEnd);
}

std::optional<std::string> ExportRowsQuestion(std::uint64_t shown, std::uint64_t total) {
    if (shown >= total) return std::nullopt;
    return std::string(texts::kExportFilterShows) + GroupedCount(shown) +
           std::string(texts::kOfRecords) + GroupedCount(total) +
           std::string(texts::kExportOnlyShown) + GroupedCount(shown) +
           std::string(texts::kExportShownOrAll) + GroupedCount(total) +
           std::string(texts::kExportAllRecords);
}

}  // namespace tessaly
