#include "core/actions/result_writer.h"

#include <algorithm>
#include <ostream>

#include "core/app/ascii_case.h"
#include "core/app/identity.h"
#include "core/extract/codepage.h"

namespace tessaly {

namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

SaveLayout LayoutForFileName(std::string_view fileName) {
    return EndsWithNoCase(fileName, "html") ? SaveLayout::Html : SaveLayout::Plain;
}

void WritePlainRow(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.write(kCrLf.data(), static_cast<std::streamsize>(kCrLf.size()));
}

void WritePlainContents(std::ostream& out, const ContentsRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) WritePlainRow(out, rows.row(i));
}

void WritePlainFiles(std::ostream& out, std::span<const IndexFileRow> rows,
                     const std::function<std::string(const std::string&)>& dosPath) {
    for (const auto& row : rows) {
        out << row.location << kCrLf << "DOS Path: " << dosPath(row.location) << kCrLf
            << "Size: " << row.sizeText << kCrLf << kCrLf;
    }
}

void AppendHtmlText(std::string& out, std::string_view text, HtmlMarks marks) {
    bool marking = false;
    const auto mark = [&](bool on) {
        if (marks == HtmlMarks::Plain || on == marking) return;
        out += on ? "<span class=\"esc\">" : "</span>";
        marking = on;
    };
    const auto plain = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    };
    while (!text.empty()) {
        // Runs of printable ASCII, most of any text, are copied whole.
        const auto run = static_cast<std::size_t>(
            std::find_if_not(text.begin(), text.end(), plain) - text.begin());
        if (run != 0) {
            mark(false);
            out += text.substr(0, run);
            text.remove_prefix(run);
            continue;
        }
        const std::size_t n = Utf8SequenceLength(text);
        if (const std::size_t control = ControlLength(text); control != 0 || n == 0) {
            mark(true);
            for (std::size_t i = 0; i < std::max<std::size_t>(control, 1); ++i)
                AppendHexEscape(out, static_cast<unsigned char>(text[i]));
            text.remove_prefix(std::max<std::size_t>(control, 1));
            continue;
        }
        mark(false);
        switch (text[0]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += text.substr(0, n);
        }
        text.remove_prefix(n);
    }
    mark(false);
}

void WriteHtmlHead(std::ostream& out, std::string_view contentsFile) {
    // The whole page is UTF-8, says so before anything else, and holds its
    // style itself: opened from disk it fetches nothing.
    const std::string file = NativeToUtf8(UpToNul(contentsFile));
    const std::string heading = std::string(kTitle) + " extraction results for: ";
    std::string title = heading;
    AppendHtmlText(title, file, HtmlMarks::Plain);
    std::string shown = heading;
    AppendHtmlText(shown, file);
    out << "<html><head><meta charset=\"utf-8\"><title>" << title << "</title>" << kCrLf
        << "<style>body { font-family: Verdana, Arial, sans-serif; font-size: 10pt; } "
           "h2 { font-size: 12pt; } a { color: #003399; } "
        << kHtmlEscapeStyle << "</style>" << kCrLf << "<meta name=\"Generator\" content=\""
        << kTitle << ' ' << VersionText() << "\">" << kCrLf << "</head><body><h2><center>" << shown
        << "</center></h2>" << kCrLf << kCrLf;
}

void WriteHtmlLink(std::ostream& out, std::string_view item, HtmlItems items) {
    const std::string_view shown = UpToNul(item);
    const std::string x = items == HtmlItems::Entries ? Cp1252ToUtf8(shown) : NativeToUtf8(shown);
    // The target is the text with its control characters percent-encoded, as
    // a browser would send most of them (tab and line breaks it would drop).
    std::string target;
    for (std::size_t i = 0; i < x.size();) {
        const std::size_t control = ControlLength(std::string_view(x).substr(i));
        if (control == 0) {
            target += x[i++];
            continue;
        }
        for (const std::size_t end = i + control; i < end; ++i)
            AppendPercentEscape(target, static_cast<unsigned char>(x[i]));
    }
    std::string link = "<a href=\"";
    AppendHtmlText(link, target, HtmlMarks::Plain);
    link += "\" target=\"_blank\">";
    AppendHtmlText(link, x);
    link += "</a><br>";
    out << link << kCrLf << kCrLf;
}

void WriteHtmlEnd(std::ostream& out) { out << "</body></html>" << kCrLf; }

void WriteHtml(std::ostream& out, std::string_view contentsFile, std::size_t count,
               const std::function<std::string_view(std::size_t)>& item, HtmlItems items) {
    WriteHtmlHead(out, contentsFile);
    for (std::size_t i = 0; i < count; ++i) WriteHtmlLink(out, item(i), items);
    WriteHtmlEnd(out);
}

}  // namespace tessaly
