#include "core/extract/codepage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tessaly {
namespace {

using namespace std::string_literals;

TEST(Cp1252ToUtf8, MapsEveryRangeOfThePage) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"http://a/", "http://a/"},
        {"a\0b"s, "a\0b"s},  // NUL stays
        {"\x7F", "\x7F"},
        {"\x80", "\xE2\x82\xAC"},                                              // euro sign
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned
        {"\x83", "\xC6\x92"},                                                  // f with hook
        {"\x99", "\xE2\x84\xA2"},                                              // trade mark
        {"\x9F", "\xC5\xB8"},                                                  // Y with diaeresis
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},                          // Latin-1 half
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.in), c.out);
}

// Well-formed UTF-8 stays; every byte outside a well-formed sequence becomes
// one U+FFFD, as the window shows such a file name.
TEST(NativeToUtf8, KeepsValidUtf8AndReplacesEveryStrayByte) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"/srv/plain", "/srv/plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\0b"s, "a\0b"s},
        {"caf\xE9", "caf" + r},  // Windows-1252, not UTF-8
        {"\xE2\x82"
         "A",
         r + r + "A"},                        // cut short
        {"\xF0\x9F", r + r},                  // cut short at the end
        {"\xC0\xAF", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\x80\xBF\xFE\xFF", r + r + r + r},  // no lead byte
    };
    for (const auto& c : cases) EXPECT_EQ(NativeToUtf8(c.in), c.out) << c.in;
}

// The bytes back from AppendRecoverableUtf8's text, read as its users are
// told to: a text that shows \x and two hex digits turns \\ into \ and \xhh
// into the byte; any other text is the bytes.
std::string Recover(const std::string& text) {
    const auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    bool escaped = false;
    for (std::size_t at = text.find("\\x"); at != std::string::npos; at = text.find("\\x", at + 1))
        escaped = escaped || (at + 3 < text.size() && isHex(text[at + 2]) && isHex(text[at + 3]));
    if (!escaped) return text;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
        } else if (text[i + 1] == '\\') {
            bytes += text[++i];
        } else {
            EXPECT_EQ(text[i + 1], 'x') << text;
            bytes += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        }
    }
    return bytes;
}

// Paths keep what they hold: UTF-8 and ordinary Windows paths as they are,
// and whatever else comes back byte for byte from text that is UTF-8.
TEST(AppendRecoverableUtf8, WritesUtf8FromWhichThePathComesBack) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"/srv/plain/index.dat", "/srv/plain/index.dat"},
        {"/data/caf\xC3\xA9/index.dat", "/data/caf\xC3\xA9/index.dat"},
        {"C:\\Users\\bob\\index.dat", "C:\\Users\\bob\\index.dat"},
        {"C:\\xampp\\x1\\", "C:\\xampp\\x1\\"},  // \x without two hex digits
        {"/ev/dir\xFF/index.dat", "/ev/dir\\xff/index.dat"},
        {"C:\\caf\xE9\\index.dat", "C:\\\\caf\\xe9\\\\index.dat"},
        {"C:\\x41\\index.dat", "C:\\\\x41\\\\index.dat"},  // looks like an escape itself
        {"\\\\xfF", "\\\\\\\\xfF"},
        {"\xE2\x82/\xED\xA0\x80", "\\xe2\\x82/\\xed\\xa0\\x80"},  // cut short, a surrogate
        {"a\0b\x01"s, "a\0b\x01"s},  // controls are UTF-8: the formats escape them
    };
    for (const auto& c : cases) {
        std::string out = "<";
        AppendRecoverableUtf8(out, c.in);
        EXPECT_EQ(out, "<" + c.out) << c.in;
        EXPECT_TRUE(IsUtf8(out)) << out;
        EXPECT_EQ(Recover(c.out), c.in) << c.out;
    }
}

}  // namespace
}  // namespace tessaly
