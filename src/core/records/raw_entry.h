#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/records/record.h"
#include "platform/byte_source.h"

namespace tessaly {

// The most bytes of a record that its raw view reads: a record whose stored
// block count is larger (a damaged one) shows only its first bytes.
inline constexpr std::size_t kMostRawBytes = 64 * 1024;

// The bytes of a record's blocks as the file holds them now: the stored
// block count times the block size from its offset (one block at least, at
// most kMostRawBytes), fewer at the end of the file. The system's error when
// the read fails.
Result<std::string> ReadRecordBlocks(ByteSource& source, const Record& record);

// Where the record's location lies in `bytes` (its blocks, as read): the
// first place that holds it whole, [first, end); nullopt when it has no
// location or the bytes do not hold it (the file changed).
std::optional<std::pair<std::size_t, std::size_t>> LocationSpan(std::string_view bytes,
                                                                const Record& record);

// The raw view is lines of kHexBytesPerLine bytes: the file offset of the
// line's first byte in eight hex digits, each byte in two hex digits, then
// the bytes as text (printable ASCII as itself, every other byte '.'):
//   "00004000  55 52 4C 20 03 00 00 00 ...  URL ...."
inline constexpr std::size_t kHexBytesPerLine = 16;
std::string HexDumpLine(std::string_view bytes, std::uint64_t offset);
// The columns (0-based) at which byte `i` of a line shows: its two hex
// digits, and its character.
constexpr std::size_t HexColumnOf(std::size_t i) { return 10 + 3 * i; }
constexpr std::size_t TextColumnOf(std::size_t i) { return 10 + 3 * kHexBytesPerLine + 1 + i; }

}  // namespace tessaly
