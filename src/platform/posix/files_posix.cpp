/*
 * POSIX file-system questions and small file chores: wildcard checks for existing files, kinds and
 * stamps from stat, the executable and configuration folders, reading a bounded file whole,
 * appending to a log, and listing the regular files of a folder reached by plain names. Each call
 * asks the system afresh; nothing is cached between calls.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/posix/open_file.h"

namespace tessaly {
namespace {

// '*' matches any run of characters (none included), '?' any one character;
// every other character itself. "*.*" matches every name, dotted or not.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // "*.*" becomes "*" so that names without a dot match too; otherwise the '.' would have to be
    // there.
    if (pattern == "*.*") pattern = "*";
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;  // last '*' seen in the pattern
    std::size_t starName = 0;                     // where in the name that '*' resumes
    // Greedy matching with one back-track point: on a mismatch, or when the pattern runs out
    // before the name, the last '*' swallows one more character and matching resumes after it. For
    // "a*c" against "abcc" the '*' takes "", then "b", then "bc", before the final 'c' matches the
    // last character.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether `folder` holds a regular file, not hidden, whose name matches `pattern`.
bool FolderHoldsMatch(const std::string& folder, std::string_view pattern) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string_view name(entry->d_name);
        if (IsHiddenName(name) || !MatchesWildcard(pattern, name)) continue;
#ifdef _DIRENT_HAVE_D_TYPE
        // d_type spares a stat for plain files. DT_LNK and DT_UNKNOWN still need stat, which
        // follows a link to see whether it ends at a regular file; any other type is skipped.
        if (entry->d_type == DT_REG) {
            found = true;
            continue;
        }
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
#endif
        found = IsRegularFile(prefix + std::string(name));
    }
    ::closedir(dir);
    return found;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool RegularFileMatches(const std::string& path) {
    if (path.empty()) return false;
    const std::size_t slash = path.rfind('/');
    std::string folder = ".";
    std::string_view pattern = path;
    if (slash != std::string::npos) {
        // A slash at index 0 means the root, kept as "/" because the text before it is empty.
        folder = slash == 0 ? std::string(1, '/') : path.substr(0, slash);
        pattern = std::string_view(path).substr(slash + 1);
    }
    // A trailing separator leaves an empty pattern, which then matches any file in that folder.
    if (pattern.empty()) pattern = "*";
    // Without wildcards no listing is needed: the path is asked about directly, and a hidden name
    // fails even when the file exists.
    if (pattern.find_first_of("*?") == std::string_view::npos) {
        return !IsHiddenName(pattern) && IsRegularFile(path);
    }
    return FolderHoldsMatch(folder, pattern);
}

Result<PathKind> KindOfPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return SystemError::Last();
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
    if (S_ISBLK(st.st_mode)) return PathKind::BlockDevice;
    return PathKind::Other;
}

bool FolderExists(const std::string& path) { return IsFolder(path); }

std::string ExecutableFolder() {
    std::error_code ec;
    // On Linux /proc/self/exe is a link to the running executable. When it cannot be read, the
    // current folder is returned instead, and "." when even that fails.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string(".") : current.string();
}

bool IsWritableFolder(const std::string& folder) {
    // X_OK on a folder is the right to search it, needed besides W_OK to create files in it;
    // access checks with the real user, not the effective one.
    return IsFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An unset or empty $HOME falls back to the password database entry of the real user.
    if (home != nullptr && home[0] != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return {};
}

}  // namespace

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute $XDG_CONFIG_HOME is used; a relative or empty one falls through to the home
    // folder.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return (home.back() == '/' ? home : home + '/') + ".config";
}

bool CreateFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
}

FileStamp StampOfFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FileStamp failed;
        // A failed stat that left errno at 0 is mapped to -1, so error is nonzero on every
        // failure.
        failed.error = errno != 0 ? errno : -1;
        return failed;
    }
    return {0,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec),
            static_cast<std::int64_t>(st.st_ctim.tv_sec),
            static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

Result<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    // Looked at before the open, so that a FIFO is never opened; and again
    // once open, in case it changed between the look and the open.
    const SystemError notRegular{EINVAL, "it is not a regular file"};
    const SystemError tooLarge = SystemError::TooLarge(maxBytes);
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return SystemError::Last();
    if (!S_ISREG(before.st_mode)) return notRegular;
    if (static_cast<std::uintmax_t>(before.st_size) > maxBytes) return tooLarge;
    // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return SystemError::Last();
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return SystemError::Last();
    if (!S_ISREG(st.st_mode)) return notRegular;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR) continue;
            return SystemError::Last();
        }
        // Written as a subtraction so the sum cannot overflow, since bytes.size() never exceeds
        // maxBytes. With maxBytes 100 and 90 bytes held, a 20-byte read fails while a 10-byte one
        // is kept.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) return tooLarge;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

Result<void> AppendToFile(const std::string& path, std::string_view bytes) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return SystemError::Last();
    Result<void> status;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A failed write ends the loop, but the descriptor is still closed below before the
            // error is returned.
            status = SystemError::Last();
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return status;
}

Result<std::vector<std::string>> ListFilesBelow(const std::string& folder,
                                                std::span<const std::string> names) {
    SystemError error;
    FileHandle below = OpenFolderBelow(folder, names, error);
    if (!below) return error;
    DIR* listing = ::fdopendir(below.get());
    if (listing == nullptr) return SystemError::Last();
    // fdopendir takes over the descriptor, so the handle lets go of it; fd stays usable for
    // fstatat while the listing is open.
    const int fd = below.release();  // closedir closes it
    struct Closer {
        DIR* listing;
        ~Closer() { ::closedir(listing); }
    } closer{listing};
    std::vector<std::string> files;
    for (;;) {
        // readdir returns null both at the end and on error; errno, cleared before the call, tells
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0) return SystemError::Last();
            return files;
        }
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link count as a link, not as the file it points to, so links
        // to regular files are left out.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            files.emplace_back(entry->d_name);
        }
    }
}

}  // namespace tessaly
