#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/record.h"
#include "platform/byte_source.h"

namespace tessaly {

// One cookie of a cookie file as stored. Internet Explorer writes each cookie
// as nine lines: its name, its value, "host/path", its flags (decimal), the
// expiry time's low and high 32 bits, the creation time's low and high 32
// bits (decimal, together a FILETIME in UTC) and a line "*".
struct Cookie {
    std::uint64_t offset = 0;  // where its first line begins in the file
    // The texts as stored (Windows-1252 in practice), unset when the cookie
    // has no such line.
    std::optional<std::string> name;
    std::optional<std::string> value;
    std::optional<std::string> host;  // the third line up to its first '/'
    std::optional<std::string> path;  // from that '/' on ("/" at least when there is one)
    std::optional<std::uint32_t> flags;
    StoredTime expiry;    // FileTime; None when its lines are missing or no numbers
    StoredTime creation;  // FileTime; None likewise
    // What is wrong with it, "; " between the faults; empty when it is whole.
    std::string damage;
};

// What a cookie file holds: its cookies in file order and what is wrong with
// the file as a whole.
struct CookieFile {
    std::vector<Cookie> cookies;
    // Faults of the file, one a line: NUL bytes (binary content), a file
    // larger than any cookie file that was read only in part.
    std::vector<std::string> notes;
};

// The flags Internet Explorer keeps with a cookie, by their bits.
inline constexpr std::uint32_t kCookieSecure = 0x1;
inline constexpr std::uint32_t kCookieHttpOnly = 0x2000;

// Appends the names of the flags set in `flags`, separated by single spaces
// ("secure ie6 httponly"), each bit without a name as 0x and eight hex digits;
// appends nothing for 0.
void AppendCookieFlagNames(std::string& out, std::uint32_t flags);

// Reads the cookies of the text of a cookie file. Lines end in LF or CR LF.
// A line "*" ends a cookie; as its name or value (the first two lines) it is
// taken for text when the lines after it make the cookie whole. A cookie of
// other than eight lines, a number that is none or out of range, a NUL byte in
// a line, and a file that ends inside a cookie are said in the cookie's
// damage; empty lines between cookies are skipped. Never fails: any bytes give
// some cookies and notes. Linear in the size of `text`.
CookieFile ParseCookieFile(std::string_view text);

// The most a cookie file is read: Internet Explorer keeps a few kilobytes a
// site, so a larger file is damaged or no cookie file.
inline constexpr std::uint64_t kMaxCookieFileBytes = 1 << 20;

// Reads the cookie file in `source`: its first kMaxCookieFileBytes at most (a
// note says when there was more), parsed as ParseCookieFile does. A read error
// is the system's error.
Result<CookieFile> ReadCookieFile(ByteSource& source);

}  // namespace tessaly
