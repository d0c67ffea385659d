// The cookie file parser: whole files, the ways a file is damaged, and the
// size a file is read to.
#include "core/cookies/cookie_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/cookie_text.h"

namespace tessaly {
namespace {

using test::CookieFileText;
using test::CookieLines;

constexpr std::uint64_t kExpiry = 0x01D4A164F03E4000;    // 2019-01-01T00:00:00Z
constexpr std::uint64_t kCreation = 0x01CE1D5B12345678;  // 2013-03-10

const CookieLines kSession{"SID", "a1b2c3", "www.example.com/", 9217, kExpiry, kCreation};
// Its expiry is one past kSession's so the two cookies can be told apart, and its host line splits
// into "example.com" and "/shop/".
const CookieLines kPrefs{"prefs", "lang=en&tz=1", "example.com/shop/",
                         1024,    kExpiry + 1,    kCreation};

// Renders a stored time through AppendIsoTime into a fresh string, so a whole time can be compared
// as text.
std::string Iso(const StoredTime& t) {
    std::string out;
    AppendIsoTime(out, t);
    return out;
}

// Each cookie's offset is the byte position of its name line: 0 for the first, and for the second
// the first "prefs" in the text, since kSession's lines hold no such word.
TEST(CookieFile, ReadsEveryFieldOfEachCookie) {
    const std::string text = CookieFileText({kSession, kPrefs});
    const CookieFile file = ParseCookieFile(text);
    ASSERT_EQ(file.cookies.size(), 2u);
    EXPECT_TRUE(file.notes.empty());
    const Cookie& a = file.cookies[0];
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(a.name, "SID");
    EXPECT_EQ(a.value, "a1b2c3");
    EXPECT_EQ(a.host, "www.example.com");
    EXPECT_EQ(a.path, "/");
    EXPECT_EQ(a.flags, 9217u);
    EXPECT_EQ(Iso(a.expiry), "2019-01-01T00:00:00.0000000Z");
    EXPECT_EQ(a.creation.raw, kCreation);
    EXPECT_EQ(a.damage, "");
    const Cookie& b = file.cookies[1];
    EXPECT_EQ(b.offset, text.find("prefs"));
    EXPECT_EQ(b.host, "example.com");
    EXPECT_EQ(b.path, "/shop/");
    EXPECT_EQ(b.expiry.raw, kExpiry + 1);
}

// What each damaged or unusual text gives: the cookies' names and damage.
struct Case {
    // Names the case; the parameter name generator below turns it into the test's name.
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> cookies;  // name ("-" unset), damage
    // Notes about the whole file, not tied to any one cookie.
    std::vector<std::string> notes;
};

// Every line gets the ending, the last one too, so passing "\r\n" builds a file with CR LF line
// ends throughout.
std::string Lines(std::initializer_list<std::string_view> lines, std::string_view end = "\n") {
    std::string text;
    for (const auto line : lines) {
        text += line;
        text += end;
    }
    return text;
}

class CookieFileCases : public ::testing::TestWithParam<Case> {};

TEST_P(CookieFileCases, GiveTheirCookiesAndDamage) {
    // Cookies are compared in order as name and damage pairs, with an unset name written as "-".
    const Case& c = GetParam();
    const CookieFile file = ParseCookieFile(c.text);
    std::vector<std::pair<std::string, std::string>> got;
    for (const Cookie& cookie : file.cookies)
        got.emplace_back(cookie.name.value_or("-"), cookie.damage);
    EXPECT_EQ(got, c.cookies);
    EXPECT_EQ(file.notes, c.notes);
}

const std::string kWhole = CookieFileText({kPrefs});

// A cookie is eight lines and then a '*' line. A '*' standing where one of those eight lines
// belongs is read as that field, as the name and value cases show.
INSTANTIATE_TEST_SUITE_P(
    Texts, CookieFileCases,
    ::testing::Values(
        Case{"empty", "", {}, {}}, Case{"blank lines only", "\n\r\n\n", {}, {}},
        Case{"CR LF line ends",
             Lines({"a", "b", "h.example/", "0", "1", "2", "3", "4", "*"}, "\r\n"),
             {{"a", ""}},
             {}},
        Case{"no line end after the last '*'",
             kWhole.substr(0, kWhole.size() - 1),
             {{"prefs", ""}},
             {}},
        Case{"blank lines between cookies",
             kWhole + "\n\n" + kWhole,
             {{"prefs", ""}, {"prefs", ""}},
             {}},
        Case{"a value that is '*'",
             Lines({"star", "*", "h.example/", "0", "1", "2", "3", "4", "*"}),
             {{"star", ""}},
             {}},
        Case{"a name that is '*'",
             Lines({"*", "v", "h.example/", "0", "1", "2", "3", "4", "*"}) + kWhole,
             {{"*", ""}, {"prefs", ""}},
             {}},
        Case{"cut inside a cookie",
             kWhole + Lines({"late", "v", "h.example/", "1024", "5"}),
             {{"prefs", ""}, {"late", "cut: the file ends after its line 5, before its '*'"}},
             {}},
        Case{"cut before the last '*'",
             kWhole.substr(0, kWhole.size() - 2),
             {{"prefs", "cut: the file ends after its line 8, before its '*'"}},
             {}},
        Case{"a short cookie, then a whole one",
             Lines({"short", "v", "h.example/", "*"}) + kWhole,
             {{"short", "only 3 of its 8 lines before its '*'"}, {"prefs", ""}},
             {}},
        Case{"a missing '*' between two cookies",
             Lines({"first", "v", "h.example/", "0", "1", "2", "3", "4"}) + kWhole,
             {{"first", "no '*' after its 8 lines"}, {"prefs", ""}},
             {}},
        Case{"numbers that are none or too large",
             Lines({"n", "v", "h.example/", "secure", "1", "4294967296", "-3", "", "*"}),
             {{"n",
               "flags is no number; expiry time (high) is out of range; creation time (low) is "
               "no number; creation time (high) is no number"}},
             {}},
        Case{"binary bytes",
             std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff", 17) + "\n" +
                 std::string(3, '\0'),
             {{std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff", 17),
               "a NUL byte in its name; a NUL byte in its value; cut: the file ends after its "
               "line 2, before its '*'"}},
             {"NUL bytes: binary, not the text of a cookie file"}}),
    [](const auto& param) {
        // Every byte that is not a letter or digit becomes '_', since a parameter name must be
        // made of those; for example "CR LF line ends" becomes "CR_LF_line_ends".
        std::string name;
        for (const char c : std::string_view(param.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(CookieFile, AnUnsetFieldStaysUnset) {
    // A file that holds only a name and a '*' leaves the optional fields empty and the times with
    // form None, rather than filling them with zeroes.
    const CookieFile file = ParseCookieFile(Lines({"only-a-name", "*"}));
    ASSERT_EQ(file.cookies.size(), 1u);
    const Cookie& c = file.cookies[0];
    EXPECT_FALSE(c.value);
    EXPECT_FALSE(c.host);
    EXPECT_FALSE(c.flags);
    EXPECT_EQ(c.expiry.form, TimeForm::None);
    EXPECT_EQ(c.creation.form, TimeForm::None);
}

TEST(CookieFile, AHugeFileIsReadOnlyToTheMostACookieFileHolds) {
    std::string text = CookieFileText({kSession});
    // After the cookie's last line end, the 'x' bytes form one line that never ends, so the file
    // is far past the cap.
    text.resize(3 * kMaxCookieFileBytes, 'x');  // one endless line after the cookie
    BufferSource source(text);
    // Reading stops at kMaxCookieFileBytes, which the note shows to be 1048576 here, so the
    // endless line is read as a second cookie's name.
    const auto file = ReadCookieFile(source);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file->cookies.size(), 2u);
    EXPECT_EQ(file->cookies[0].damage, "");
    // That name holds every byte up to the cap, that is the cap less the length of the one whole
    // cookie text.
    EXPECT_EQ(file->cookies[1].name->size(),
              kMaxCookieFileBytes - CookieFileText({kSession}).size());
    EXPECT_EQ(file->notes,
              std::vector<std::string>{"the file is 3145728 bytes, more than any cookie file "
                                       "holds: only its first 1048576 bytes were read"});
}

TEST(CookieFile, FlagNames) {
    // Named bits come first and any bit without a name follows in hex: 0x80000400 gives ie6 for
    // 0x400 and then 0x80000000. Zero writes nothing at all.
    const std::vector<std::pair<std::uint32_t, std::string>> cases{
        {0, ""},
        {1, "secure"},
        {9217, "secure ie6 httponly"},
        {0x80000400, "ie6 0x80000000"},
    };
    for (const auto& [flags, names] : cases) {
        std::string out;
        AppendCookieFlagNames(out, flags);
        EXPECT_EQ(out, names) << flags;
    }
}

}  // namespace
}  // namespace tessaly
