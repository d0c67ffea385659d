#pragma once

// The header and the pages of an ESE database held against their checksums.
// The ESE library reads a page whatever its checksums say, and a table whose
// root page was wiped reads as a table without rows; these checks say which
// pages do not hold what was written, so that the reader can say so.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_source.h"

namespace tessaly::webcache {

// What the reader needs of the database header (the first 4096 bytes).
struct DatabaseHeader {
    std::uint32_t state = 0;           // 2 dirty shutdown, 3 clean shutdown, ...
    std::uint32_t formatRevision = 0;  // 0x11 and later: pages of 16 and 32 KiB
    std::uint32_t pageSize = 0;
    // The header's checksum (a XOR of its 32-bit words from offset 4 on,
    // starting from 0x89ABCDEF) matches what it holds.
    bool checksumMatches = false;
};
inline constexpr std::size_t kDatabaseHeaderBytes = 4096;

// The header of the database whose first bytes are `first`; nullopt when
// they are fewer than kDatabaseHeaderBytes.
std::optional<DatabaseHeader> ReadDatabaseHeader(std::string_view first);

// The offset of the header's copy (the second page, at one page size from
// the start) when it matches its checksum and names that page size: 4, 8,
// 16 or 32 KiB are tried. nullopt when there is none, or on a read error.
std::optional<std::uint64_t> FindHeaderCopy(ByteSource& source);

// `source` with its first `length` bytes read from `from` instead: a
// database whose header is damaged, read with the header's copy.
class HeaderCopySource final : public ByteSource {
  public:
    HeaderCopySource(ByteSource& source, std::uint64_t from, std::uint64_t length)
        : source_(source), from_(from), length_(length) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override;
    std::uint64_t size() const override { return source_.size(); }

  private:
    ByteSource& source_;
    std::uint64_t from_;
    std::uint64_t length_;
};

// What the checksums of one page say.
enum class PageState : std::uint8_t {
    Matches,
    Mismatch,   // some part of the page does not hold what its checksum says
    Empty,      // all zeros: a page never written (or wiped)
    Foreign,    // data, but no page header: a page of more than 8 KiB without the
                // newer checksum, which every page that size carries
    Unchecked,  // no checksum of the form checked here (an older database format)
    Missing,    // the file ends before the page does
};

// The state of page `number` (at offset (number + 1) * page size) whose
// bytes are `page`. Pages that carry the newer checksum (flag 0x2000 of the
// page's flags at offset 36) are checked: a page of at most 8 KiB as one
// block, a larger one as blocks of 8 KiB. Each block's 32-bit checksum is
// the XOR of its 32-bit words and the page number; the first block leaves
// out the page's first 8 bytes (the checksum itself) and keeps its checksum
// there, the others keep theirs in the extended header (8 bytes each from
// offset 40).
PageState CheckPage(std::string_view page, std::uint64_t number);

// The tree a page belongs to: the object id at offset 24 of its header (0
// for a page too short to have one).
std::uint32_t PageOwner(std::string_view page);

// Whether every entry of a page lies inside it. A page keeps a list of its
// entries (its rows, or the pages below it) at its end: 4 bytes an entry, the
// last entry first, as many as the 16-bit count at offset 34 says; each
// entry is a 2-byte size and a 2-byte offset into the page's data area (the
// page after its header: 80 bytes from format revision 0x11 on in pages of
// 16 KiB or more, 40 bytes otherwise), 15 bits each in those larger pages,
// 13 bits in the others. A page written only in part (a dirty database
// copied while it was being written) has entries from two versions, and
// some point outside it; the ESE library then reads none of its table.
bool EntriesFitPage(std::string_view page, const DatabaseHeader& header);

// Every page of the database, checked.
struct PageMap {
    std::vector<PageState> states;      // of page 1 on
    std::vector<std::uint32_t> owners;  // of page 1 on; 0 for a page without a header
    // The pages with a header some of whose entries point outside the page
    // (EntriesFitPage), in page order.
    std::vector<std::uint64_t> entriesOutside;
    PageState state(std::uint64_t page) const {
        return page >= 1 && page <= states.size() ? states[page - 1] : PageState::Missing;
    }
};

// Reads every page of the database in `source` after its two header pages,
// `header.pageSize` bytes at a time (a page the file ends inside is
// Missing); the read error when a read fails.
Result<PageMap> CheckPages(ByteSource& source, const DatabaseHeader& header);

// `source` with each page of `pages` (sorted) read as a page without
// entries: its header as it is, an entry count of 1 and that one entry
// empty. The ESE library then reads its tree past such a page, where one
// page whose entries point outside it would cost the whole table.
class PagesLeftOutSource final : public ByteSource {
  public:
    PagesLeftOutSource(ByteSource& source, std::uint32_t pageSize, std::vector<std::uint64_t> pages)
        : source_(source), pageSize_(pageSize), pages_(std::move(pages)) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override;
    std::uint64_t size() const override { return source_.size(); }

  private:
    ByteSource& source_;
    std::uint32_t pageSize_;
    std::vector<std::uint64_t> pages_;
};

}  // namespace tessaly::webcache
