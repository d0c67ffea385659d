/*
 * Checks the pages of an ESE database read through a ByteSource. ReadDatabaseHeader decodes and
 * verifies the file header, FindHeaderCopy locates a verified copy of it, and HeaderCopySource
 * serves bytes from that copy in place of the header's. CheckPages reads the pages in batches,
 * gives each a PageState through CheckPage, and records its owner and whether its entries fit.
 * PagesLeftOutSource rewrites the pages it is given in every read so that each seems to hold one
 * empty entry.
 */
#include "webcache/page_check.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tessaly::webcache {

namespace {

constexpr std::uint32_t kChecksumSeed = 0x89ABCDEF;
constexpr std::size_t kBlockBytes = 8192;
constexpr std::size_t kExtendedChecksums = 40;
constexpr std::size_t kFlagsOffset = 36;
constexpr std::uint32_t kNewChecksumFlag = 0x2000;
constexpr std::size_t kOwnerOffset = 24;
constexpr std::size_t kEntryCountOffset = 34;
constexpr std::uint32_t kExtendedHeaderRevision = 0x11;
constexpr std::size_t kLargePage = 16384;
constexpr std::size_t kStateOffset = 52;
constexpr std::size_t kRevisionOffset = 232;
constexpr std::size_t kPageSizeOffset = 236;
// The pages are read this many bytes at a time, at least one page.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The XOR of the little-endian 32-bit words of `bytes` (a multiple of 4
// long), 8 bytes at a time; `nonzero` tells whether any byte was not 0.
static_assert(std::endian::native == std::endian::little, "8 bytes read as two 32-bit words");
// Reading 8 bytes as one uint64 and folding its halves at the end equals XORing every 32-bit word,
// since XOR ignores order. For words 1, 2, 3 (12 bytes), x holds 2 and 1, folding gives 3, and the
// trailing word makes it 0. Bytes past the last multiple of 4 are ignored.
std::uint32_t XorOfWords(std::string_view bytes, bool* nonzero = nullptr) {
    std::uint64_t x = 0, any = 0;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        x ^= word;
        any |= word;
    }
    auto folded = static_cast<std::uint32_t>(x ^ (x >> 32));
    if (at + 4 <= bytes.size()) {
        folded ^= Le32(bytes, at);
        any |= Le32(bytes, at);
    }
    if (nonzero != nullptr) *nonzero = any != 0;
    return folded;
}

}  // namespace

std::optional<DatabaseHeader> ReadDatabaseHeader(std::string_view first) {
    if (first.size() < kDatabaseHeaderBytes) return std::nullopt;
    const std::string_view header = first.substr(0, kDatabaseHeaderBytes);
    DatabaseHeader h;
    h.state = Le32(header, kStateOffset);
    h.formatRevision = Le32(header, kRevisionOffset);
    h.pageSize = Le32(header, kPageSizeOffset);
    // The word at offset 0 must equal the seed XORed with every later word of the header. A
    // mismatch only clears the flag; the header is still returned.
    h.checksumMatches = (kChecksumSeed ^ XorOfWords(header.substr(4))) == Le32(header, 0);
    return h;
}

std::optional<std::uint64_t> FindHeaderCopy(ByteSource& source) {
    std::vector<unsigned char> buf(kDatabaseHeaderBytes);
    // Each page size is tried as the offset of the copy. The copy must verify, name that same page
    // size, and hold the expected four bytes at offset 4. A short read just fails that size, but a
    // read error ends the search.
    for (const std::uint64_t pageSize : {4096u, 8192u, 16384u, 32768u}) {
        const Result<std::size_t> got = source.readAt(pageSize, buf);
        if (!got) return std::nullopt;
        const std::string_view bytes(reinterpret_cast<const char*>(buf.data()), *got);
        const auto header = ReadDatabaseHeader(bytes);
        if (header && header->checksumMatches && header->pageSize == pageSize &&
            bytes.substr(4, 4) == std::string_view("\xEF\xCD\xAB\x89", 4)) {
            return pageSize;
        }
    }
    return std::nullopt;
}

// Bytes below length_ come from from_ plus the offset, and the rest come from the offset itself,
// so a read across the boundary is split. With length_ 100 and from_ 8192, 30 bytes at 90 take 10
// bytes from 8282 and 20 from 100. A short read stops the loop with the count so far.
Result<std::size_t> HeaderCopySource::readAt(std::uint64_t offset, std::span<unsigned char> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const std::uint64_t at = offset + done;
        const bool inHeader = at < length_;
        const std::size_t want = static_cast<std::size_t>(
            inHeader ? std::min<std::uint64_t>(into.size() - done, length_ - at)
                     : into.size() - done);
        const Result<std::size_t> got =
            source_.readAt(inHeader ? from_ + at : at, into.subspan(done, want));
        if (!got) return got.error();
        done += *got;
        if (*got < want) break;
    }
    return done;
}

PageState CheckPage(std::string_view page, std::uint64_t number) {
    bool nonzero = false;
    (void)XorOfWords(page.substr(0, page.size() / 4 * 4), &nonzero);
    if (!nonzero && std::all_of(page.begin() + static_cast<std::ptrdiff_t>(page.size() / 4 * 4),
                                page.end(), [](char c) { return c == '\0'; })) {
        return PageState::Empty;
    }
    if (page.size() < kExtendedChecksums || page.size() % 4 != 0) return PageState::Unchecked;
    if ((Le32(page, kFlagsOffset) & kNewChecksumFlag) == 0) {
        return page.size() > kBlockBytes ? PageState::Foreign : PageState::Unchecked;
    }
    const auto pageNumber = static_cast<std::uint32_t>(number);
    // Pages over 8192 bytes are checked per 8192-byte block. In a 32768-byte page, block 0's
    // checksum is at offset 0 and covers bytes 8 onward, while blocks 1 to 3 store theirs at 40,
    // 48 and 56 and cover the whole block. Each is XORed with the page number's low 32 bits.
    const std::size_t blocks =
        page.size() > kBlockBytes ? (page.size() + kBlockBytes - 1) / kBlockBytes : 1;
    // All stored checksums must lie inside the first block and the page.
    if (kExtendedChecksums + 8 * (blocks - 1) > std::min(page.size(), kBlockBytes)) {
        return PageState::Unchecked;
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::string_view block =
            page.substr(b * kBlockBytes, blocks == 1 ? page.size() : kBlockBytes);
        const std::uint32_t stored =
            b == 0 ? Le32(page, 0) : Le32(page, kExtendedChecksums + 8 * (b - 1));
        const std::uint32_t computed =
            (b == 0 ? XorOfWords(block.substr(8)) : XorOfWords(block)) ^ pageNumber;
        if (stored != computed) return PageState::Mismatch;
    }
    return PageState::Matches;
}

std::uint32_t PageOwner(std::string_view page) {
    return page.size() >= kOwnerOffset + 4 ? Le32(page, kOwnerOffset) : 0;
}

bool EntriesFitPage(std::string_view page, const DatabaseHeader& header) {
    const bool large =
        header.formatRevision >= kExtendedHeaderRevision && page.size() >= kLargePage;
    // From format revision 0x11 on, pages of 16384 bytes or more have an 80-byte header and 15-bit
    // entry fields; all other pages have a 40-byte header and 13-bit fields.
    const std::size_t headerBytes = large ? 80 : 40;
    const unsigned mask = large ? 0x7FFF : 0x1FFF;
    if (page.size() <= headerBytes) return false;
    const std::size_t dataBytes = page.size() - headerBytes;
    const std::size_t count = Le16(page, kEntryCountOffset);
    if (count * 4 > dataBytes) return false;
    // Entries are 4 bytes each, read backwards from the page's end, with the size first and then
    // the offset within the data area. On an 8192-byte page (8152 data bytes), offset 8100 with
    // size 60 ends at 8160 and fails. A count of 0 fits.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = page.size() - 4 * (i + 1);
        const std::size_t size = Le16(page, at) & mask;
        const std::size_t offset = Le16(page, at + 2) & mask;
        if (offset >= dataBytes || size > dataBytes - offset) return false;
    }
    return true;
}

Result<std::size_t> PagesLeftOutSource::readAt(std::uint64_t offset,
                                               std::span<unsigned char> into) {
    const Result<std::size_t> got = source_.readAt(offset, into);
    if (!got || pageSize_ == 0) return got;
    const std::uint64_t end = offset + *got;
    // Page n lies at (n + 1) * page size.
    const std::uint64_t firstBlock = offset / pageSize_;
    // lower_bound needs pages_ sorted. Since block b is page b - 1, the search starts one below.
    // For example, with page size 4096, a read at 12288 starts at page 2, which begins at 12288.
    auto page = std::lower_bound(pages_.begin(), pages_.end(), firstBlock > 0 ? firstBlock - 1 : 0);
    for (; page != pages_.end() && (*page + 1) * pageSize_ < end; ++page) {
        const std::uint64_t start = (*page + 1) * pageSize_;
        // The entry count 1, and that entry (the last 4 bytes) empty.
        const std::pair<std::uint64_t, unsigned char> bytes[] = {
            {start + kEntryCountOffset, 1}, {start + kEntryCountOffset + 1, 0},
            {start + pageSize_ - 4, 0},     {start + pageSize_ - 3, 0},
            {start + pageSize_ - 2, 0},     {start + pageSize_ - 1, 0}};
        for (const auto& [at, value] : bytes) {
            // Only bytes inside the read are changed, so a read covering part of a page sees the
            // same rewritten values as a whole-page read.
            if (at >= offset && at < end) into[static_cast<std::size_t>(at - offset)] = value;
        }
    }
    return got;
}

Result<PageMap> CheckPages(ByteSource& source, const DatabaseHeader& header) {
    PageMap map;
    const std::uint64_t pageSize = header.pageSize;
    const std::uint64_t size = source.size();
    if (pageSize == 0 || size <= 2 * pageSize) return map;
    // The first two blocks hold the header and its copy. With page size 4096, a 20480-byte file
    // has pages 1 to 3. At 20481 bytes it has 4, and the fourth, holding one byte, becomes
    // Missing.
    const std::uint64_t pages = (size - 1) / pageSize - 1;  // the last may be cut short
    map.states.reserve(static_cast<std::size_t>(pages));
    map.owners.reserve(static_cast<std::size_t>(pages));
    const std::size_t perRead =
        static_cast<std::size_t>(std::max<std::uint64_t>(1, kReadBytes / pageSize));
    std::vector<unsigned char> buf(static_cast<std::size_t>(perRead * pageSize));
    for (std::uint64_t first = 1; first <= pages; first += perRead) {
        const std::uint64_t offset = (first + 1) * pageSize;
        const Result<std::size_t> got = source.readAt(offset, buf);
        if (!got) return got.error();
        const std::string_view bytes(reinterpret_cast<const char*>(buf.data()), *got);
        for (std::uint64_t n = first; n < first + perRead && n <= pages; ++n) {
            const std::uint64_t at = (n - first) * pageSize;
            // A short read makes the rest of its batch Missing, while a read error ends the whole
            // check.
            if (at + pageSize > bytes.size()) {
                map.states.push_back(PageState::Missing);
                map.owners.push_back(0);
                continue;
            }
            const std::string_view page =
                bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(pageSize));
            const PageState state = CheckPage(page, n);
            map.states.push_back(state);
            // states and owners run in step, with page n at index n - 1. Empty, Foreign and
            // Missing pages get owner 0 and no entry check. entriesOutside comes out in ascending
            // order.
            const bool hasHeader = state == PageState::Matches || state == PageState::Mismatch ||
                                   state == PageState::Unchecked;
            map.owners.push_back(hasHeader ? PageOwner(page) : 0);
            if (hasHeader && !EntriesFitPage(page, header)) map.entriesOutside.push_back(n);
        }
    }
    return map;
}

}  // namespace tessaly::webcache
