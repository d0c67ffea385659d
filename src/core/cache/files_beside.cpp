#include "core/cache/files_beside.h"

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

std::string FolderOfPath(std::string_view path) {
    const std::size_t last = path.find_last_of(kSeparators);
    if (last == std::string_view::npos) return ".";
    if (last == 0) return std::string(1, kSeparator);
    return std::string(path.substr(0, last));
}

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
        at += kSeparator;
        at += "..";
        const auto up = IdentityOfPath(at);
        if (!up || *up == *here) break;
        here = up;
    }
    return false;
}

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

}  // namespace tessaly
