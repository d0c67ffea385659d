#include "core/records/raw_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessaly {
namespace {

Record At(std::uint64_t offset, std::uint32_t blocks, std::optional<std::string_view> location) {
    Record r;
    r.offset = offset;
    r.blocks = blocks;
    r.location = location;
    return r;
}

// A file of 0x300 bytes whose every byte is its offset's low byte.
std::string File() {
    std::string bytes(0x300, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

TEST(ReadRecordBlocks, ItsBlocksFromItsOffsetOneAtLeastCutAtTheEnd) {
    const std::string file = File();
    const struct {
        const char* name;
        std::uint64_t offset;
        std::uint32_t blocks;
        std::size_t size;
    } cases[] = {
        {"two blocks", 0x100, 2, 0x100},
        {"a block count of 0 is one block", 0x80, 0, 0x80},
        {"the end of the file cuts it", 0x280, 4, 0x80},
        {"past the end: nothing", 0x400, 1, 0},
        {"a damaged count reads no more than the most", 0, 0xFFFFFFFF, 0x300},
    };
    for (const auto& c : cases) {
        BufferSource source(file);
        const auto read = ReadRecordBlocks(source, At(c.offset, c.blocks, std::nullopt));
        ASSERT_TRUE(read.ok()) << c.name;
        EXPECT_EQ(*read, file.substr(std::min<std::size_t>(c.offset, file.size()), c.size))
            << c.name;
    }
}

TEST(ReadRecordBlocks, AFailedReadGivesTheSystemsReason) {
    struct Failing final : ByteSource {
        Result<std::size_t> readAt(std::uint64_t, std::span<unsigned char>) override {
            return SystemError::FromNumber(5);
        }
        std::uint64_t size() const override { return 1024; }
    } source;
    const auto read = ReadRecordBlocks(source, At(0, 1, std::nullopt));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().number, 5);
}

TEST(LocationSpan, WhereTheLocationLiesInTheBlocks) {
    const std::string blocks = std::string("URL \x02\0\0\0", 8) + "http://a.example/\0pad";
    EXPECT_EQ(LocationSpan(blocks, At(0, 1, "http://a.example/")),
              std::make_pair(std::size_t{8}, std::size_t{25}));
    EXPECT_EQ(LocationSpan(blocks, At(0, 1, "http://b.example/")), std::nullopt);  // changed
    EXPECT_EQ(LocationSpan(blocks, At(0, 1, "")), std::nullopt);
    EXPECT_EQ(LocationSpan(blocks, At(0, 1, std::nullopt)), std::nullopt);
}

TEST(HexDumpLine, OffsetHexAndTextInFixedColumns) {
    EXPECT_EQ(HexDumpLine(std::string("URL \x02\0\0\0http://a.ex", 19), 0x5000),
              "00005000  55 52 4C 20 02 00 00 00 68 74 74 70 3A 2F 2F 61  URL ....http://a");
    // A short last line keeps the text column where the others have it;
    // bytes past ASCII show as dots.
    const std::string shortLine = HexDumpLine("\xE9\x7F~", 0xABCDEF12);
    EXPECT_EQ(shortLine, "ABCDEF12  E9 7F 7E" + std::string(TextColumnOf(0) - 18, ' ') + "..~");
    EXPECT_EQ(shortLine.substr(HexColumnOf(1), 2), "7F");
    EXPECT_EQ(shortLine[TextColumnOf(2)], '~');
}

}  // namespace
}  // namespace tessaly
