#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cache/files_beside.h"
#include "core/records/record.h"
#include "platform/byte_source.h"
#include "platform/digest.h"
#include "platform/result.h"

namespace tessaly {

// Makes the SHA-256 of bytes handed over in pieces.
class Sha256Maker {
  public:
    virtual ~Sha256Maker() = default;
    virtual void update(std::span<const unsigned char> bytes) = 0;
    // The digest of every byte since the start or the last finish(), as 64
    // lowercase hex digits; the next update() begins anew.
    virtual std::string finish() = 0;
};

// Sha256Maker by the system's digests (ContentDigest).
class SystemSha256 final : public Sha256Maker {
  public:
    void update(std::span<const unsigned char> bytes) override { digest_.update(bytes); }
    std::string finish() override { return digest_.finish().sha256; }

  private:
    ContentDigest digest_;
};

// How the type a file's content shows compares with the type its stored
// response headers claim.
enum class TypeVerdict : std::uint8_t {
    Match,     // of one kind (both images, both text, ...)
    Mismatch,  // of different kinds: "image/gif" claimed, an executable found
    Unknown,   // no claim, a claim of no type ("application/octet-stream"), or
               // content whose type is not told (unknown bytes, empty, no sniffing)
};
std::string_view VerdictName(TypeVerdict verdict);  // "match", "mismatch", "unknown"

// The media type the "Content-Type:" line of `headers` claims, in lowercase
// and without parameters ("text/html" of "Content-Type: text/HTML;
// charset=utf-8"); empty when there is none.
std::string ClaimedType(std::string_view headers);

// The kind of a media type: "image", "text" (text/*, scripts, JSON, XML),
// "audio", "video", "font", "zip", and otherwise the type itself.
std::string KindOfType(std::string_view type);

// Compares a claimed media type with a sniffed one by their kinds: images,
// text (text/*, scripts, JSON, XML), audio, video, fonts, zip archives, and
// otherwise the type itself.
TypeVerdict CompareTypes(std::string_view claimed, std::string_view sniffed);

// True when Windows opens `name` as a device: CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9, CONIN$ or CONOUT$, in any case and with any extension.
bool IsWindowsDeviceName(std::string_view name);

// Why the name `name` of a record's file is not looked up: it is empty, "."
// or "..", holds a separator ('/' or '\'), ':' or a NUL, is a device name
// of Windows (CON, NUL, COM1, ... with any extension) or longer than
// kMaxFileName bytes (no file system keeps such a name: it cannot be there);
// empty when it is a plain name.
std::string UnsafeNameReason(std::string_view name);
inline constexpr std::size_t kMaxFileName = 255;

// The file a record names, as found (or not) beside its index file.
struct CachedFile {
    enum class State : std::uint8_t {
        NoFile,      // the record names no file
        Found,       // found and read
        Missing,     // no file where the record says
        Unsafe,      // a name that would leave the folder or name a device: not looked up
        Unreadable,  // there, but it could not be opened (a link, not a regular file) or read
    };
    State state = State::NoFile;
    std::vector<std::string> names;  // from the index file's folder: the cache folder, the file
    std::string shown;               // its path as shown
    std::string problem;             // why it is Missing, Unsafe or Unreadable
    std::uint64_t size = 0;
    std::string sha256;
    std::string claimedType;   // ClaimedType of the record's headers
    std::string sniffedType;   // empty when not told
    std::string sniffProblem;  // why not (type sniffing unavailable, ...)
    TypeVerdict verdict = TypeVerdict::Unknown;
};
std::string_view CachedStateName(CachedFile::State state);  // "found", "missing", ...

// Where the file of `record` is looked for, in order: in its cache folder;
// and, for a cookie record or a record without a cache folder, in the index
// file's folder itself. Empty when the record names no file.
std::vector<std::vector<std::string>> CachedFilePlaces(const Record& record);

// The file of `record` opened (state Found, `source` set) or why not.
struct OpenedCachedFile {
    CachedFile file;
    std::unique_ptr<ByteSource> source;
};
OpenedCachedFile OpenCachedFile(FilesBeside& beside, const Record& record);

// Reads `opened` whole, once: its size, SHA-256 and sniffed type (from its
// first kSniffBytes) into opened.file, and each piece read handed to `copy`
// too when it is set. A read error makes it Unreadable; a failed copy stops
// the read and is returned.
Result<void> ReadCachedFile(
    OpenedCachedFile& opened, Sha256Maker& hasher,
    const std::function<Result<void>(std::span<const unsigned char>)>& copy = {});

// OpenCachedFile and ReadCachedFile together: everything the properties of
// a record show of its file.
CachedFile CheckCachedFile(FilesBeside& beside, const Record& record, Sha256Maker& hasher);

}  // namespace tessaly
