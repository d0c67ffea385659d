/*
 * Converts text between Windows-1252 and UTF-8, checks that bytes are well-formed UTF-8, and
 * writes bytes as escapes. Utf8SequenceLength is the one validator. The code-page conversion,
 * AppendValidUtf8, IsUtf8, ForEachUtf8Character and AppendRecoverableUtf8 all step through their
 * input by its result, and each treats a result of 0 either as one stray byte or as failure. The
 * 32-entry table maps the bytes 0x80 to 0x9F both ways: forward by index and backward by a linear
 * search. Every other byte of the code page is its own code point. Several loops skip runs of
 * ASCII with find_if before doing any per-byte work.
 */
#include "core/extract/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/app/ascii_case.h"

namespace tessaly {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr std::array<std::uint16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Appended by AppendValidUtf8 once for each byte that is not part of a well-formed sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// True when `text` holds a backslash, an x and two hexadecimal digits: what
// reads as an escape.
bool HoldsHexEscape(std::string_view text) {
    // Each match needs two hex digits after it, and at + 3 < size makes sure both exist. The
    // search resumes at at + 1, so a later \x is still found after one that failed, as in
    // "\x\x4f".
    for (auto at = text.find("\\x"); at != std::string_view::npos; at = text.find("\\x", at + 1)) {
        if (at + 3 < text.size() && IsHexDigit(text[at + 2]) && IsHexDigit(text[at + 3]))
            return true;
    }
    return false;
}

}  // namespace

// Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF start no sequence. Only the second byte needs bounds
// that depend on the lead byte. For example, E0 9F BF is rejected as overlong because E0 needs a
// second byte of at least A0, and F4 90 80 80 is rejected because F4 allows at most 8F.
std::size_t Utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80;  // bounds of the second byte
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // s.size() < n catches a sequence cut off at the end of the input before any of its
    // continuation bytes is read.
    if (s.size() < n || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    }
    return n;
}

std::string NativeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    AppendValidUtf8(out, bytes);
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::size_t n = Utf8SequenceLength(utf8);
        if (n == 0) return std::nullopt;
        std::uint32_t cp = static_cast<unsigned char>(utf8[0]);
        if (n > 1) {
            // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for n = 2, 3 or 4.
            // For example, C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, which is written as the single
            // byte E9.
            cp &= 0x7Fu >> n;
            for (std::size_t i = 1; i < n; ++i)
                cp = cp << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
        }
        utf8.remove_prefix(n);
        // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in the code page.
        // Anything else must be found in the table: U+20AC is at index 0 and becomes byte 0x80,
        // while U+0080 itself is not in the table, so the conversion fails.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto at = std::find(kHighControls.begin(), kHighControls.end(), cp);
        if (at == kHighControls.end()) return std::nullopt;
        out += static_cast<char>(0x80 + (at - kHighControls.begin()));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    AppendCp1252AsUtf8(out, bytes);
    return out;
}

void AppendCp1252AsUtf8(std::string& out, std::string_view bytes) {
    // ASCII, most of any location, is copied as it is.
    const auto ascii = std::find_if(bytes.begin(), bytes.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    out.append(bytes.begin(), ascii);
    bytes.remove_prefix(static_cast<std::size_t>(ascii - bytes.begin()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Table entries go no higher than U+2122, so three UTF-8 bytes are always enough. Bytes
        // 0xA0 to 0xFF give two, for example E9 becomes C3 A9. The cp < 0x80 branch handles ASCII
        // that comes after the first high byte.
        const std::uint32_t cp = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

void AppendValidUtf8(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        // Runs of ASCII, most of any path or location, are copied whole.
        const auto ascii = std::find_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        out.append(bytes.begin(), ascii);
        bytes.remove_prefix(static_cast<std::size_t>(ascii - bytes.begin()));
        if (bytes.empty()) break;
        const std::size_t n = Utf8SequenceLength(bytes);
        // A stray byte costs one replacement and one byte of input, so the byte after it is
        // examined afresh. For example, a lead byte E2 followed by 'a' gives the replacement and
        // then 'a'.
        if (n == 0) {
            out += kReplacement;
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        }
    }
}

bool IsUtf8(std::string_view bytes) {
    for (;;) {
        // Runs of ASCII, most of any text, are passed over whole.
        const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        bytes.remove_prefix(static_cast<std::size_t>(high - bytes.begin()));
        if (bytes.empty()) return true;
        const std::size_t n = Utf8SequenceLength(bytes);
        // Any malformed or truncated sequence ends the scan with false; empty input counts as
        // UTF-8.
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
}

std::size_t ControlLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto b = static_cast<unsigned char>(text[0]);
    if (b < 0x20 || b == 0x7F) return 1;
    // C1 controls are U+0080 to U+009F, encoded as C2 80 to C2 9F. A lone C2 at the end of the
    // text, or C2 followed by anything else, gives 0.
    return b == 0xC2 && text.size() > 1 && static_cast<unsigned char>(text[1]) >= 0x80 &&
                   static_cast<unsigned char>(text[1]) <= 0x9F
               ? 2
               : 0;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

void AppendPercentEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

void AppendRecoverableUtf8(std::string& out, std::string_view bytes) {
    // Fast path: valid text with nothing that reads as an escape is appended unchanged,
    // backslashes included.
    if (IsUtf8(bytes) && !HoldsHexEscape(bytes)) {
        out += bytes;
        return;
    }
    ForEachUtf8Character(
        bytes,
        [&](std::string_view character) {
            // Inside a well-formed sequence only a one-byte character can be a backslash, so
            // checking the first byte is enough. The bytes a\x41 therefore come out as a\\x41,
            // which reads back to those same bytes.
            if (character[0] == '\\') out += '\\';
            out += character;
        },
        [&](unsigned char stray) { AppendHexEscape(out, stray); });
}

}  // namespace tessaly
