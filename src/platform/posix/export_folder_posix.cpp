/*
 * POSIX side of the export folder. Each ExportFolder holds an open folder handle, and every
 * subfolder, file and removal goes through mkdirat, openat or unlinkat relative to it, so names
 * resolve inside that folder and not by a path; Open is the one step that takes a whole path.
 * NewFile wraps the descriptor that create returns; finish closes it and clears open_ so the
 * destructor does not close it again.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/export_folder.h"
#include "platform/posix/open_file.h"

namespace tessaly {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

SystemError NotPlain() { return {EINVAL, "Not a plain name"}; }

}  // namespace

ExportFolder::~ExportFolder() { ::close(folder_); }

Result<std::unique_ptr<ExportFolder>> ExportFolder::Open(const std::string& path) {
    // EEXIST is let through: the open below then decides whether what is there is a folder.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return SystemError::Last();
    const int fd = OpenPath(path, kFolderFlags);
    if (fd < 0) return SystemError::Last();
    return std::unique_ptr<ExportFolder>(new ExportFolder(fd));
}

Result<std::unique_ptr<ExportFolder>> ExportFolder::subfolder(std::string_view name) {
    if (!IsPlainName(name)) return NotPlain();
    const std::string n(name);
    if (::mkdirat(folder_, n.c_str(), 0777) != 0 && errno != EEXIST) return SystemError::Last();
    // Made now or there before: only a folder of its own is entered, never a
    // link (to a folder outside or anywhere).
    const int fd = ::openat(folder_, n.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        // O_NOFOLLOW gives ELOOP for a link and O_DIRECTORY gives ENOTDIR for a file; both mean
        // the name is taken by something else, reported as EEXIST.
        if (errno == ELOOP || errno == ENOTDIR) return SystemError::FromNumber(EEXIST);
        return SystemError::Last();
    }
    return std::unique_ptr<ExportFolder>(new ExportFolder(fd));
}

Result<std::unique_ptr<NewFile>> ExportFolder::create(std::string_view name) {
    if (!IsPlainName(name)) return NotPlain();
    // O_EXCL: a name taken by anything fails, a link whatever it points to
    // (or to nothing) too; O_NOFOLLOW says the same once more.
    const int fd = ::openat(folder_, std::string(name).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return SystemError::Last();
    return std::unique_ptr<NewFile>(new NewFile(fd));
}

Result<void> ExportFolder::remove(std::string_view name) {
    if (!IsPlainName(name)) return NotPlain();
    if (::unlinkat(folder_, std::string(name).c_str(), 0) != 0) return SystemError::Last();
    return {};
}

NewFile::~NewFile() {
    if (open_) ::close(file_);
}

Result<void> NewFile::write(std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(file_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return SystemError::Last();
        }
        // write may take fewer bytes than asked; the rest is sent again from where it stopped.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> NewFile::setTimes(std::optional<UnixTime> accessed, std::optional<UnixTime> modified) {
    auto stamp = [](const std::optional<UnixTime>& t) {
        timespec s{};
        if (!t) {
            // UTIME_OMIT makes futimens leave that time as it is; index 0 is the access time, 1
            // the modification time.
            s.tv_nsec = UTIME_OMIT;
        } else {
            s.tv_sec = static_cast<time_t>(t->seconds);
            s.tv_nsec = static_cast<long>(t->nanoseconds);
        }
        return s;
    };
    const timespec times[2] = {stamp(accessed), stamp(modified)};
    if (::futimens(file_, times) != 0) return SystemError::Last();
    return {};
}

Result<void> NewFile::finish() {
    open_ = false;
    // open_ is cleared before the close: the descriptor is given up whatever close reports, so the
    // destructor must not close it again. EINTR counts as closed.
    if (::close(file_) != 0 && errno != EINTR) return SystemError::Last();
    return {};
}

}  // namespace tessaly
