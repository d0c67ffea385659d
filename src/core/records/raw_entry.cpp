#include "core/records/raw_entry.h"

#include <algorithm>
#include <span>

#include "core/records/index_dat_format.h"

namespace tessaly {

Result<std::string> ReadRecordBlocks(ByteSource& source, const Record& record) {
    const std::uint64_t blocks = std::max<std::uint64_t>(record.blocks, 1);
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(blocks * indexdat::kBlockSize, kMostRawBytes));
    std::string bytes(want, '\0');
    std::size_t got = 0;
    while (got < want) {
        auto read = source.readAt(
            record.offset + got,
            std::span(reinterpret_cast<unsigned char*>(bytes.data()) + got, want - got));
        if (!read) return read.error();
        if (*read == 0) break;  // the end of the file
        got += *read;
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::pair<std::size_t, std::size_t>> LocationSpan(std::string_view bytes,
                                                                const Record& record) {
    if (!record.location || record.location->empty()) return std::nullopt;
    const std::size_t at = bytes.find(*record.location);
    if (at == std::string_view::npos) return std::nullopt;
    return std::make_pair(at, at + record.location->size());
}

std::string HexDumpLine(std::string_view bytes, std::uint64_t offset) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    bytes = bytes.substr(0, std::min(bytes.size(), kHexBytesPerLine));
    std::string line(TextColumnOf(0), ' ');
    for (int i = 7; i >= 0; --i, offset >>= 4)
        line[static_cast<std::size_t>(i)] = kHex[offset & 15];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        line[HexColumnOf(i)] = kHex[b >> 4];
        line[HexColumnOf(i) + 1] = kHex[b & 15];
        line += b >= 0x20 && b < 0x7f ? static_cast<char>(b) : '.';
    }
    return line;
}

}  // namespace tessaly
