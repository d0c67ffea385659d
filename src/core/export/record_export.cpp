#include "core/export/record_export.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/actions/result_writer.h"
#include "core/app/ascii_case.h"
#include "core/app/identity.h"
#include "core/export/sqlite_export.h"
#include "core/extract/codepage.h"

namespace tessaly {
namespace {

using Kind = RecordField::Kind;

constexpr char kHex[] = "0123456789ABCDEF";

void AppendNumber(std::string& out, std::uint64_t n) {
    char digits[20];
    int i = 0;
    do {
        digits[i++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (i > 0) out += digits[--i];
}

void AppendSigned(std::string& out, std::int64_t n) {
    if (n < 0) {
        out += '-';
        AppendNumber(out, 0 - static_cast<std::uint64_t>(n));
    } else {
        AppendNumber(out, static_cast<std::uint64_t>(n));
    }
}

// The buffer every writer fills and hands to its stream in large pieces;
// `Base` is BodyWriter (the body file) or TableWriter (the others).
template <class Base>
class Buffered : public Base {
  public:
    explicit Buffered(std::ostream& out) : out_(out) { buf_.reserve(kFlushAt + 8192); }
    void end() override {
        finish();
        flush();
        out_.flush();
    }

  protected:
    virtual void finish() {}
    void recordDone() {
        if (buf_.size() >= kFlushAt) flush();
    }
    std::string buf_;
    std::string scratch_;

  private:
    static constexpr std::size_t kFlushAt = 256 * 1024;
    void flush() {
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }
    std::ostream& out_;
};
using BufferedWriter = Buffered<RecordWriter>;
using BufferedTable = Buffered<TableWriter>;

// A header line of the names, then one row a line, fields separated by one
// character.
class SeparatedWriter : public BufferedTable {
  public:
    SeparatedWriter(std::ostream& out, std::span<const std::string_view> names, char separator,
                    std::string_view lineEnd)
        : BufferedTable(out), names_(names), separator_(separator), lineEnd_(lineEnd) {}
    void begin() override {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (i != 0) buf_ += separator_;
            buf_ += names_[i];
        }
        buf_ += lineEnd_;
    }
    void row(std::span<const RecordField> fields) override {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i != 0) buf_ += separator_;
            appendCell(fields[i]);
        }
        buf_ += lineEnd_;
        recordDone();
    }

  protected:
    // Appends the cell of `field` to buf_ (nothing for Null).
    virtual void appendCell(const RecordField& field) = 0;

  private:
    std::span<const std::string_view> names_;
    char separator_;
    std::string_view lineEnd_;
};

// Tab-separated, LF line ends; tab, newline, carriage return and backslash
// inside a field written \t \n \r \\, and a byte that is not UTF-8 \xhh.
class TsvWriter final : public SeparatedWriter {
  public:
    TsvWriter(std::ostream& out, std::span<const std::string_view> names)
        : SeparatedWriter(out, names, '\t', "\n") {}

  private:
    void appendCell(const RecordField& field) override {
        scratch_.clear();
        AppendRecordFieldText(scratch_, field);
        const std::string_view text = scratch_;
        // Only a path can hold bytes that are not UTF-8: stored texts are
        // decoded from Windows-1252, the rest is our own.
        if (text.find_first_of("\t\n\r\\") == std::string_view::npos &&
            (field.kind != Kind::Path || IsUtf8(text))) {
            buf_ += text;
            return;
        }
        ForEachUtf8Character(
            text,
            [&](std::string_view character) {
                switch (character[0]) {
                    case '\t':
                        buf_ += "\\t";
                        break;
                    case '\n':
                        buf_ += "\\n";
                        break;
                    case '\r':
                        buf_ += "\\r";
                        break;
                    case '\\':
                        buf_ += "\\\\";
                        break;
                    default:
                        buf_ += character;
                }
            },
            [&](unsigned char stray) { AppendHexEscape(buf_, stray); });
    }
};

// True when a spreadsheet would run `cell` as a formula: it begins with
// = + - @, a tab or a carriage return. Apostrophes before such a character
// count too, so that the one put in front can be told from the value's own.
bool RunsAsFormula(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(cell[first]) != std::string_view::npos;
}

// RFC 4180: CR LF line ends, a field holding a comma, a quote, CR or LF in
// quotes with its quotes doubled. A cell a spreadsheet would run as a formula
// gets a leading apostrophe unless the options ask for raw values.
class CsvWriter final : public SeparatedWriter {
  public:
    CsvWriter(std::ostream& out, std::span<const std::string_view> names,
              const RecordExportOptions& options)
        : SeparatedWriter(out, names, ',', "\r\n"), raw_(options.csvRaw) {}

  private:
    void appendCell(const RecordField& field) override {
        scratch_.clear();
        AppendRecordFieldValue(scratch_, field);
        const bool quoted = scratch_.find_first_of(",\"\r\n") != std::string::npos;
        if (quoted) buf_ += '"';
        if (!raw_ && RunsAsFormula(scratch_)) buf_ += '\'';
        if (quoted) {
            for (const char c : scratch_) {
                if (c == '"') buf_ += '"';
                buf_ += c;
            }
            buf_ += '"';
        } else {
            buf_ += scratch_;
        }
    }
    bool raw_;
};

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Appends `"name":value` for each field, separated by commas: null for a
// missing value, numbers as numbers, every other value a string.
void AppendJsonMembers(std::string& out, std::string& scratch,
                       std::span<const std::string_view> names,
                       std::span<const RecordField> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out += ',';
        out += '"';
        out += names[i];
        out += "\":";
        const RecordField& f = fields[i];
        if (f.kind == Kind::Null) {
            out += "null";
        } else if (f.kind == Kind::Number) {
            AppendNumber(out, f.number);
        } else {
            scratch.clear();
            AppendRecordFieldValue(scratch, f);
            AppendJsonString(out, scratch);
        }
    }
}

// One JSON object a line, keys as the names, null for a missing value,
// numbers as numbers; always UTF-8.
class JsonLinesWriter final : public BufferedTable {
  public:
    JsonLinesWriter(std::ostream& out, std::span<const std::string_view> names)
        : BufferedTable(out), names_(names) {}
    void row(std::span<const RecordField> fields) override {
        buf_ += '{';
        AppendJsonMembers(buf_, scratch_, names_, fields);
        buf_ += "}\n";
        recordDone();
    }

  private:
    std::span<const std::string_view> names_;
};

// What a time of a record says on a timeline: Timesketch's description of
// it and the words the message ends in.
struct TimeMeaning {
    std::string_view description;  // "Last Visited Time"
    std::string_view happened;     // "visited"
};

// The meanings of a record's primary and secondary time, by its kind.
std::pair<TimeMeaning, TimeMeaning> MainTimeMeanings(RecordKind kind) {
    constexpr TimeMeaning kAccessed{"Last Access Time", "accessed"};
    constexpr TimeMeaning kModified{"Last Modified Time", "modified"};
    constexpr TimeMeaning kVisited{"Last Visited Time", "visited"};
    switch (kind) {
        case RecordKind::History:
        case RecordKind::DailyHistory:
            return {kVisited, kVisited};
        case RecordKind::WeeklyHistory:
            return {{"History File Creation Time", "listed in a history file made"}, kVisited};
        case RecordKind::Cache:
        case RecordKind::Cookie:
        case RecordKind::Other:
            break;
    }
    return {kAccessed, kModified};
}

// Timesketch's JSON Lines: one line per time a record holds in UTC, with
// the fields Timesketch needs first, then the record's fields as JSON Lines
// writes them. A local time (the secondary time of daily and weekly history:
// its zone is unknown) gets no line, nor does a history record's secondary
// time that is its primary time again, nor a time past the year 9999 (which
// ISO 8601's four digits cannot hold). A record without a time gets no line.
class TimesketchWriter final : public BufferedWriter {
  public:
    using BufferedWriter::BufferedWriter;
    void write(const Record& r) override {
        const auto fields = RecordFields(r);
        const auto [primary, secondary] = MainTimeMeanings(r.kind);
        const std::pair<const StoredTime*, TimeMeaning> times[] = {
            {&r.primaryTime, primary},
            {&r.secondaryTime, secondary},
            {&r.expiryTime, {"Expiration Time", "expires"}},
            {&r.lastCheckedTime, {"Last Checked Time", "last checked"}},
            {&r.creationTime, {"Creation Time", "created"}},
            {&r.postCheckTime, {"Post Check Time", "post-checked"}},
        };
        for (const auto& [time, meaning] : times) {
            const std::optional<std::int64_t> micros = UnixMicroseconds(*time);
            constexpr std::int64_t kYear10000 = 253'402'300'800'000'000;
            if (!micros || *micros >= kYear10000) continue;
            if (time == &r.secondaryTime && r.kind == RecordKind::History &&
                *time == r.primaryTime) {
                continue;
            }
            buf_ += "{\"message\":";
            // What the record is about first: its URL, else its location, else the file.
            scratch_.clear();
            const RecordField& about = fields[kUrlField].kind != Kind::Null ? fields[kUrlField]
                                       : fields[kLocationField].kind != Kind::Null
                                           ? fields[kLocationField]
                                           : fields[kFileField];
            AppendRecordFieldValue(scratch_, about);
            scratch_.append(" (").append(KindName(r.kind)).append(", ");
            scratch_.append(StatusName(r.status)).append(") ").append(meaning.happened);
            AppendJsonString(buf_, scratch_);
            buf_ += ",\"datetime\":\"";
            AppendUtcDateTime(buf_, *time);
            buf_ += "\",\"timestamp\":";
            AppendSigned(buf_, *micros);
            buf_ += ",\"timestamp_desc\":";
            AppendJsonString(buf_, meaning.description);
            buf_ += ',';
            AppendJsonMembers(buf_, scratch_, kRecordFieldNames, fields);
            buf_ += "}\n";
        }
        recordDone();
    }

  private:
    static constexpr std::size_t kFileField = 0;
    static constexpr std::size_t kLocationField = 6;
    static constexpr std::size_t kUrlField = 8;
    static_assert(kRecordFieldNames[kFileField] == "file");
    static_assert(kRecordFieldNames[kLocationField] == "location");
    static_assert(kRecordFieldNames[kUrlField] == "url");

    // A UTC time to the microsecond with its zone: "2015-08-25T11:05:18.512000+00:00".
    static void AppendUtcDateTime(std::string& out, StoredTime time) {
        if (time.form == TimeForm::FileTime) time.raw -= time.raw % 10;
        const std::size_t from = out.size();
        AppendIsoTime(out, time);  // "...T11:05:18.5120000Z" or "...T11:05:22Z"
        out.pop_back();
        if (time.form == TimeForm::FileTime && out.size() - from > 20) out.pop_back();
        out += "+00:00";
    }
};

// The Sleuth Kit's body format 3.x, for mactime:
// MD5|name|inode|mode|UID|GID|size|atime|mtime|ctime|crtime, times in whole
// seconds since 1970 UTC (0 for none). The name is "MSIE WHAT: NAME (FILE
// offset N MORE)"; '|', '%' and control bytes in it are written %7C, %25,
// %0A and so on.
class BodyfileWriter final : public Buffered<BodyWriter> {
  public:
    using Buffered<BodyWriter>::Buffered;
    void line(const BodyEntry& entry) override {
        buf_ += "0|MSIE ";
        buf_ += entry.what;
        buf_ += ": ";
        scratch_.clear();
        if (entry.name != nullptr) AppendRecordFieldValue(scratch_, *entry.name);
        appendName(scratch_);
        buf_ += " (";
        scratch_.clear();
        AppendRecoverableUtf8(scratch_, entry.file);
        appendName(scratch_);
        if (entry.offset) {
            buf_ += " offset ";
            AppendNumber(buf_, *entry.offset);
        }
        appendName(entry.more);
        buf_ += ")|0|0|0|0|";
        AppendNumber(buf_, entry.size);
        for (const StoredTime* t : {entry.accessed, entry.modified, entry.changed, entry.created}) {
            buf_ += '|';
            const auto seconds = t != nullptr ? UnixSeconds(*t) : std::nullopt;
            AppendSigned(buf_, std::max<std::int64_t>(0, seconds.value_or(0)));
        }
        buf_ += '\n';
        recordDone();
    }

  private:
    void appendName(std::string_view text) {
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F || c == '|' || c == '%') {
                AppendPercentEscape(buf_, u);
            } else {
                buf_ += c;
            }
        }
    }
};

// Records as body file lines. The name is the location; a database row is
// placed by its table and entry id instead of an offset; then ", a deleted
// file" when the file read is one; for a record carved from an image
// ", partition 1 block 2071, unallocated" and ", in FILE" when a file has
// that block.
// atime is the primary time (last access or visit), mtime the secondary when
// it is UTC, ctime the last check, crtime a database row's creation time; a
// weekly history file's primary time (when that file was made) goes to
// crtime instead. Local times (the secondary time of daily and weekly
// history) have no place there.
class RecordBodies final : public RecordWriter {
  public:
    explicit RecordBodies(std::ostream& out) : lines_(out) {}
    void end() override { lines_.end(); }
    void write(const Record& record) override {
        what_.clear();
        if (record.status == RecordStatus::Fragment) {
            what_ = "fragment";
        } else {
            what_.append(KindName(record.kind)).append(" ").append(TypeName(record.type));
            what_.append(" ").append(StatusName(record.status));
        }
        const auto fields = RecordFields(record);
        more_.clear();
        if (record.table) {
            more_ += " table ";
            AppendRecordFieldText(more_, fields[kTableField]);
            if (record.entryId) {
                more_ += " entry ";
                AppendNumber(more_, *record.entryId);
            }
        }
        if (record.sourceDeleted) more_ += ", a deleted file";
        if (record.partition) {
            more_ += ", partition ";
            AppendNumber(more_, *record.partition);
        }
        if (record.fsBlock) {
            more_ += " block ";
            AppendNumber(more_, *record.fsBlock);
        }
        if (record.fsAllocated) more_ += *record.fsAllocated ? ", allocated" : ", unallocated";
        if (record.inFile) {
            more_ += ", in ";
            AppendRecoverableUtf8(more_, *record.inFile);
        }
        const bool weekly = record.kind == RecordKind::WeeklyHistory;
        lines_.line({what_, &fields[kLocationField], record.file,
                     record.table ? std::nullopt : std::optional(record.offset), more_,
                     record.cachedSize.value_or(0), weekly ? nullptr : &record.primaryTime,
                     &record.secondaryTime, &record.lastCheckedTime,
                     weekly ? &record.primaryTime : &record.creationTime});
    }

  private:
    static constexpr std::size_t kLocationField = 6;
    static constexpr std::size_t kTableField = 22;
    static_assert(kRecordFieldNames[kLocationField] == "location");
    static_assert(kRecordFieldNames[kTableField] == "table");

    BodyfileWriter lines_;
    std::string what_;
    std::string more_;
};

// `text` as AppendHtmlText writes it, with a line-break chance (<wbr>) after
// each separator of a long path, URL or header ('/', '\\', '?', '&', '=',
// ';', '_') and within long runs that have none, so that a column wraps there
// instead of widening the page. <wbr> adds no character: a copied URL stays
// whole. Texts of at most `shortest` bytes are written without.
void AppendWrappableHtmlText(std::string& out, std::string_view text, std::size_t shortest = 24) {
    constexpr std::size_t kRun = 32;  // the longest piece without a chance
    if (text.size() <= shortest) {
        AppendHtmlText(out, text);
        return;
    }
    const auto plain = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F;
    };
    std::size_t from = 0, sinceChance = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        sinceChance = c == ' ' ? 0 : sinceChance + 1;
        const bool separator =
            c == '/' || c == '\\' || c == '?' || c == '&' || c == '=' || c == ';' || c == '_';
        // A chance only between two printable ASCII characters, never inside
        // a UTF-8 sequence or an escape.
        const bool between = plain(c) && i + 1 < text.size() && plain(text[i + 1]);
        if (between && (separator || sinceChance >= kRun)) {
            AppendHtmlText(out, text.substr(from, i + 1 - from));
            out += "<wbr>";
            from = i + 1;
            sinceChance = 0;
        }
    }
    AppendHtmlText(out, text.substr(from));
}

// A field whose values are a few characters at most: a number or a word (a
// user's name among them, which a printed page would otherwise break into
// letters).
bool IsShortField(std::string_view name) {
    for (const std::string_view shortField :
         {"offset", "type", "status", "allocated", "blocks", "user", "kind", "hits", "cached_size",
          "source_deleted", "entry_id", "partition", "fs_block", "fs_allocated"}) {
        if (name == shortField) return true;
    }
    return false;
}

// A column's share of a printed page's width, in characters: about what
// its values need on one or two lines (a time breaks after its seconds),
// and at least its name.
int PrintedWidth(std::string_view name) {
    static constexpr std::pair<std::string_view, int> kWidths[] = {
        {"file", 22},       {"offset", 8},         {"type", 6},      {"status", 9},
        {"allocated", 6},   {"blocks", 5},         {"location", 30}, {"user", 14},
        {"url", 30},        {"kind", 11},          {"hits", 4},      {"cache_folder", 9},
        {"cache_file", 16}, {"cached_size", 8},    {"headers", 30},  {"redirect_to", 18},
        {"damage", 18},     {"source_deleted", 6}, {"entry_id", 7},  {"partition", 6},
        {"fs_block", 8},    {"fs_allocated", 6},   {"size", 9},      {"deleted", 6},
        {"records", 7}};
    int width = name.ends_with("_time") ? 15 : 14;
    for (const auto& [field, w] : kWidths) {
        if (field == name) width = w;
    }
    // Room for the name itself, broken only at its underscores, in bold.
    std::size_t piece = 0;
    for (std::size_t from = 0; from <= name.size();) {
        const std::size_t end = std::min(name.find('_', from), name.size());
        piece = std::max(piece, end + 1 - from);
        from = end + 1;
    }
    return std::max(width, static_cast<int>(piece) + 3);
}

// A self-contained UTF-8 page: an optional block about it, one table, a row
// per row, every text written as AppendHtmlText writes it; no script, no
// remote resource. Its title is "Tessaly WHAT: SOURCE". Columns take the
// width of their content; long texts wrap at their separators; printed, the
// header row repeats on every page and no row is cut in two.
class HtmlWriter final : public BufferedTable {
  public:
    HtmlWriter(std::ostream& out, std::span<const std::string_view> names, std::string_view what,
               std::string_view source,
               std::vector<std::pair<std::string, std::string>> header = {},
               std::vector<bool> leftOut = {}, std::string style = {}, std::string beforeTable = {})
        : BufferedTable(out),
          names_(names),
          what_(what),
          source_(source),
          header_(std::move(header)),
          leftOut_(std::move(leftOut)),
          style_(std::move(style)),
          beforeTable_(std::move(beforeTable)) {
        leftOut_.resize(names_.size(), false);
        std::string absent;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (!leftOut_[i]) continue;
            if (!absent.empty()) absent += ", ";
            absent += names_[i];
        }
        if (!absent.empty()) header_.emplace_back("Columns left out (no value)", absent);
    }
    void begin() override {
        const std::string title = std::string(kTitle) + " " + std::string(what_) + ": ";
        buf_ +=
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<meta name=\"Generator\" "
            "content=\"";
        buf_ += kTitle;
        buf_ += ' ';
        buf_ += VersionText();
        buf_ += "\">\n<title>";
        buf_ += title;
        AppendHtmlText(buf_, source_, HtmlMarks::Plain);
        buf_ +=
            "</title>\n<style>body{font-family:sans-serif;font-size:10pt}"
            "h1{font-size:14pt;overflow-wrap:anywhere}"
            "table{border-collapse:collapse}"
            "th,td{border:1px solid #bbb;padding:2px 4px;vertical-align:top;text-align:left}"
            "td{white-space:pre-wrap;overflow-wrap:break-word}th{background:#eee}"
            "table.about{margin-bottom:1em}table.about th{white-space:nowrap}"
            "table.about td{overflow-wrap:anywhere}"
            "@page{size:A4 landscape;margin:10mm}"
            // Printed, the table fits the page's width: a cell may then
            // break anywhere, not only at the chances given.
            "@media print{body{font-size:7pt}h1{font-size:11pt}table{width:100%}"
            "td,th{overflow-wrap:anywhere;padding:1px 2px}thead{display:table-header-group}"
            "tr{break-inside:avoid}th{background:#eee;-webkit-print-color-adjust:exact;"
            "print-color-adjust:exact}}";
        // Short values (numbers, words) never wrap, so that a printed page
        // gives its width to the long texts.
        std::string narrow;
        for (std::size_t i = 0, column = 0; i < names_.size(); ++i) {
            if (leftOut_[i]) continue;
            ++column;
            if (!IsShortField(names_[i])) continue;
            if (!narrow.empty()) narrow += ',';
            narrow += "td:nth-child(" + std::to_string(column) + ")";
        }
        if (!narrow.empty()) buf_ += narrow + "{white-space:nowrap;overflow-wrap:normal}";
        // Printed, each column gets its share of the width rather than what
        // its longest text asks for: a long URL or header then wraps in its
        // column instead of squeezing the file's name to a letter a line.
        int shares = 0;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (!leftOut_[i]) shares += PrintedWidth(names_[i]);
        }
        buf_ +=
            "@media print{table.rows{table-layout:fixed}"
            "table.rows td{white-space:pre-wrap;overflow-wrap:anywhere}";
        for (std::size_t i = 0, column = 0; i < names_.size(); ++i) {
            if (leftOut_[i]) continue;
            ++column;
            char share[16];
            std::snprintf(share, sizeof share, "%.2f",
                          100.0 * PrintedWidth(names_[i]) / std::max(shares, 1));
            buf_ += "table.rows th:nth-child(" + std::to_string(column) + "){width:" + share + "%}";
        }
        buf_ += '}';
        // A landscape page holds the names of this many columns whole, broken
        // only at their underscores; more (every field of a record) and a
        // name must break inside its word too, or the table runs off the page.
        constexpr std::size_t kWholeNames = 22;
        if (static_cast<std::size_t>(std::count(leftOut_.begin(), leftOut_.end(), false)) <=
            kWholeNames) {
            buf_ += "@media print{th{overflow-wrap:normal}}";
        }
        buf_ += kHtmlEscapeStyle;
        buf_ += style_;
        buf_ += "</style>\n</head><body>\n<h1>";
        buf_ += title;
        AppendHtmlText(buf_, source_);
        buf_ += "</h1>\n";
        if (!header_.empty()) {
            buf_ += "<table class=\"about\">\n";
            for (const auto& [label, value] : header_) {
                buf_ += "<tr><th>";
                AppendHtmlText(buf_, label);
                buf_ += "</th><td>";
                AppendHtmlText(buf_, value);
                buf_ += "</td></tr>\n";
            }
            buf_ += "</table>\n";
        }
        buf_ += beforeTable_;
        buf_ += "<table class=\"rows\">\n<thead><tr>";
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (leftOut_[i]) continue;
            const std::string_view name = names_[i];
            buf_ += "<th>";
            AppendWrappableHtmlText(buf_, name, 0);  // "last_checked_time" may wrap too
            buf_ += "</th>";
        }
        buf_ += "</tr></thead>\n<tbody>\n";
    }
    void row(std::span<const RecordField> fields) override {
        buf_ += "<tr>";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < leftOut_.size() && leftOut_[i]) continue;
            const RecordField& f = fields[i];
            buf_ += "<td>";
            scratch_.clear();
            AppendRecordFieldText(scratch_, f);
            AppendWrappableHtmlText(buf_, scratch_);
            buf_ += "</td>";
        }
        buf_ += "</tr>\n";
        recordDone();
    }

  protected:
    void finish() override { buf_ += "</tbody>\n</table>\n</body></html>\n"; }

  private:
    std::span<const std::string_view> names_;
    std::string what_;
    std::string source_;  // the bytes as they are
    std::vector<std::pair<std::string, std::string>> header_;
    std::vector<bool> leftOut_;  // one per name
    std::string style_;          // the caller's, as it is
    std::string beforeTable_;
};

// The table writer of format `W`.
template <typename W>
std::unique_ptr<TableWriter> MakeTable(std::ostream& out, std::span<const std::string_view> names,
                                       std::string_view what, std::string_view source,
                                       const RecordExportOptions& options) {
    if constexpr (std::is_same_v<W, HtmlWriter>) {
        return std::make_unique<W>(out, names, what, source, options.header, options.leftOut,
                                   options.htmlStyle, options.htmlBeforeTable);
    } else if constexpr (std::is_same_v<W, CsvWriter>) {
        return std::make_unique<W>(out, names, options);
    } else {
        return std::make_unique<W>(out, names);
    }
}

// The records as rows of a table.
class RecordRows final : public RecordWriter {
  public:
    explicit RecordRows(std::unique_ptr<TableWriter> table) : table_(std::move(table)) {}
    void begin() override { table_->begin(); }
    void write(const Record& record) override { table_->row(RecordFields(record)); }
    void end() override { table_->end(); }

  private:
    std::unique_ptr<TableWriter> table_;
};

template <typename W>
std::unique_ptr<RecordWriter> Make(std::ostream& out, std::string_view source,
                                   const RecordExportOptions& options) {
    if constexpr (std::is_same_v<W, BodyfileWriter>) {
        return std::make_unique<RecordBodies>(out);
    } else if constexpr (std::is_same_v<W, TimesketchWriter>) {
        return std::make_unique<TimesketchWriter>(out);
    } else {
        return std::make_unique<RecordRows>(
            MakeTable<W>(out, kRecordFieldNames, "records", source, options));
    }
}

constexpr std::array kFormats{
    RecordExportFormat{"tsv", "tsv", "Tab-separated values", &Make<TsvWriter>},
    RecordExportFormat{"csv", "csv", "Comma-separated values", &Make<CsvWriter>},
    RecordExportFormat{"jsonl", "jsonl", "JSON Lines", &Make<JsonLinesWriter>},
    RecordExportFormat{"bodyfile", "body", "Sleuth Kit body file (mactime)", &Make<BodyfileWriter>},
    RecordExportFormat{"html", "html", "HTML report", &Make<HtmlWriter>},
    RecordExportFormat{"sqlite", "db", "SQLite case database", &MakeSqliteWriter, true, true},
    RecordExportFormat{"timesketch", "timesketch.jsonl", "Timesketch JSON Lines",
                       &Make<TimesketchWriter>, false, true},
};

}  // namespace

std::unique_ptr<BodyWriter> MakeBodyWriter(std::ostream& out) {
    return std::make_unique<BodyfileWriter>(out);
}

std::unique_ptr<TableWriter> MakeTableWriter(std::string_view format, std::ostream& out,
                                             std::span<const std::string_view> names,
                                             std::string_view what, std::string_view source,
                                             const RecordExportOptions& options) {
    if (format == "tsv") return MakeTable<TsvWriter>(out, names, what, source, options);
    if (format == "csv") return MakeTable<CsvWriter>(out, names, what, source, options);
    if (format == "jsonl") return MakeTable<JsonLinesWriter>(out, names, what, source, options);
    if (format == "html") return MakeTable<HtmlWriter>(out, names, what, source, options);
    return nullptr;
}

// Every text but a path is UTF-8 already (decoded from Windows-1252, or our
// own).
bool AppendRecordFieldValue(std::string& out, const RecordField& field) {
    if (field.kind != Kind::Path) return AppendRecordFieldText(out, field);
    AppendRecoverableUtf8(out, field.text);
    return true;
}

bool AppendRecordFieldText(std::string& out, const RecordField& f) {
    switch (f.kind) {
        case RecordField::Kind::Null:
            return false;
        case RecordField::Kind::Stored:
            AppendCp1252AsUtf8(out, f.text);
            return true;
        case RecordField::Kind::Utf8:
            AppendValidUtf8(out, f.text);
            return true;
        case RecordField::Kind::Path:
        case RecordField::Kind::Word:
            out.append(f.text);
            return true;
        case RecordField::Kind::Number:
            AppendNumber(out, f.number);
            return true;
        case RecordField::Kind::Time:
            return AppendIsoTime(out, f.time);
    }
    return false;
}

RecordField FieldOfPath(std::string_view path) { return {Kind::Path, path, 0, {}}; }
RecordField FieldOfWord(std::string_view word) { return {Kind::Word, word, 0, {}}; }
RecordField FieldOfText(std::optional<std::string_view> text, TextEncoding encoding) {
    if (!text) return {};
    return {encoding == TextEncoding::Utf8 ? Kind::Utf8 : Kind::Stored, *text, 0, {}};
}
RecordField FieldOfNumber(std::optional<std::uint64_t> n) {
    return n ? RecordField{Kind::Number, {}, *n, {}} : RecordField{};
}
RecordField FieldOfTime(const StoredTime& t) {
    return HasTime(t) ? RecordField{Kind::Time, {}, 0, t} : RecordField{};
}

std::vector<bool> EmptyRecordFields(std::size_t count,
                                    const std::function<Record(std::size_t)>& recordAt) {
    std::vector<bool> empty(kRecordFieldNames.size(), true);
    std::size_t left = empty.size();
    for (std::size_t i = 0; i < count && left > 0; ++i) {
        const Record record = recordAt(i);
        const auto fields = RecordFields(record);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (empty[f] && fields[f].kind != Kind::Null) {
                empty[f] = false;
                --left;
            }
        }
    }
    return empty;
}

std::span<const RecordExportFormat> RecordExportFormats() { return kFormats; }

const RecordExportFormat* FindRecordExportFormat(std::string_view name) {
    for (const auto& f : kFormats) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::string_view FormatUnavailable(const RecordExportFormat& format) {
    return format.name == "sqlite" && !WritesSqlite() ? kNoSqlite : std::string_view();
}

bool OfferedForExport(const RecordExportFormat& format) {
    return format.name != "tsv" && format.name != "timesketch" && FormatUnavailable(format).empty();
}

std::string RecordExportFilter() {
    std::string filter;
    for (const RecordExportFormat& format : kFormats) {
        if (!OfferedForExport(format)) continue;
        if (!filter.empty()) filter += '|';
        filter += std::string(format.label) + " (*." + std::string(format.extension) + ")|*." +
                  std::string(format.extension);
    }
    return filter;
}

const RecordExportFormat& RecordExportFormatForFileName(std::string_view fileName) {
    for (const RecordExportFormat& format : kFormats) {
        // A name that is the ending alone (".csv") has no name before it.
        // Appended: GCC 12 at -O3 takes "." + string for an overlapping copy.
        const std::string ending = std::string(".").append(format.extension);
        if (OfferedForExport(format) && fileName.size() > ending.size() &&
            EndsWithNoCase(fileName, ending)) {
            return format;
        }
    }
    return *FindRecordExportFormat("csv");
}

std::array<RecordField, kRecordFieldNames.size()> RecordFields(const Record& r) {
    const bool fragment = r.status == RecordStatus::Fragment;
    const bool row = r.table.has_value();
    const TextEncoding e = r.encoding;
    return {
        FieldOfPath(r.file),
        row ? RecordField{} : FieldOfNumber(r.offset),
        fragment ? RecordField{} : FieldOfWord(TypeName(r.type)),
        FieldOfWord(StatusName(r.status)),
        row ? RecordField{} : FieldOfWord(AllocationName(r.allocated)),
        fragment || row ? RecordField{} : FieldOfNumber(r.blocks),
        FieldOfText(r.location, e),
        FieldOfText(r.user, e),
        FieldOfText(r.url, e),
        FieldOfWord(KindName(r.kind)),
        FieldOfTime(r.primaryTime),
        FieldOfTime(r.secondaryTime),
        FieldOfTime(r.expiryTime),
        FieldOfTime(r.lastCheckedTime),
        FieldOfNumber(r.hits),
        FieldOfText(r.cacheFolder, e),
        FieldOfText(r.cacheFile, e),
        FieldOfNumber(r.cachedSize),
        FieldOfText(r.headers, e),
        FieldOfText(r.redirectTo, e),
        r.damage.empty() ? RecordField{} : FieldOfWord(r.damage),
        FieldOfWord(r.sourceDeleted ? "yes" : "no"),
        FieldOfText(r.table, e),
        FieldOfText(r.container, e),
        FieldOfText(r.containerFolder, e),
        FieldOfNumber(r.entryId),
        FieldOfTime(r.creationTime),
        FieldOfTime(r.postCheckTime),
        FieldOfText(r.cookieName, e),
        FieldOfText(r.cookieValue, e),
        FieldOfNumber(r.partition),
        FieldOfNumber(r.fsBlock),
        r.fsAllocated ? FieldOfWord(*r.fsAllocated ? "yes" : "no") : RecordField{},
        r.inFile ? FieldOfPath(*r.inFile) : RecordField{},
    };
}

}  // namespace tessaly
