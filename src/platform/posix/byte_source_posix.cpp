/*
 * Reads files for the program's byte sources. FileSource reads at absolute offsets with pread, so
 * reads never move a shared file position, and it asks fstat for the current size. OpenFileSource
 * opens a whole path through OpenForReading and records the inode and the modification, access and
 * change times as FILETIME counts. OpenFileSourceBelow reaches the file one plain name at a time
 * from a folder and records only its size.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/byte_source.h"
#include "platform/posix/open_file.h"

namespace tessaly {

FileSource::~FileSource() { ::close(file_); }

// Loops until `into` is full, retrying on EINTR; a zero read means end of file, so the count can
// be short: 10 bytes asked at offset 95 of a 100-byte file give 5.
Result<std::size_t> FileSource::readAt(std::uint64_t offset, std::span<unsigned char> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const auto got = ::pread(file_, into.data() + done, into.size() - done,
                                 static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return SystemError::Last();
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

namespace {

// Seconds and nanoseconds since 1970 as a FILETIME; none before 1601.
std::optional<std::uint64_t> FileTimeOf(const struct timespec& at) {
    // Seconds from 1601-01-01 to 1970-01-01. FILETIME counts 100-nanosecond steps from 1601, so a
    // second is 10,000,000 of them and 1970 itself gives 116444736000000000.
    constexpr std::int64_t kFrom1601 = 11'644'473'600;
    if (at.tv_sec < -kFrom1601) return std::nullopt;
    return static_cast<std::uint64_t>(at.tv_sec + kFrom1601) * 10'000'000u +
           static_cast<std::uint64_t>(at.tv_nsec) / 100;
}

}  // namespace

Result<std::uint64_t> FileSource::currentSize() {
    struct stat info {};
    if (::fstat(file_, &info) != 0) return SystemError::Last();
    return static_cast<std::uint64_t>(info.st_size);
}

Result<std::unique_ptr<FileSource>> OpenFileSource(const std::string& path) {
    ReadOpened opened = OpenForReading(path);
    if (!opened.file) return SystemError{opened.error, opened.reason};
    const struct stat& info = opened.info;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // POSIX keeps no creation time.
    const FileFacts facts{static_cast<std::uint64_t>(info.st_ino), std::nullopt,
                          FileTimeOf(info.st_mtim), FileTimeOf(info.st_atim),
                          FileTimeOf(info.st_ctim)};
    return std::make_unique<FileSource>(opened.file.release(), size, facts);
}

Result<std::unique_ptr<FileSource>> OpenFileSourceBelow(const std::string& folder,
                                                        std::span<const std::string> names) {
    // The last name is the file and must be plain; the names before it are folders. An empty list
    // fails with EINVAL before anything is opened.
    if (names.empty() || !IsPlainName(names.back())) return SystemError{EINVAL, "Not a plain name"};
    SystemError error;
    const FileHandle below = OpenFolderBelow(folder, names.first(names.size() - 1), error);
    if (!below) return error;
    ReadOpened opened = OpenForReadingAt(below.get(), names.back());
    if (!opened.file) return SystemError{opened.error, opened.reason};
    const auto size = static_cast<std::uint64_t>(opened.info.st_size);
    return std::make_unique<FileSource>(opened.file.release(), size);
}

}  // namespace tessaly
