/*
 * Tests for writing extraction results to a stream in one of two layouts, with the layout chosen
 * by LayoutForFileName from the end of the file name. The plain layout writes contents rows or
 * index-file rows as CRLF-ended lines. The HTML layout is one page: WriteHtmlHead, then one
 * WriteHtmlLink per item taken from an index-based accessor, then a closing footer. Header, Link
 * and kFooter rebuild that expected page piece by piece, and the tests compare whole output
 * strings.
 */
#include "core/actions/result_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/actions/addresses.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using namespace std::string_literals;

// The check ignores case and does not look at a dot, so "myhtml" and "a.shtml" count as HTML. It
// looks only at the very end of the name, so "/x.html/a" is Plain, and "a.htm" is Plain because
// its last four characters are ".htm".
TEST(LayoutForFileName, HtmlOnlyWhenTheLastFourCharactersAreHtml) {
    const std::pair<std::string_view, SaveLayout> cases[] = {
        {"a.html", SaveLayout::Html},     {"a.HTML", SaveLayout::Html},
        {"a.Html", SaveLayout::Html},     {"a.shtml", SaveLayout::Html},
        {"myhtml", SaveLayout::Html},     {"/dir.txt/b.html", SaveLayout::Html},
        {"a.htm", SaveLayout::Plain},     {"a.tly", SaveLayout::Plain},
        {"a.gbk", SaveLayout::Plain},     {"a.txt", SaveLayout::Plain},
        {"a", SaveLayout::Plain},         {"", SaveLayout::Plain},
        {"/x.html/a", SaveLayout::Plain},
    };
    for (const auto& [name, layout] : cases) {
        EXPECT_EQ(LayoutForFileName(name), layout) << name;
    }
}

TEST(PlainLayout, ContentsRowsAreWrittenWholeByteForByte) {
    ContentsRows rows;
    // The s suffix keeps the embedded NUL and the bytes after it in the row. Plain output copies
    // them unchanged and only appends CRLF. The second row's own CRLF is copied too, and the empty
    // row becomes a bare CRLF.
    rows.append("http://example.com/page\0\x01\xFF tail"s);
    rows.append("mailto:user@example.com\r\nmore");
    rows.append("");
    std::ostringstream out;
    WritePlainContents(out, rows);
    EXPECT_EQ(out.str(),
              "http://example.com/page\0\x01\xFF tail\r\n"
              "mailto:user@example.com\r\nmore\r\n"
              "\r\n"s);
}

TEST(PlainLayout, FilesRowsHaveFourLinesEach) {
    // The third field (32768, 512) never reaches the output; the Size line prints the second,
    // already formatted text.
    const std::vector<IndexFileRow> rows{{"/data/one/index.dat", "32.00", 32768},
                                         {"/data/two/index.dat", "0.50", 512}};
    std::ostringstream out;
    // Whatever the callback returns is written verbatim after "DOS Path: ", which the SHORT(...)
    // wrapping in the expected text shows.
    WritePlainFiles(out, rows, [](const std::string& p) { return "SHORT(" + p + ")"; });
    EXPECT_EQ(out.str(),
              "/data/one/index.dat\r\nDOS Path: SHORT(/data/one/index.dat)\r\nSize: 32.00\r\n\r\n"
              "/data/two/index.dat\r\nDOS Path: SHORT(/data/two/index.dat)\r\nSize: 0.50\r\n\r\n");
}

// Empty lists write nothing at all, not even a line break.
TEST(PlainLayout, EmptyListsGiveEmptyFiles) {
    std::ostringstream contents, files;
    WritePlainContents(contents, ContentsRows{});
    WritePlainFiles(files, {}, [](const std::string& p) { return p; });
    EXPECT_EQ(contents.str(), "");
    EXPECT_EQ(files.str(), "");
}

// The heading appears twice, in the title and in the centred h2. p is inserted as given, so
// callers pass the already escaped and converted form.
std::string Header(std::string_view p) {
    const std::string heading = "Tessaly extraction results for: " + std::string(p);
    return "<html><head><meta charset=\"utf-8\"><title>" + heading + "</title>\r\n" +
           "<style>body { font-family: Verdana, Arial, sans-serif; font-size: 10pt; } "
           "h2 { font-size: 12pt; } a { color: #003399; } "
           ".esc { color: #a33; background: #eee; }</style>\r\n"
           "<meta name=\"Generator\" content=\"Tessaly 1.0.8\">\r\n"
           "</head><body><h2><center>" +
           heading + "</center></h2>\r\n\r\n";
}

// The same string is used for both href and visible text, so callers pass the form expected after
// escaping.
std::string Link(std::string_view x) {
    return "<a href=\"" + std::string(x) + "\" target=\"_blank\">" + std::string(x) +
           "</a><br>\r\n\r\n";
}

constexpr std::string_view kFooter = "</body></html>\r\n";

// Opened from disk the page fetches nothing: no stylesheet, script, image,
// frame or import from anywhere, whatever the entries hold.
TEST(HtmlLayout, NamesNothingToFetch) {
    const std::string entries[] = {"http://a.example/", "mailto:u@b.example"};
    std::ostringstream out;
    // The count is 2 to match the array, so the accessor's index stays within the array.
    WriteHtml(out, "/cases/index.dat", 2,
              [&](std::size_t i) -> std::string_view { return entries[i]; });
    const std::string page = out.str();
    // Each of these marks would make a browser load something when the page is opened. The inline
    // style block must still be there, so the styling needs no fetch.
    for (const char* fetches : {"<link", "<script", "<img", "<iframe", "@import", "url(", "src="}) {
        EXPECT_EQ(page.find(fetches), std::string::npos) << fetches;
    }
    EXPECT_NE(page.find("<style>"), std::string::npos);
}

// The whole page is UTF-8 and every text reads as the lists show it: entries
// from Windows-1252, paths as UTF-8 with U+FFFD for bytes that are not.
TEST(HtmlLayout, TextsAreUtf8AsTheListsShowThem) {
    struct Case {
        HtmlItems items;
        std::string item;
        std::string shown;
    };
    const Case cases[] = {
        {HtmlItems::Entries, "http://caf\xE9.example/men\xFC?\x80\x9F\0\xFF"s,
         "http://caf\xC3\xA9.example/men\xC3\xBC?\xE2\x82\xAC\xC5\xB8"},
        {HtmlItems::Paths, "/data/caf\xC3\xA9/index.dat", "/data/caf\xC3\xA9/index.dat"},
        {HtmlItems::Paths, "/data/caf\xE9/index.dat", "/data/caf\xEF\xBF\xBD/index.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        std::ostringstream out;
        // The file name is always read as a path, whatever c.items is. Its last byte is not UTF-8,
        // so it becomes U+FFFD in both the title and the heading. In the entry case, the NUL and
        // everything after it are dropped from the shown text.
        WriteHtml(
            out,
            "/cases/B\xC3\xBC"
            "cher/\xFF.dat",
            1, [&](std::size_t) -> std::string_view { return c.item; }, c.items);
        EXPECT_EQ(out.str(), Header("/cases/B\xC3\xBC"
                                    "cher/\xEF\xBF\xBD.dat") +
                                 Link(c.shown) + std::string(kFooter));
    }
}

// Control characters in an entry or a path (tab and line breaks included,
// which a page would show as blank space or drop) are shown as \xhh on a
// shaded ground; a link's target holds them percent-encoded, and the file
// name in the title, which holds no markup, as plain \xhh.
TEST(HtmlLayout, ControlCharactersAreShownNotWrittenRaw) {
    struct Case {
        HtmlItems items;
        std::string item, target, text;
    };
    const std::string esc = "<span class=\"esc\">";
    // A run of adjacent control bytes shares one shaded span; the second case puts four escapes in
    // a single span. In the third case the high byte is converted to UTF-8 first, so it becomes
    // two escapes and two percent codes. In the last case the backslash-x07 is ordinary text and
    // passes through unchanged everywhere.
    const Case cases[] = {
        {HtmlItems::Entries,
         "http://x/a\x07"
         "b",
         "http://x/a%07b", "http://x/a" + esc + "\\x07</span>b"},
        {HtmlItems::Entries, "http://x/\r\n\t\x1b[2J", "http://x/%0D%0A%09%1B[2J",
         "http://x/" + esc + "\\x0d\\x0a\\x09\\x1b</span>[2J"},
        {HtmlItems::Entries, "http://x/\x7F\x81", "http://x/%7F%C2%81",
         "http://x/" + esc + "\\x7f\\xc2\\x81</span>"},
        {HtmlItems::Paths, "/data/a\nb/index.dat", "/data/a%0Ab/index.dat",
         "/data/a" + esc + "\\x0a</span>b/index.dat"},
        {HtmlItems::Paths, "C:\\x07\\index.dat", "C:\\x07\\index.dat", "C:\\x07\\index.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream out;
        WriteHtmlLink(out, c.item, c.items);
        EXPECT_EQ(out.str(),
                  "<a href=\"" + c.target + "\" target=\"_blank\">" + c.text + "</a><br>\r\n\r\n");
    }
    std::ostringstream head;
    // In the heading, each control byte separated by other text gets its own span. The title gets
    // the same \xhh text with no span.
    WriteHtmlHead(head, "/cases/x\ny\x1b.dat");
    EXPECT_NE(
        head.str().find("<title>Tessaly extraction results for: /cases/x\\x0ay\\x1b.dat</title>"),
        std::string::npos)
        << head.str();
    EXPECT_NE(head.str().find("<center>Tessaly extraction results for: /cases/x" + esc +
                              "\\x0a</span>y" + esc + "\\x1b</span>.dat</center>"),
              std::string::npos)
        << head.str();
}

TEST(HtmlLayout, ContentsViewLinksTheShownEntries) {
    ContentsRows rows;
    rows.append("http://example.com/a\0junk\x02"s);
    rows.append("mailto:user@example.com");
    std::ostringstream out;
    // rows.shown(i) ends at the NUL, so "junk" and the control byte after it are never linked.
    WriteHtml(out, "/cases/index.dat", rows.size(), [&](std::size_t i) { return rows.shown(i); });
    EXPECT_EQ(out.str(), Header("/cases/index.dat") + Link("http://example.com/a") +
                             Link("mailto:user@example.com") + std::string(kFooter));
}

TEST(HtmlLayout, FilesViewLinksTheLocations) {
    const std::vector<IndexFileRow> rows{{"/data/one/index.dat", "32.00", 32768}};
    std::ostringstream out;
    // Only the location column is linked; the size text does not appear on the page.
    WriteHtml(out, "/cases/last.dat", rows.size(),
              [&](std::size_t i) -> std::string_view { return rows[i].location; });
    EXPECT_EQ(out.str(),
              Header("/cases/last.dat") + Link("/data/one/index.dat") + std::string(kFooter));
}

TEST(HtmlLayout, EmptyListBeforeAnyExtraction) {
    std::ostringstream out;
    // An empty file name and a count of zero give a header with an empty heading, followed
    // directly by the footer.
    WriteHtml(out, "", 0, [](std::size_t) { return std::string_view{}; });
    EXPECT_EQ(out.str(), Header("") + std::string(kFooter));
    EXPECT_TRUE(out.str().starts_with(
        "<html><head><meta charset=\"utf-8\"><title>Tessaly extraction results for: "
        "</title>\r\n"));
}

TEST(HtmlLayout, EntriesAndFileNameCannotInjectMarkup) {
    const std::string entries[] = {
        "http://x/\"><script>alert('x')</script>",
        "http://x/?a=1&b=<i>",
        "http://x/\" onmouseover=\"alert(1)\0\"><script>"s,
    };
    std::ostringstream out;
    // The characters <, >, &, ' and " become entities in the title, heading, href and link text.
    // The third entry is cut at its NUL, so its trailing quote and script tag never reach the
    // page.
    WriteHtml(out, "C:\\<b>&'\"", 3, [&](std::size_t i) { return std::string_view(entries[i]); });
    EXPECT_EQ(out.str(),
              Header("C:\\&lt;b&gt;&amp;&#39;&quot;") +
                  Link("http://x/&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;") +
                  Link("http://x/?a=1&amp;b=&lt;i&gt;") +
                  Link("http://x/&quot; onmouseover=&quot;alert(1)") + std::string(kFooter));
}

}  // namespace
}  // namespace tessaly
