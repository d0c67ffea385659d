#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/result.h"

namespace tessaly {

// A time as the file system keeps it: seconds since 1970-01-01 UTC and the
// nanoseconds within that second.
struct UnixTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

class NewFile;

// A folder that files are copied out into. Everything made in it is made by
// one plain name at a time relative to the folder itself (never by a path),
// never through a symbolic link (on Windows, a reparse point) and never over
// anything that is there already: what lies in the folder beforehand, links
// planted in it included, is never changed, replaced or followed.
class ExportFolder {
  public:
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    // The folder `path` (links in it followed: it is the user's choice),
    // made when it is missing (its parent must exist).
    static Result<std::unique_ptr<ExportFolder>> Open(const std::string& path);

    // The subfolder `name` of this folder: made, or opened when a folder (not
    // a link) of that name is there already. Fails with EEXIST when the name
    // is taken by anything else (a file, a link), with EINVAL ("Not a plain
    // name") for a name that is empty, "." or ".." or holds a separator.
    Result<std::unique_ptr<ExportFolder>> subfolder(std::string_view name);

    // A new file `name` in this folder, made for writing only (mode 0644 less
    // the umask). Fails with EEXIST when the name is taken by anything, a
    // dangling link included; EINVAL as for subfolder.
    Result<std::unique_ptr<NewFile>> create(std::string_view name);

    // Removes the file `name` that create() made in this folder (a copy that
    // failed half-way).
    Result<void> remove(std::string_view name);

  private:
    explicit ExportFolder(NativeFile folder) : folder_(folder) {}
    NativeFile folder_;
#ifdef _WIN32
    std::string path_;  // Windows makes files by path: the folder's, checked free of links
#endif
};

// A file made by ExportFolder::create, closed when dropped.
class NewFile {
  public:
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Appends `bytes`, all of them or fails.
    Result<void> write(std::span<const unsigned char> bytes);
    Result<void> write(std::string_view text) {
        return write({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    }
    // Sets the file's last access and last modification times; an unset one
    // stays as it is. Call it after the last write.
    Result<void> setTimes(std::optional<UnixTime> accessed, std::optional<UnixTime> modified);
    // Closes the file; the error of the last writes the system reports then.
    Result<void> finish();

  private:
    friend class ExportFolder;
    explicit NewFile(NativeFile file) : file_(file) {}
    NativeFile file_;
    bool open_ = true;
};

}  // namespace tessaly
