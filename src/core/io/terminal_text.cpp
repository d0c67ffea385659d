#include "core/io/terminal_text.h"

#include "core/extract/codepage.h"

namespace tessaly {

namespace {

bool PrintableAscii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// The length of the well-formed UTF-8 sequence of a character from U+00A0 up
// that begins `text`; 0 when none does (U+0080..U+009F are the C1 controls).
std::size_t PrintableUtf8Length(std::string_view text) {
    const std::size_t length = Utf8SequenceLength(text);
    return length < 2 || ControlLength(text) != 0 ? 0 : length;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (PrintableAscii(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (const std::size_t n = utf8 && c >= 0x80 ? PrintableUtf8Length(text.substr(i)) : 0;
            n != 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        AppendHexEscape(out, c);
        ++i;
    }
    return out;
}

std::string EscapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            AppendHexEscape(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tessaly
