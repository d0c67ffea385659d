#include "core/cookies/cookie_file.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tessaly {
namespace {

// The lines of a cookie before its "*".
constexpr std::size_t kCookieLines = 8;
constexpr std::string_view kEnd = "*";

// What each line holds, for the damage notes.
constexpr std::array<std::string_view, kCookieLines> kLineNames{"name",
                                                                "value",
                                                                "host and path",
                                                                "flags",
                                                                "expiry time (low)",
                                                                "expiry time (high)",
                                                                "creation time (low)",
                                                                "creation time (high)"};

struct Line {
    std::uint64_t offset;
    std::string_view text;
};

// The lines of `text`, each without its LF or CR LF; a last line without an
// end counts when it holds anything.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t eol = text.find('\n', at);
        const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
        std::string_view line = text.substr(at, end - at);
        if (eol != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back({at, line});
        if (eol == std::string_view::npos) break;
        at = eol + 1;
    }
    return lines;
}

void AddDamage(Cookie& cookie, std::string_view what) {
    if (!cookie.damage.empty()) cookie.damage += "; ";
    cookie.damage += what;
}

// A decimal u32, or the reason it is none.
std::optional<std::uint32_t> ParseNumber(std::string_view text, Cookie& cookie,
                                         std::string_view field) {
    std::uint64_t value = 0;
    bool digits = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFu) break;
    }
    if (!digits) {
        AddDamage(cookie, std::string(field) + " is no number");
        return std::nullopt;
    }
    if (value > 0xFFFFFFFFu) {
        AddDamage(cookie, std::string(field) + " is out of range");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The FILETIME of two lines (low, high) from `first`, when both are numbers.
StoredTime ParseTime(const std::vector<std::string_view>& fields, std::size_t first,
                     Cookie& cookie) {
    if (fields.size() <= first + 1) return {};
    const auto low = ParseNumber(fields[first], cookie, kLineNames[first]);
    const auto high = ParseNumber(fields[first + 1], cookie, kLineNames[first + 1]);
    if (!low || !high) return {};
    return {TimeForm::FileTime, std::uint64_t{*high} << 32 | *low, false};
}

// The cookie of the lines `fields` (at most kCookieLines of them).
Cookie MakeCookie(std::uint64_t offset, const std::vector<std::string_view>& fields) {
    Cookie c;
    c.offset = offset;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].find('\0') != std::string_view::npos) {
            AddDamage(c, std::string("a NUL byte in its ").append(kLineNames[i]));
        }
    }
    if (fields.size() > 0) c.name = std::string(fields[0]);
    if (fields.size() > 1) c.value = std::string(fields[1]);
    if (fields.size() > 2) {
        const std::string_view hostPath = fields[2];
        const std::size_t slash = hostPath.find('/');
        c.host = std::string(hostPath.substr(0, slash));
        c.path =
            slash == std::string_view::npos ? std::string() : std::string(hostPath.substr(slash));
    }
    if (fields.size() > 3) c.flags = ParseNumber(fields[3], c, kLineNames[3]);
    c.expiry = ParseTime(fields, 4, c);
    c.creation = ParseTime(fields, 6, c);
    return c;
}

}  // namespace

void AppendCookieFlagNames(std::string& out, std::uint32_t flags) {
    // Internet Explorer's own names for the bits (WinINet's INTERNET_COOKIE_*).
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 15> kNames{{
        {0x1, "secure"},
        {0x2, "session"},
        {0x10, "third-party"},
        {0x20, "prompt-required"},
        {0x40, "evaluate-p3p"},
        {0x80, "apply-p3p"},
        {0x100, "p3p-enabled"},
        {0x200, "restricted"},
        {0x400, "ie6"},
        {0x800, "legacy"},
        {0x1000, "non-script"},
        {kCookieHttpOnly, "httponly"},
        {0x4000, "host-only"},
        {0x8000, "apply-host-only"},
        {0x10000, "persistent-host-only"},
    }};
    static constexpr char kHex[] = "0123456789abcdef";
    bool first = true;
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((flags & bit) == 0) continue;
        if (!first) out += ' ';
        first = false;
        std::string_view name;
        for (const auto& [value, text] : kNames) {
            if (value == bit) name = text;
        }
        if (!name.empty()) {
            out += name;
            continue;
        }
        out += "0x";
        for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(bit >> shift) & 0xF];
    }
}

CookieFile ParseCookieFile(std::string_view text) {
    CookieFile file;
    const std::vector<Line> lines = SplitLines(text);
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i].text.empty()) {  // between cookies
            ++i;
            continue;
        }
        const std::size_t start = i;
        fields.clear();
        // A "*" as the name or value is text when the line where this
        // cookie's "*" belongs is one.
        const bool endInPlace =
            start + kCookieLines < lines.size() && lines[start + kCookieLines].text == kEnd;
        bool ended = false;
        while (i < lines.size() && fields.size() < kCookieLines) {
            const std::string_view line = lines[i].text;
            if (line == kEnd && !(fields.size() < 2 && endInPlace)) {
                ended = true;
                break;
            }
            fields.push_back(line);
            ++i;
        }
        if (!ended && i < lines.size() && lines[i].text == kEnd) ended = true;
        Cookie cookie = MakeCookie(lines[start].offset, fields);
        if (ended) {
            ++i;  // the "*"
            if (fields.size() < kCookieLines) {
                AddDamage(cookie, std::string("only ")
                                      .append(std::to_string(fields.size()))
                                      .append(" of its ")
                                      .append(std::to_string(kCookieLines))
                                      .append(" lines before its '*'"));
            }
        } else if (i >= lines.size()) {
            AddDamage(cookie, std::string("cut: the file ends after its line ")
                                  .append(std::to_string(fields.size()))
                                  .append(", before its '*'"));
        } else {
            // Eight lines and no "*": the next cookie may begin here.
            AddDamage(cookie, std::string("no '*' after its ")
                                  .append(std::to_string(kCookieLines))
                                  .append(" lines"));
        }
        file.cookies.push_back(std::move(cookie));
    }
    if (text.find('\0') != std::string_view::npos) {
        file.notes.emplace_back("NUL bytes: binary, not the text of a cookie file");
    }
    return file;
}

Result<CookieFile> ReadCookieFile(ByteSource& source) {
    const std::uint64_t size = source.size();
    std::string text(static_cast<std::size_t>(std::min(size, kMaxCookieFileBytes)), '\0');
    const auto got = source.readAt(0, {reinterpret_cast<unsigned char*>(text.data()), text.size()});
    if (!got) return got.error();
    text.resize(*got);
    CookieFile file = ParseCookieFile(text);
    if (size > kMaxCookieFileBytes) {
        file.notes.push_back(std::string("the file is ")
                                 .append(std::to_string(size))
                                 .append(" bytes, more than any cookie file holds: only its first ")
                                 .append(std::to_string(kMaxCookieFileBytes))
                                 .append(" bytes were read"));
    }
    return file;
}

}  // namespace tessaly
