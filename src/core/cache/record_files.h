#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cache/cached_file.h"
#include "core/cookies/cookie_file.h"
#include "core/records/record_properties.h"

namespace tessaly {

// What a cookie record's properties show of the cookie file it names.
struct RecordCookies {
    std::string shown;    // the file as shown; empty when the record names none
    std::string problem;  // why its cookies cannot be shown: missing, unsafe, unreadable
    CookieFile file;      // its cookies and the notes on its damage
};

// Finds the cookie file `record` names as ReadCookiesOfIndex finds it (its
// cache folder, then beside the index file) and reads it.
RecordCookies ReadRecordCookies(FilesBeside& beside, const Record& record);

// The columns a cookie is listed under; the times in the zone shown.
inline constexpr std::size_t kCookieColumns = 8;
std::array<std::string, kCookieColumns> CookieColumnNames(std::optional<std::int64_t> zoneShown);
// A cookie's texts under those columns: the stored texts as UTF-8, its flags
// by their names ("secure httponly", "none" for 0), its times in the zone
// shown, what is wrong with it.
std::array<std::string, kCookieColumns> CookieCells(const Cookie& cookie,
                                                    std::optional<std::int64_t> zoneShown);

// The most of a cached file read for its preview: a larger image is not
// shown, a larger text shows its beginning.
inline constexpr std::size_t kPreviewBytes = 4 << 20;

// A cache record's file as its properties show it: found or not, its size,
// SHA-256, the types and their comparison, and the file's first
// kPreviewBytes at most (empty unless found).
struct RecordCachedFile {
    CachedFile file;
    std::string head;
};
RecordCachedFile CheckRecordCachedFile(FilesBeside& beside, const Record& record,
                                       Sha256Maker& hasher);

// The rows of the properties of a cached file: where it is, its state with
// the reason it is not there, its size, SHA-256, the type claimed, the type
// sniffed (or why it is not told) and the type check.
std::vector<PropertyRow> CachedFileProperties(const CachedFile& file);

// How a cached file is previewed, told by its sniffed type, or by the type
// claimed when none is sniffed: an image is decoded from its bytes, any
// text (HTML and scripts included) is shown as plain text, never rendered
// or run; anything else is not previewed.
enum class PreviewKind : std::uint8_t { None, Image, Text };
PreviewKind PreviewKindOf(const CachedFile& file);

}  // namespace tessaly
