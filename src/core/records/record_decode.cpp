/*
 * Reads one index-file record's fields from its bytes into a Record. Every read is checked against
 * the record's length, and each problem is added as a note to a damage string rather than stopping
 * the decode. SignatureAt classifies a block by its first bytes. DecodeUrlRecord reads URL and
 * LEAK records field by field, and DecodeRedirectLocation reads a REDR's location. Both end in
 * SplitInto, which fills user, URL and kind from the location and the headers decoded before it.
 */
#include "core/records/record_decode.h"

#include <algorithm>
#include <cstdio>

#include "core/extract/contents_rows.h"

namespace tessaly {
namespace {

namespace fmt = indexdat;

// Without a location the kind falls back to Cache, and user and url keep whatever r already held.
void SplitInto(Record& r) {
    if (!r.location) {
        r.kind = RecordKind::Cache;
        return;
    }
    // The headers must already be set, since SplitLocation takes a plain URL's user from their
    // "~U:" line.
    const LocationParts parts = SplitLocation(*r.location, r.headers.value_or(std::string_view{}));
    r.user = parts.user;
    r.url = parts.url;
    r.kind = parts.kind;
}

}  // namespace

BlockSignature SignatureAt(std::string_view bytes) {
    // Input shorter than a signature gives None, as do bytes that match none of the four
    // signatures.
    if (bytes.size() < fmt::kRecordSignatureLength) return BlockSignature::None;
    const std::string_view s = bytes.substr(0, fmt::kRecordSignatureLength);
    if (s == fmt::kUrlSignature) return BlockSignature::Url;
    if (s == fmt::kRedirectSignature) return BlockSignature::Redirect;
    if (s == fmt::kLeakSignature) return BlockSignature::Leak;
    if (s == fmt::kHashSignature) return BlockSignature::Hash;
    return BlockSignature::None;
}

void AddNote(std::string& damage, std::string_view text) {
    // The first note goes in bare and later ones after "; ", so notes a and b read "a; b".
    if (!damage.empty()) damage += "; ";
    damage += text;
}

std::optional<std::string_view> RecordString(std::string_view rec, std::uint32_t offset,
                                             std::string_view what, std::string& damage) {
    // An offset equal to rec.size() fails too: no byte, not even a NUL, lies there.
    if (offset >= rec.size()) {
        AddNote(damage, std::string(what) + " offset " + std::to_string(offset) +
                            " lies outside the record's " + std::to_string(rec.size()) + " bytes");
        return std::nullopt;
    }
    const std::string_view rest = rec.substr(offset);
    const auto nul = rest.find('\0');
    if (nul == std::string_view::npos) {
        AddNote(damage, std::string(what) + " runs past the end of the record");
        // The unterminated string is still returned, up to the end of rec, as well as noted.
        return rest;
    }
    // The view points into rec, so it lives only as long as the record's bytes.
    return rest.substr(0, nul);
}

void DecodeUrlRecord(std::string_view rec, const indexdat::UrlLayout& layout,
                     const CacheFolders& folders, Record& r, std::string& damage) {
    // A LEAK record's fields come from the fixed leak layout; `layout` is used only for URL
    // records.
    const bool leak = r.type == RecordType::Leak;
    const fmt::UrlLayout& l = leak ? fmt::kLeakLayout : layout;
    const unsigned char* p = BytesOf(rec);
    // has guards every read: a field whose end passes rec.size() lies beyond the record's bytes
    // and is left unset.
    auto has = [&](std::size_t at, std::size_t size) { return at + size <= rec.size(); };
    auto u32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (!has(at, 4)) return std::nullopt;
        const std::uint32_t v = Le32(p + at);
        // In a LEAK record the marker value means the field was never set, so it reads as absent,
        // like a field past the end.
        if (leak && v == fmt::kLeakUnset) return std::nullopt;
        return v;
    };
    auto fileTime = [&](std::size_t at) {
        StoredTime t;
        if (has(at, 8) &&
            !(leak && (Le32(p + at) == fmt::kLeakUnset || Le32(p + at + 4) == fmt::kLeakUnset))) {
            t.form = TimeForm::FileTime;
            t.raw = Le64(p + at);
        }
        return t;
    };
    auto fatTime = [&](std::size_t at, std::string_view what) {
        StoredTime t;
        if (const auto v = u32(at)) {
            t.form = TimeForm::FatTime;
            t.raw = *v;
            // The bad value stays in t, so HasTime is false for it, and is noted as eight hex
            // digits.
            if (IsBadFatTime(t)) {
                char hex[12];
                std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(*v));
                AddNote(damage, std::string(what) + " " + hex + " is no valid FAT date and time");
            }
        }
        return t;
    };
    // The record is still decoded: each field past its end is left unset by has and u32.
    if (rec.size() < l.fixedSize) {
        AddNote(damage,
                "it ends after " + std::to_string(rec.size()) + " bytes, inside its fixed fields");
    }
    r.secondaryTime = fileTime(l.secondaryTime);
    r.primaryTime = fileTime(l.primaryTime);
    // The expiry field is a FILETIME in some layouts and a FAT time in others, as
    // l.expiryIsFileTime says.
    r.expiryTime =
        l.expiryIsFileTime ? fileTime(l.expiryTime) : fatTime(l.expiryTime, "the expiry time");
    r.lastCheckedTime = fatTime(l.lastCheckedTime, "the last checked time");
    r.hits = u32(l.hits);
    if (const auto low = u32(l.cachedSize)) {
        std::uint64_t size = *low;
        // The 64-bit size keeps only the low word when the high word is unreadable or holds the
        // leak marker.
        if (l.cachedSizeIs64) {
            if (const auto high = u32(l.cachedSize + 4)) size |= std::uint64_t{*high} << 32;
        }
        r.cachedSize = size;
    }
    // The folder index is one byte; in a LEAK record it is skipped when the four bytes there hold
    // the marker, and without the header's folder table it stays unset.
    if (folders && has(l.cacheFolder, 1) &&
        !(leak && has(l.cacheFolder, 4) && Le32(p + l.cacheFolder) == fmt::kLeakUnset)) {
        const std::uint8_t folder = p[l.cacheFolder];
        if (folder < folders->size()) {
            r.cacheFolder = (*folders)[folder];
        } else if (folder != fmt::kNoCacheFolder && folder != 0xFF) {
            AddNote(damage, "its cache folder index " + std::to_string(folder) +
                                " is not in the file's table of " +
                                std::to_string(folders->size()));
        }
    }
    // An offset of 0 means no string; a nonzero offset outside the record is noted by
    // RecordString.
    if (const auto offset = u32(l.locationOffset); offset && *offset != 0) {
        r.location = RecordString(rec, *offset, "the location", damage);
    }
    if (const auto offset = u32(l.fileNameOffset); offset && *offset != 0) {
        r.cacheFile = RecordString(rec, *offset, "the file name", damage);
    }
    const auto dataOffset = u32(l.dataOffset);
    const auto dataSize = u32(l.dataSize);
    // Headers need both a nonzero offset and a nonzero size.
    if (dataOffset && dataSize && *dataOffset != 0 && *dataSize != 0) {
        if (*dataOffset >= rec.size()) {
            AddNote(damage, "the data offset " + std::to_string(*dataOffset) +
                                " lies outside the record's " + std::to_string(rec.size()) +
                                " bytes");
        } else {
            std::string_view data = rec.substr(*dataOffset);
            // A size past the record's end keeps everything from the offset on.
            if (*dataSize > data.size()) {
                AddNote(damage, "the data runs past the end of the record");
            } else {
                data = data.substr(0, *dataSize);
            }
            // The data is cut at its first NUL and kept only when it is non-empty and every byte
            // is printable, tab, CR or LF; binary data leaves headers unset without a note.
            data = UpToNul(data);
            const bool text = !data.empty() && std::all_of(data.begin(), data.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u >= 0x20 || u == '\t' || u == '\r' || u == '\n';
            });
            if (text) r.headers = data;
        }
    }
    // Must follow the headers, which SplitInto passes on for a plain URL's user.
    SplitInto(r);
    // The kind is known only after the split, so the secondary time's local flag comes last; daily
    // and weekly history store that time in the writer's local time.
    if (r.kind == RecordKind::DailyHistory || r.kind == RecordKind::WeeklyHistory) {
        r.secondaryTime.local = true;
    }
}

void DecodeRedirectLocation(std::string_view rec, Record& r, std::string& damage) {
    // Needs at least one byte past the location's offset; a shorter record gets only a note, and
    // with no location SplitInto gives kind Cache.
    if (rec.size() > fmt::kRedirectLocation) {
        r.location = RecordString(rec, fmt::kRedirectLocation, "the location", damage);
    } else {
        AddNote(damage, "it ends before its location");
    }
    SplitInto(r);
}

}  // namespace tessaly
