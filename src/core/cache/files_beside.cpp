/*
 * Resolves the plain names a record gives against its index file's folder, either on this system
 * (FolderBeside, via the platform's opens below a folder) or inside a disk image (TreeBeside, via
 * EvidenceTree). Both join the folder and the names the same way to show a path; they differ only
 * in how they open and list. FolderLiesWithin compares folder identities while climbing through
 * "..".
 */
#include "core/cache/files_beside.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/safe_save.h"

namespace tessaly {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
constexpr char kSeparator = '\\';
#else
constexpr std::string_view kSeparators = "/";
constexpr char kSeparator = '/';
#endif

}  // namespace

// On Windows both separators count. "/index.dat" gives "/" and "index.dat" gives ".".
std::string FolderOfPath(std::string_view path) {
    const std::size_t last = path.find_last_of(kSeparators);
    if (last == std::string_view::npos) return ".";
    if (last == 0) return std::string(1, kSeparator);
    return std::string(path.substr(0, last));
}

// If `path` does not exist, its folder is tried once; if that is missing too, the answer is false.
bool FolderLiesWithin(const std::string& path, const std::string& folder) {
    const auto target = IdentityOfPath(folder);
    if (!target) return false;
    std::string at = path;
    auto here = IdentityOfPath(at);
    if (!here) {
        at = FolderOfPath(path);
        here = IdentityOfPath(at);
    }
    // Up through each parent ("..", as the system resolves it) to the root,
    // whose parent is itself.
    while (here) {
        if (*here == *target) return true;
        // The path grows by "/.." instead of being cut back, so the system resolves links and
        // other spellings at each step.
        at += kSeparator;
        at += "..";
        const auto up = IdentityOfPath(at);
        if (!up || *up == *here) break;
        here = up;
    }
    return false;
}

// A separator is added only when the path does not already end in one. "C:\x\" with {"1AB",
// "p.htm"} gives "C:\x\1AB\p.htm", while an empty folder with {"a"} gives "/a".
std::string PathBelow(std::string_view folder, std::span<const std::string> names) {
    std::string path(folder);
    for (const std::string& name : names) {
        if (path.empty() || kSeparators.find(path.back()) == std::string_view::npos) {
            path += kSeparator;
        }
        path += name;
    }
    return path;
}

std::string FolderBeside::shown(std::span<const std::string> names) const {
    return PathBelow(folder_, names);
}

Result<std::unique_ptr<ByteSource>> FolderBeside::open(std::span<const std::string> names) {
    auto file = OpenFileSourceBelow(folder_, names);
    if (!file) return file.error();
    return std::unique_ptr<ByteSource>(std::move(*file));
}

Result<std::vector<std::string>> FolderBeside::list(std::span<const std::string> names) {
    return ListFilesBelow(folder_, names);
}

TreeBeside::TreeBeside(EvidenceTree& tree, const Source& index) : tree_(tree) {
    folder_.image = index.image;
    folder_.partition = index.partition.number;
    const std::size_t slash = index.path.rfind('/');
    // An index file in the root of its partition leaves the path empty, and pathOf then adds no
    // leading '/'.
    if (slash != std::string::npos) folder_.path = index.path.substr(0, slash);
}

EvidencePath TreeBeside::pathOf(std::span<const std::string> names) const {
    EvidencePath path = folder_;
    for (const std::string& name : names) {
        if (!path.path.empty()) path.path += '/';
        path.path += name;
    }
    return path;
}

std::string TreeBeside::shown(std::span<const std::string> names) const {
    return FormatEvidencePath(pathOf(names));
}

Result<std::unique_ptr<ByteSource>> TreeBeside::open(std::span<const std::string> names) {
    const EvidenceTree::Located located = tree_.locate(pathOf(names));
    // A path that cannot be located is reported as ENOENT, so OpenCachedFile counts it Missing and
    // goes on to the next place.
    if (!located.file) return SystemError{ENOENT, located.problem};
    return tree_.open(*located.file);
}

Result<std::vector<std::string>> TreeBeside::list(std::span<const std::string> names) {
    auto files = tree_.listFiles(pathOf(names));
    if (!files) return files.error();
    std::vector<std::string> found;
    for (const Source& file : *files) {
        // Only the last part of each listed path is kept, matching the plain names the other
        // methods take.
        const std::size_t slash = file.path.rfind('/');
        found.push_back(slash == std::string::npos ? file.path : file.path.substr(slash + 1));
    }
    return found;
}

}  // namespace tessaly
