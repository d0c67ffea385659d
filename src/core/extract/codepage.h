#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Windows-1252 bytes as UTF-8, for display. The five bytes the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same number; NUL stays NUL.
std::string Cp1252ToUtf8(std::string_view bytes);

// The Windows-1252 bytes of UTF-8 text, so that typed text can be looked for
// in stored bytes; nullopt when the text is not valid UTF-8 or holds a
// character the code page has no byte for.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// The length of the well-formed UTF-8 sequence that begins `s` (1 for an
// ASCII byte), or 0 when none does: no overlong forms, no surrogates,
// nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view s);

// Native text (file names and paths, UTF-8 on this system) made fit for a
// UTF-8 page: every well-formed UTF-8 sequence is kept, every byte that does
// not belong to one becomes U+FFFD, as the lists show such a name.
std::string NativeToUtf8(std::string_view bytes);

// Appends Cp1252ToUtf8(bytes) to `out`.
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);

// Appends NativeToUtf8(bytes) to `out`: text that must be UTF-8 (JSON, an
// HTML page) made from bytes that usually are, such as a file's path.
void AppendValidUtf8(std::string& out, std::string_view bytes);

// True when `bytes` are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

// Goes through `bytes` in order: character(c) for each well-formed UTF-8
// sequence c (one ASCII byte, or two to four bytes), stray(b) for each byte b
// that belongs to none.
template <typename Character, typename Stray>
void ForEachUtf8Character(std::string_view bytes, Character character, Stray stray) {
    for (std::size_t n = 0; !bytes.empty(); bytes.remove_prefix(n)) {
        n = Utf8SequenceLength(bytes);
        if (n == 0) {
            stray(static_cast<unsigned char>(bytes[0]));
            n = 1;
        } else {
            character(bytes.substr(0, n));
        }
    }
}

// The length of the control character that begins the UTF-8 text `text`: 1
// for a C0 control (NUL to 0x1F, tab and line breaks included) and DEL, 2 for
// a C1 control (U+0080 to U+009F, bytes C2 80 to C2 9F), 0 for anything else.
std::size_t ControlLength(std::string_view text);

// Appends `byte` written as \xhh (two lower-case hexadecimal digits), as
// every output shows a byte it does not write as it is.
void AppendHexEscape(std::string& out, unsigned char byte);

// Appends `byte` written as %HH (two upper-case hexadecimal digits), as an
// address or a body file's name holds a byte it does not hold as it is.
void AppendPercentEscape(std::string& out, unsigned char byte);

// Appends `bytes` (a path of this system, which is usually but not always
// UTF-8) as UTF-8 text from which they can be recovered: every byte outside a
// well-formed UTF-8 sequence is written \xhh, and when there is one, or the
// bytes themselves hold a backslash, an x and two hexadecimal digits, every
// backslash is doubled too. Any other text, an ordinary Windows path
// (C:\Users\...) included, is appended as it is. So a text that shows \x and
// two hexadecimal digits reads back by turning \\ into \ and \xhh into the
// byte hh; any other text is the bytes themselves.
void AppendRecoverableUtf8(std::string& out, std::string_view bytes);

}  // namespace tessaly
