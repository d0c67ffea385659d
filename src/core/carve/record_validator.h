#pragma once

// Telling records from other bytes where no index file says what is where:
// at a 128-byte boundary of a disk image, a page file or a memory dump. A
// candidate is taken only when its whole structure holds, so that random
// bytes and text that happens to hold "URL " or "LEAK" give nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/record.h"

namespace tessaly {

// How many bytes the record that `head` (its first 8 bytes at least)
// begins claims: its block count times 128. 0 when `head` begins no record:
// no URL, REDR or LEAK signature, a block count of 0, over 1 MiB, or more
// than the `remaining` bytes of the source from there.
std::uint64_t ClaimedRecordBytes(std::string_view head, std::uint64_t remaining);

// Reads the record `bytes` begins, when its structure holds; `bytes` are
// at least its claimed bytes (ClaimedRecordBytes), or all the source has
// left. The record ends where it claims to, or earlier at a block that
// begins another record or table (a damage note). It holds when:
// - URL and LEAK: the location offset lies past the fixed fields and inside
//   the record; the time fields hold 0, a FILETIME from 1970 to 2107 (an
//   expiry also "never") or a valid FAT date and time (all ones: none); a
//   LEAK record's unset fields (0xDEADBEEF) count as unset. A URL record is
//   tried in the 5.2 layout, then in the 4.7 layout;
// - REDR: the hash entry offset is 0 or an entry's place (past the header,
//   a multiple of 8);
// - all: the location is printable text (no control character) of at least
//   one byte, ended by a NUL inside the record.
// Then `r` is the record as the records reader decodes it (without a cache
// folder name or a redirect target, which only the file knows), status
// Carved, allocation Unknown, offset 0; its texts point into `bytes`;
// `damage` says what else is wrong with it. Returns the bytes the record
// takes (a multiple of 128), 0 when `bytes` begin no record.
std::size_t ValidateRecord(std::string_view bytes, Record& r, std::string& damage);

// When `bytes` begin an index file's header ("Client UrlCache MMF Ver 5.2"
// or "Ver 4.7" and its NUL, then the length field): the file length it
// declares.
std::optional<std::uint32_t> IndexFileHeaderAt(std::string_view bytes);

}  // namespace tessaly
