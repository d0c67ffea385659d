// The cookie file parser over any bytes: each cookie begins where a line
// begins, after the one before it; its texts are parts of single lines of the
// input; a cookie that lacks a line or a number says so in its damage; and a
// file holds a note exactly when it holds a NUL byte. Every export format
// writes the cookies as valid UTF-8.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/cookies/cookie_export.h"
#include "core/cookies/cookie_file.h"
#include "core/extract/codepage.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_cookies: %s\n", what);
    std::abort();
}

bool IsLineIn(std::string_view text, const std::optional<std::string>& line) {
    return !line ||
           (line->find('\n') == std::string::npos && text.find(*line) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessaly::CookieFile file = tessaly::ParseCookieFile(text);
    std::uint64_t after = 0;
    bool first = true;
    for (const tessaly::Cookie& c : file.cookies) {
        if (c.offset >= size || (!first && c.offset < after)) Fail("offset out of order");
        if (c.offset != 0 && text[c.offset - 1] != '\n') Fail("a cookie begins inside a line");
        first = false;
        after = c.offset + 1;
        if (!IsLineIn(text, c.name) || !IsLineIn(text, c.value) || !IsLineIn(text, c.host) ||
            !IsLineIn(text, c.path)) {
            Fail("a text that is no line of the input");
        }
        const bool whole = c.value && c.host && c.flags &&
                           c.expiry.form != tessaly::TimeForm::None &&
                           c.creation.form != tessaly::TimeForm::None;
        if (!whole && c.damage.empty()) Fail("a cookie with missing lines and no damage");
    }
    const bool nul = text.find('\0') != std::string_view::npos;
    if (nul != !file.notes.empty()) Fail("NUL bytes said wrongly");

    for (const tessaly::RecordExportFormat& format : tessaly::RecordExportFormats()) {
        std::ostringstream out;
        tessaly::CookieWriter writer(format, out, "cookies.txt", {});
        writer.begin();
        tessaly::CookieRow row;
        row.file = "cookies.txt";
        for (const tessaly::Cookie& c : file.cookies) {
            row.cookie = &c;
            writer.write(row);
        }
        writer.end();
        if (!tessaly::IsUtf8(out.str())) Fail("an export that is not UTF-8");
    }
    return 0;
}
