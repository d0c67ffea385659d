/*
 * Works out what a record's cached file is and what it holds. OpenCachedFile turns the record into
 * candidate places, refuses unsafe names before any lookup, and opens the first place that exists.
 * ReadCachedFile then streams that source once in 256 KiB pieces, feeding the caller's hasher and
 * an optional copy callback and sniffing the type from the first piece. CheckCachedFile chains the
 * two without copying. The only state passed between steps is the OpenedCachedFile, and every read
 * that starts ends with hasher.finish() so the hasher is ready for the next file.
 */
#include "core/cache/cached_file.h"

#include <array>
#include <cerrno>

#include "core/app/ascii_case.h"
#include "platform/content_type.h"

namespace tessaly {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// Spaces and tabs go from the front, but '\r' goes from the back too, so a header line ending in
// CRLF loses its '\r'; an all-blank value gives empty.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

constexpr std::size_t kReadPiece = 256 * 1024;

}  // namespace

// With no '/', top is the whole type and sub is empty, so "image" alone is "image". For example,
// "application/rss+xml" gives "text", "application/x-font-ttf" gives "font", and "application/pdf"
// is returned unchanged.
std::string KindOfType(std::string_view type) {
    const std::size_t slash = type.find('/');
    const std::string_view top = type.substr(0, slash);
    const std::string_view sub = slash == std::string_view::npos ? "" : type.substr(slash + 1);
    if (top == "image" || top == "audio" || top == "video" || top == "font" || top == "text") {
        return std::string(top);
    }
    static constexpr std::array<std::string_view, 6> kText{
        "javascript", "x-javascript", "ecmascript", "json", "xml", "xhtml+xml"};
    for (const auto t : kText) {
        if (sub == t) return "text";
    }
    if (sub.ends_with("+xml") || sub.ends_with("+json")) return "text";
    if (sub.starts_with("font-") || sub.starts_with("x-font-") || sub == "vnd.ms-fontobject") {
        return "font";
    }
    if (sub == "zip" || sub == "x-zip" || sub == "x-zip-compressed") return "zip";
    return std::string(type);
}

std::string_view VerdictName(TypeVerdict verdict) {
    switch (verdict) {
        case TypeVerdict::Match:
            return "match";
        case TypeVerdict::Mismatch:
            return "mismatch";
        case TypeVerdict::Unknown:
            break;
    }
    return "unknown";
}

// The first Content-Type line wins. Its name must start the line (no leading blank) but may be in
// any case. For example, "Content-Type: text/HTML; charset=utf-8" is cut at ';' to " text/HTML",
// trimmed and lowered to "text/html". A present but blank value still ends the search with empty.
std::string ClaimedType(std::string_view headers) {
    constexpr std::string_view kName = "content-type:";
    for (std::size_t at = 0; at < headers.size();) {
        const std::size_t eol = headers.find('\n', at);
        const std::string_view line =
            headers.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
        if (line.size() >= kName.size() && EqualNoCase(line.substr(0, kName.size()), kName)) {
            const std::string_view value = line.substr(kName.size());
            return Lower(Trim(value.substr(0, value.find(';'))));
        }
        if (eol == std::string_view::npos) break;
        at = eol + 1;
    }
    return {};
}

TypeVerdict CompareTypes(std::string_view claimed, std::string_view sniffed) {
    constexpr std::string_view kNoType = "application/octet-stream";
    // Either side saying nothing useful gives Unknown, so only two real types are ever compared by
    // kind.
    if (claimed.empty() || claimed == kNoType || sniffed.empty() || sniffed == kNoType ||
        sniffed.starts_with("inode/") || sniffed == "application/x-empty") {
        return TypeVerdict::Unknown;
    }
    return KindOfType(claimed) == KindOfType(sniffed) ? TypeVerdict::Match : TypeVerdict::Mismatch;
}

bool IsWindowsDeviceName(std::string_view name) {
    // The stem is everything before the first dot, so "CON", "con.txt" and "con.tar.gz" all match,
    // while "com10" (five letters) does not.
    const std::string stem = Lower(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 6> kDevices{"con", "prn",    "aux",
                                                              "nul", "conin$", "conout$"};
    for (const auto device : kDevices) {
        if (stem == device) return true;
    }
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

std::string UnsafeNameReason(std::string_view name) {
    // Checks run in this order, and the first one that applies is the reason given.
    if (name.empty()) return "an empty name";
    if (name == "." || name == "..") return "a name that leads out of its folder";
    // The explicit length 4 keeps the NUL in the set, since a plain literal would end at it.
    if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
        return "a name with a separator, ':' or NUL in it";
    }
    if (IsWindowsDeviceName(name)) return "a device name of Windows";
    if (name.size() > kMaxFileName) return "a name longer than file systems allow";
    return {};
}

std::string_view CachedStateName(CachedFile::State state) {
    switch (state) {
        case CachedFile::State::NoFile:
            return "no file";
        case CachedFile::State::Found:
            return "found";
        case CachedFile::State::Missing:
            return "missing";
        case CachedFile::State::Unsafe:
            return "unsafe name";
        case CachedFile::State::Unreadable:
            break;
    }
    return "unreadable";
}

// There are at most two places. A record with a folder gives {folder, file}, and a cookie record
// with one also gives {file}; without a folder there is only {file}. An empty file name gives
// none.
std::vector<std::vector<std::string>> CachedFilePlaces(const Record& record) {
    std::vector<std::vector<std::string>> places;
    if (!record.cacheFile || record.cacheFile->empty()) return places;
    const std::string file(*record.cacheFile);
    if (record.cacheFolder) places.push_back({std::string(*record.cacheFolder), file});
    if (!record.cacheFolder || record.kind == RecordKind::Cookie) places.push_back({file});
    return places;
}

OpenedCachedFile OpenCachedFile(FilesBeside& beside, const Record& record) {
    OpenedCachedFile opened;
    CachedFile& f = opened.file;
    // The claimed type is set first, so even a NoFile or Unsafe result carries it.
    f.claimedType = ClaimedType(record.headers.value_or(""));
    const auto places = CachedFilePlaces(record);
    if (places.empty()) return opened;
    f.names = places.front();
    f.shown = beside.shown(f.names);
    // The first place holds every name the later place uses (the same file, with its folder
    // dropped), so checking it covers them all.
    for (const std::string& name : f.names) {
        if (std::string why = UnsafeNameReason(name); !why.empty()) {
            f.state = CachedFile::State::Unsafe;
            f.problem = why;
            return opened;
        }
    }
    // The first place that opens wins and clears any problem an earlier place left.
    for (const auto& names : places) {
        auto source = beside.open(names);
        if (source) {
            f.state = CachedFile::State::Found;
            f.problem.clear();
            f.names = names;
            f.shown = beside.shown(names);
            opened.source = std::move(*source);
            return opened;
        }
        // The first place's failure tells, unless a later place is there
        // but cannot be read.
        const bool missing = source.error().number == ENOENT || source.error().number == ENOTDIR;
        // For example, a cookie record whose folder copy is missing but whose bare copy cannot be
        // opened ends Unreadable, with the bare path shown.
        if (&names == &places.front() || !missing) {
            f.state = missing ? CachedFile::State::Missing : CachedFile::State::Unreadable;
            f.problem = source.error().description;
            f.names = names;
            f.shown = beside.shown(names);
        }
    }
    return opened;
}

Result<void> ReadCachedFile(
    OpenedCachedFile& opened, Sha256Maker& hasher,
    const std::function<Result<void>(std::span<const unsigned char>)>& copy) {
    CachedFile& f = opened.file;
    // Without a source (NoFile, Missing, Unsafe or Unreadable), the file is left as it is and the
    // call succeeds.
    if (!opened.source) return {};
    std::vector<unsigned char> piece(kReadPiece);
    std::uint64_t at = 0;
    for (;;) {
        const auto got = opened.source->readAt(at, piece);
        if (!got) {
            // A read error is recorded in the file but not returned, so size, sha256 and verdict
            // stay unset. finish() only resets the hasher.
            f.state = CachedFile::State::Unreadable;
            f.problem = "cannot read it: " + got.error().description;
            hasher.finish();
            return {};
        }
        const std::span<const unsigned char> bytes(piece.data(), *got);
        if (at == 0) {
            // The head alone tells the type; an empty file too.
            const auto sniffed = SniffContentType(bytes.first(std::min(bytes.size(), kSniffBytes)));
            if (sniffed) {
                f.sniffedType = *sniffed;
            } else {
                f.sniffProblem = sniffed.error().description;
            }
        }
        if (bytes.empty()) break;
        hasher.update(bytes);
        if (copy) {
            // A failed copy is returned while the state stays Found. The caller decides what that
            // means.
            if (auto copied = copy(bytes); !copied) {
                hasher.finish();
                return copied;
            }
        }
        // Read on to a read of nothing: a short read may be followed by an
        // error, and a file may grow meanwhile.
        at += bytes.size();
    }
    // The size is the total of all bytes read, which can exceed the size the file had when opened.
    f.size = at;
    f.sha256 = hasher.finish();
    f.verdict = CompareTypes(f.claimedType, f.sniffedType);
    return {};
}

CachedFile CheckCachedFile(FilesBeside& beside, const Record& record, Sha256Maker& hasher) {
    OpenedCachedFile opened = OpenCachedFile(beside, record);
    (void)ReadCachedFile(opened, hasher);
    return std::move(opened.file);
}

}  // namespace tessaly
