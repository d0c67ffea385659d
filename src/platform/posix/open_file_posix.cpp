#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/open_file.h"

namespace tessaly {

void FileHandle::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int OpenPath(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;

    // Too long at once: go down one folder at a time. Links on the way are
    // followed as the system would follow them in a whole path.
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    FileHandle folder;
    int base = AT_FDCWD;
    std::size_t at = 0;
    if (path.starts_with('/')) {
        folder.reset(::open("/", kFolderFlags));
        if (!folder) return -1;
        base = folder.get();
        at = 1;
    }
    std::string name;
    for (std::size_t slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1) {
        if (slash == at) continue;  // "//"
        name.assign(path, at, slash - at);
        const int next = ::openat(base, name.c_str(), kFolderFlags);
        if (next < 0) return -1;
        folder.reset(next);
        base = next;
    }
    name.assign(path, at);
    // A path ending in '/' names the folder reached.
    return ::openat(base, name.empty() ? "." : name.c_str(), flags, mode);
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Opens with `open(flags)`, without updating the access time where the
// system allows it, and accepts only a regular file.
template <typename Open>
ReadOpened OpenRegular(Open open) {
    ReadOpened opened;
    auto fail = [&opened](int error, std::string reason) {
        opened.file.reset();
        opened.error = error;
        opened.reason = std::move(reason);
        return std::move(opened);
    };
    int fd = -1;
#ifdef O_NOATIME
    fd = open(kReadFlags | O_NOATIME);
    // Only the owner (or a privileged user) may keep the access time as it is.
    if (fd < 0 && errno == EPERM) fd = open(kReadFlags);
#else
    fd = open(kReadFlags);
#endif
    if (fd < 0) return fail(errno, std::generic_category().message(errno));
    opened.file.reset(fd);
    // Only a regular file has an end to read to: a FIFO or a device may block
    // or never end (/dev/zero).
    if (::fstat(fd, &opened.info) != 0) return fail(errno, std::generic_category().message(errno));
    if (S_ISDIR(opened.info.st_mode)) return fail(EISDIR, std::generic_category().message(EISDIR));
    if (!S_ISREG(opened.info.st_mode)) return fail(EINVAL, "Not a regular file");
    return opened;
}

}  // namespace

ReadOpened OpenForReading(const std::string& path) {
    return OpenRegular([&](int flags) { return OpenPath(path, flags); });
}

SystemError LinkNotFollowed() { return {ELOOP, "It is a symbolic link, which is not followed"}; }

ReadOpened OpenForReadingAt(int folder, const std::string& name) {
    ReadOpened opened =
        OpenRegular([&](int flags) { return ::openat(folder, name.c_str(), flags | O_NOFOLLOW); });
    if (opened.error == ELOOP) {
        const SystemError link = LinkNotFollowed();
        opened.reason = link.description;
    }
    return opened;
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

FileHandle OpenFolderBelow(const std::string& base, std::span<const std::string> names,
                           SystemError& error) {
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    FileHandle folder(OpenPath(base, kFolderFlags));
    if (!folder) {
        error = SystemError::Last();
        return folder;
    }
    for (const std::string& name : names) {
        if (!IsPlainName(name)) {
            error = {EINVAL, "Not a plain name"};
            return {};
        }
        const int next = ::openat(folder.get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
        if (next < 0) {
            error = SystemError::Last();
            // A link to a folder fails as no folder (ENOTDIR).
            struct stat st {};
            if (errno == ELOOP ||
                (errno == ENOTDIR &&
                 ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(st.st_mode))) {
                error = LinkNotFollowed();
            }
            return {};
        }
        folder.reset(next);
    }
    return folder;
}

}  // namespace tessaly
