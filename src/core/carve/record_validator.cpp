/*
 * Tells whether bytes at a boundary hold an index-file record or header. ClaimedRecordBytes reads
 * a record's signature and block count. ValidateRecord cuts the record where another block
 * signature begins and checks a REDR record's hash-entry offset and location, or a URL or LEAK
 * record's location and times under the known layouts. Only when these hold does it decode the
 * bytes into a Carved record, with any cut noted in damage. IndexFileHeaderAt recognizes either
 * header signature followed by a NUL and returns the declared file length.
 */
#include "core/carve/record_validator.h"

#include <algorithm>
#include <array>

#include "core/records/index_dat_format.h"
#include "core/records/record_decode.h"

namespace tessaly {
namespace {

namespace fmt = indexdat;

constexpr std::uint64_t kTicksPerDay = 864'000'000'000;
// FILETIMEs a record can hold: from 1970-01-01 (134,774 days after 1601)
// up to the end of 2107, where FAT times end (50,403 days after 1970).
constexpr std::uint64_t kEarliestTime = 134'774 * kTicksPerDay;
constexpr std::uint64_t kLatestTime = (134'774 + 50'403) * kTicksPerDay;
constexpr std::uint64_t kNever = ~std::uint64_t{0};
// All bits but the top one, the largest signed 64-bit value.
constexpr std::uint64_t kNeverSigned = kNever >> 1;
// A REDR record's hash entry offset lies in an 8-byte entry of a table.
constexpr std::uint32_t kHashEntryAlignment = 8;

bool IsRecordSignature(BlockSignature s) {
    return s == BlockSignature::Url || s == BlockSignature::Redirect || s == BlockSignature::Leak;
}

// A location: at least one byte of text, no control character, then a NUL
// inside `rec`.
bool PrintableAt(std::string_view rec, std::uint64_t offset) {
    if (offset >= rec.size()) return false;
    const std::string_view rest = rec.substr(static_cast<std::size_t>(offset));
    const auto nul = rest.find('\0');
    // nul == 0 is an empty text, and npos means no terminator before the record's end.
    if (nul == 0 || nul == std::string_view::npos) return false;
    return std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(nul), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes below 0x20 and 0x7F are refused; bytes 0x80 and above pass.
        return u >= 0x20 && u != 0x7F;
    });
}

bool FileTimeHolds(std::uint64_t t, bool expiry) {
    // Zero holds as an unset time; only an expiry may also hold all ones or the largest signed
    // value.
    if (t == 0 || (t >= kEarliestTime && t < kLatestTime)) return true;
    return expiry && (t == kNever || t == kNeverSigned);
}

bool FatTimeHolds(std::uint32_t t) { return !IsBadFatTime({TimeForm::FatTime, t, false}); }

// Whether the URL or LEAK record `rec` holds together in layout `l`.
bool UrlStructureHolds(std::string_view rec, const fmt::UrlLayout& l, bool leak) {
    const unsigned char* p = BytesOf(rec);
    // Only a LEAK record's fields may hold the unset marker and be passed over; a URL record's
    // never are.
    const auto unset = [&](std::size_t at) { return leak && Le32(p + at) == fmt::kLeakUnset; };
    const std::uint32_t location = Le32(p + l.locationOffset);
    // The location must point past the layout's fixed part to printable text.
    if (unset(l.locationOffset) || location < l.fixedSize || !PrintableAt(rec, location)) {
        return false;
    }
    for (const std::size_t at : {l.primaryTime, l.secondaryTime}) {
        // A time is checked only when neither of its 32-bit halves holds the unset marker.
        if (!unset(at) && !unset(at + 4) && !FileTimeHolds(Le64(p + at), false)) return false;
    }
    if (l.expiryIsFileTime) {
        if (!FileTimeHolds(Le64(p + l.expiryTime), true)) return false;
    } else if (!unset(l.expiryTime) && !FatTimeHolds(Le32(p + l.expiryTime))) {
        return false;
    }
    return unset(l.lastCheckedTime) || FatTimeHolds(Le32(p + l.lastCheckedTime));
}

}  // namespace

std::uint64_t ClaimedRecordBytes(std::string_view head, std::uint64_t remaining) {
    // The head must reach past the block count field.
    if (head.size() < fmt::kRecordBlocks + 4 || !IsRecordSignature(SignatureAt(head))) return 0;
    const std::uint64_t bytes =
        std::uint64_t{Le32(BytesOf(head) + fmt::kRecordBlocks)} * fmt::kBlockSize;
    // A count of 3 blocks claims 384 bytes with 128-byte blocks; the claim is refused when it
    // exceeds kMaxRecordBytes or the bytes remaining.
    if (bytes == 0 || bytes > fmt::kMaxRecordBytes || bytes > remaining) return 0;
    return bytes;
}

std::size_t ValidateRecord(std::string_view bytes, Record& r, std::string& damage) {
    const std::uint64_t claimed = ClaimedRecordBytes(bytes, bytes.size());
    if (claimed == 0) return 0;
    std::string_view rec = bytes.substr(0, static_cast<std::size_t>(claimed));
    std::string cut;
    // A later block of the claimed span that begins with a signature cuts the record there: 4
    // claimed blocks with a signature at 256 are read as 256 bytes, and damage notes the cut.
    for (std::size_t b = fmt::kBlockSize; b < rec.size(); b += fmt::kBlockSize) {
        if (SignatureAt(rec.substr(b)) != BlockSignature::None) {
            cut = "its " + std::to_string(claimed / fmt::kBlockSize) +
                  " blocks run into the record " + std::to_string(b) +
                  " bytes on; read up to there";
            rec = rec.substr(0, b);
            break;
        }
    }
    const BlockSignature signature = SignatureAt(rec);
    const fmt::UrlLayout* layout = nullptr;
    if (signature == BlockSignature::Redirect) {
        const std::uint32_t entry = Le32(BytesOf(rec) + fmt::kRedirectHashEntry);
        // An entry of 0 passes; any other must lie at or past the data start and on an 8-byte
        // boundary.
        if ((entry != 0 && (entry < fmt::kDataStart || entry % kHashEntryAlignment != 0)) ||
            !PrintableAt(rec, fmt::kRedirectLocation)) {
            return 0;
        }
    } else {
        const bool leak = signature == BlockSignature::Leak;
        // The first layout is tried first, then the second, for URL records only.
        for (const fmt::UrlLayout* l : {&fmt::kUrlLayout52, &fmt::kUrlLayout47}) {
            if (UrlStructureHolds(rec, *l, leak)) {
                layout = l;
                break;
            }
            if (leak) break;  // LEAK records have one layout
        }
        if (layout == nullptr) return 0;
    }
    // r and damage change only once the structure holds; a refused candidate leaves both as they
    // were.
    r = Record{};
    r.status = RecordStatus::Carved;
    r.allocated = Allocation::Unknown;
    r.blocks = Le32(BytesOf(rec) + fmt::kRecordBlocks);
    // damage starts as the cut note, and the decoders may add to it.
    damage = cut;
    if (layout == nullptr) {
        r.type = RecordType::Redirect;
        DecodeRedirectLocation(rec, r, damage);
    } else {
        r.type = signature == BlockSignature::Leak ? RecordType::Leak : RecordType::Url;
        DecodeUrlRecord(rec, *layout, std::nullopt, r, damage);
    }
    // The bytes read, fewer than claimed after a cut.
    return rec.size();
}

std::optional<std::uint32_t> IndexFileHeaderAt(std::string_view bytes) {
    if (bytes.size() < fmt::kHeaderFileSize + 4) return std::nullopt;
    for (const std::string_view signature : {fmt::kSignature52, fmt::kSignature47}) {
        // The byte right after the signature must be NUL.
        if (bytes.starts_with(signature) && bytes[signature.size()] == '\0') {
            return Le32(BytesOf(bytes) + fmt::kHeaderFileSize);
        }
    }
    return std::nullopt;
}

}  // namespace tessaly
