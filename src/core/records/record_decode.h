#pragma once

// Decoding one URL, LEAK or REDR record from its bytes: what the records
// reader does for each record of a file and the carver for each record it
// finds outside one. Neither the file's header nor its other records are
// looked at here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/records/index_dat_format.h"
#include "core/records/record.h"

namespace tessaly {

inline std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t Le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

inline const unsigned char* BytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// What the first four bytes of a block say it is.
enum class BlockSignature { None, Hash, Url, Redirect, Leak };
BlockSignature SignatureAt(std::string_view bytes);

// Adds `text` to the damage notes of a record ("; " between two).
void AddNote(std::string& damage, std::string_view text);

// The NUL-terminated string at `offset` of the record `rec`: nullopt when
// the offset lies outside it, the rest of the record when no NUL ends it;
// either is noted in `damage` as `what`'s ("the location offset 900 lies
// outside the record's 256 bytes").
std::optional<std::string_view> RecordString(std::string_view rec, std::uint32_t offset,
                                             std::string_view what, std::string& damage);

// The names of the file's cache folders, when the header that holds them is
// known.
using CacheFolders = std::optional<std::span<const std::string_view>>;

// Sets the fields of the URL or LEAK record `r` (r.type says which) from
// its bytes `rec`, cut where the record ends: times, hits, cached size, the
// cache folder's name (from `folders`; left unset without them), the cached
// file's name, the location and what it says (user, url, kind), and the
// stored response headers. LEAK records are read in the 5.2 layout whatever
// `layout` says, and their fields holding 0xDEADBEEF are unset. What is
// wrong with the record goes to `damage`.
void DecodeUrlRecord(std::string_view rec, const indexdat::UrlLayout& layout,
                     const CacheFolders& folders, Record& r, std::string& damage);

// Sets the location of the REDR record `r` (and what it says) from its bytes
// `rec`; where it leads is for the caller to follow.
void DecodeRedirectLocation(std::string_view rec, Record& r, std::string& damage);

}  // namespace tessaly
