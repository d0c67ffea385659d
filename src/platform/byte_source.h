#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tessaly {

// Where the bytes of a file come from: the file itself or a buffer. The raw
// scan reads through it from start to end, the records reader wherever the
// structure leads. Nothing is ever written through it.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to into.size() bytes from `offset` on and returns how many it
    // read: fewer only at the end of the source, 0 at or past the end; the
    // system's error when the read failed.
    virtual Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) = 0;
    // The length of the source when it was opened (a file may change after).
    virtual std::uint64_t size() const = 0;
    // The length of the source now, asked again (a file through its open
    // handle, so that it is the same file); the system's error when it
    // cannot be asked. A buffer never changes: size().
    virtual Result<std::uint64_t> currentSize() { return size(); }
};

// The bytes of a buffer that outlives the source.
class BufferSource final : public ByteSource {
  public:
    explicit BufferSource(std::string_view data) : data_(data) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override;
    std::uint64_t size() const override { return data_.size(); }

  private:
    std::string_view data_;
};

// The bytes [start, start + length) of another source, which outlives it,
// as a source of their own (offset 0 is `start` there). Cut short where
// the other source ends.
class SliceSource final : public ByteSource {
  public:
    SliceSource(ByteSource& whole, std::uint64_t start, std::uint64_t length)
        : whole_(whole), start_(start), length_(length) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override;
    std::uint64_t size() const override { return length_; }

  private:
    ByteSource& whole_;
    std::uint64_t start_;
    std::uint64_t length_;
};

// The system's handle of an open file: a descriptor on POSIX, a HANDLE on
// Windows.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// What the system keeps of a file besides its bytes, as it was when the file
// was opened: its number on its volume (inode, file index) and its times as
// FILETIMEs (100 ns since 1601), each where the system keeps it.
struct FileFacts {
    std::optional<std::uint64_t> number;
    std::optional<std::uint64_t> created;
    std::optional<std::uint64_t> modified;
    std::optional<std::uint64_t> accessed;
    std::optional<std::uint64_t> changed;  // the metadata
};

// An open file, closed with the source.
class FileSource final : public ByteSource {
  public:
    // Takes `file` over; `size` is the file's length (see size()).
    explicit FileSource(NativeFile file, std::uint64_t size = 0, FileFacts facts = {})
        : file_(file), size_(size), facts_(facts) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override;
    std::uint64_t size() const override { return size_; }
    const FileFacts& facts() const { return facts_; }
    Result<std::uint64_t> currentSize() override;

  private:
    NativeFile file_;
    std::uint64_t size_;
    FileFacts facts_;
};

// Why a file could not be opened or read.
using SourceError = SystemError;

// Opens the regular file at `path` for reading only, as OpenForReading opens
// every evidence file (no waiting on a FIFO, no access-time update where the
// system allows, refusing anything but a regular file: a folder fails with
// EISDIR, anything else with EINVAL and "Not a regular file").
Result<std::unique_ptr<FileSource>> OpenFileSource(const std::string& path);

// Opens the regular file that `names` lead to from the folder `folder` as
// OpenFileSource opens a file, each name one step down (the last the file's),
// so that it lies below `folder` whatever the names say: a name that is
// empty, "." or "..", or holds a separator or a NUL fails with EINVAL ("Not a
// plain name"), and a symbolic link (on Windows, a reparse point) on the way
// fails with ELOOP ("It is a symbolic link, which is not followed"). Links in
// `folder` itself are followed.
Result<std::unique_ptr<FileSource>> OpenFileSourceBelow(const std::string& folder,
                                                        std::span<const std::string> names);

}  // namespace tessaly
