#include "core/export/record_export.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "core/actions/result_writer.h"
#include "core/app/identity.h"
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

// The buffer every writer fills and hands to its stream in large pieces.
class BufferedWriter : public RowWriter {
  public:
    explicit BufferedWriter(std::ostream& out) : out_(out) { buf_.reserve(kFlushAt + 8192); }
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

// A field's value as the formats without a backslash escape of their own
// (CSV, JSON Lines, the body file) write it: a path as AppendRecoverableUtf8
// writes it; every other text is UTF-8 already (decoded from Windows-1252, or
// our own).
void AppendFieldValue(std::string& out, const RecordField& field) {
    if (field.kind == Kind::Path) {
        AppendRecoverableUtf8(out, field.text);
    } else {
        AppendRecordFieldText(out, field);
    }
}

// A header line, then one record a line, fields separated by one character.
class SeparatedWriter : public BufferedWriter {
  public:
    SeparatedWriter(std::ostream& out, const ExportTable& table, char separator,
                    std::string_view lineEnd)
        : BufferedWriter(out), names_(table.fieldNames), separator_(separator), lineEnd_(lineEnd) {}
    void begin() override {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (i != 0) buf_ += separator_;
            buf_ += names_[i];
        }
        buf_ += lineEnd_;
    }
    void write(std::span<const RecordField> fields, const BodyEntry& /*body*/) override {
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
    TsvWriter(std::ostream& out, const ExportTable& table)
        : SeparatedWriter(out, table, '\t', "\n") {}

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
    CsvWriter(std::ostream& out, const ExportTable& table, const RecordExportOptions& options)
        : SeparatedWriter(out, table, ',', "\r\n"), raw_(options.csvRaw) {}

  private:
    void appendCell(const RecordField& field) override {
        scratch_.clear();
        AppendFieldValue(scratch_, field);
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

// One JSON object a line, keys as the table's field names, null for a
// missing value, numbers as numbers; always UTF-8.
class JsonLinesWriter final : public BufferedWriter {
  public:
    JsonLinesWriter(std::ostream& out, const ExportTable& table)
        : BufferedWriter(out), names_(table.fieldNames) {}
    void write(std::span<const RecordField> fields, const BodyEntry& /*body*/) override {
        buf_ += '{';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i != 0) buf_ += ',';
            buf_ += '"';
            buf_ += names_[i];
            buf_ += "\":";
            const RecordField& f = fields[i];
            if (f.kind == Kind::Null) {
                buf_ += "null";
            } else if (f.kind == Kind::Number) {
                AppendNumber(buf_, f.number);
            } else {
                scratch_.clear();
                AppendFieldValue(scratch_, f);
                AppendJsonString(buf_, scratch_);
            }
        }
        buf_ += "}\n";
        recordDone();
    }

  private:
    std::span<const std::string_view> names_;
};

// The Sleuth Kit's body format 3.x, for mactime:
// MD5|name|inode|mode|UID|GID|size|atime|mtime|ctime|crtime, times in whole
// seconds since 1970 UTC (0 for none). The name says what the row is and
// where it lies; '|', '%' and control bytes in it are written %7C, %25, %0A
// and so on.
class BodyfileWriter final : public BufferedWriter {
  public:
    BodyfileWriter(std::ostream& out, const ExportTable& /*table*/) : BufferedWriter(out) {}
    void write(std::span<const RecordField> /*fields*/, const BodyEntry& body) override {
        buf_ += "0|MSIE ";
        buf_ += body.what;
        buf_ += ": ";
        scratch_.clear();
        if (body.name != nullptr) AppendFieldValue(scratch_, *body.name);
        appendName(scratch_);
        buf_ += " (";
        scratch_.clear();
        AppendRecoverableUtf8(scratch_, body.file);
        appendName(scratch_);
        buf_ += " offset ";
        AppendNumber(buf_, body.offset);
        buf_ += ")|0|0|0|0|";
        AppendNumber(buf_, body.size);
        for (const StoredTime* t : {body.accessed, body.modified, body.changed, body.created}) {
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
            if (c == '|' || c == '%' || u < 0x20 || u == 0x7F) {
                AppendPercentEscape(buf_, u);
            } else {
                buf_ += c;
            }
        }
    }
};

// A self-contained UTF-8 page: one table, a row per record, every text
// written as AppendHtmlText writes it; no script, no remote resource.
class HtmlWriter final : public BufferedWriter {
  public:
    HtmlWriter(std::ostream& out, const ExportTable& table, std::string_view source)
        : BufferedWriter(out), table_(table), source_(source) {}
    void begin() override {
        const std::string title = std::string(kTitle) + " " + std::string(table_.rowsName) + ": ";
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
            "</title>\n<style>body{font-family:sans-serif}table{border-collapse:collapse}"
            "th,td{border:1px solid #bbb;padding:2px 4px;vertical-align:top;text-align:left}"
            "td{white-space:pre-wrap;word-break:break-all}th{background:#eee}";
        buf_ += kHtmlEscapeStyle;
        buf_ += "</style>\n</head><body>\n<h1>";
        buf_ += title;
        AppendHtmlText(buf_, source_);
        buf_ += "</h1>\n<table>\n<thead><tr>";
        for (const auto name : table_.fieldNames) {
            buf_ += "<th>";
            buf_ += name;
            buf_ += "</th>";
        }
        buf_ += "</tr></thead>\n<tbody>\n";
    }
    void write(std::span<const RecordField> fields, const BodyEntry& /*body*/) override {
        buf_ += "<tr>";
        for (const RecordField& f : fields) {
            buf_ += "<td>";
            scratch_.clear();
            AppendRecordFieldText(scratch_, f);
            AppendHtmlText(buf_, scratch_);
            buf_ += "</td>";
        }
        buf_ += "</tr>\n";
        recordDone();
    }

  protected:
    void finish() override { buf_ += "</tbody>\n</table>\n</body></html>\n"; }

  private:
    ExportTable table_;
    std::string source_;  // the bytes as they are
};

template <typename W>
std::unique_ptr<RowWriter> MakeRows(std::ostream& out, const ExportTable& table,
                                    std::string_view source, const RecordExportOptions& options) {
    if constexpr (std::is_constructible_v<W, std::ostream&, const ExportTable&, std::string_view>) {
        return std::make_unique<W>(out, table, source);
    } else if constexpr (std::is_constructible_v<W, std::ostream&, const ExportTable&,
                                                 const RecordExportOptions&>) {
        return std::make_unique<W>(out, table, options);
    } else {
        return std::make_unique<W>(out, table);
    }
}

// What the body file says of a record: its kind, type and status (or
// "fragment"), its location; atime the primary time (last access or visit),
// mtime the secondary when it is UTC, ctime the last check; a weekly history
// file's primary time (when that file was made) goes to crtime instead. Local
// times (the secondary time of daily and weekly history) have no place there.
BodyEntry RecordBody(const Record& r, const RecordField& location, std::string& what) {
    what.clear();
    if (r.status == RecordStatus::Fragment) {
        what = "fragment";
    } else {
        what.append(KindName(r.kind)).append(" ").append(TypeName(r.type));
        what.append(" ").append(StatusName(r.status));
    }
    const bool weekly = r.kind == RecordKind::WeeklyHistory;
    return {what,
            &location,
            r.file,
            r.offset,
            r.cachedSize.value_or(0),
            weekly ? nullptr : &r.primaryTime,
            &r.secondaryTime,
            &r.lastCheckedTime,
            weekly ? &r.primaryTime : nullptr};
}

constexpr std::size_t kLocationField = 6;
static_assert(kRecordFieldNames[kLocationField] == "location");

// Records as rows of kRecordTable.
class RecordRows final : public RecordWriter {
  public:
    explicit RecordRows(std::unique_ptr<RowWriter> rows) : rows_(std::move(rows)) {}
    void begin() override { rows_->begin(); }
    void write(const Record& record) override {
        const auto fields = RecordFields(record);
        rows_->write(fields, RecordBody(record, fields[kLocationField], what_));
    }
    void end() override { rows_->end(); }

  private:
    std::unique_ptr<RowWriter> rows_;
    std::string what_;
};

template <typename W>
std::unique_ptr<RecordWriter> Make(std::ostream& out, std::string_view source,
                                   const RecordExportOptions& options) {
    return std::make_unique<RecordRows>(MakeRows<W>(out, kRecordTable, source, options));
}

template <typename W>
constexpr RecordExportFormat Format(std::string_view name, std::string_view extension,
                                    std::string_view label) {
    return {name, extension, label, &Make<W>, &MakeRows<W>};
}

constexpr std::array kFormats{
    Format<TsvWriter>("tsv", "tsv", "Tab-separated values"),
    Format<CsvWriter>("csv", "csv", "Comma-separated values"),
    Format<JsonLinesWriter>("jsonl", "jsonl", "JSON Lines"),
    Format<BodyfileWriter>("bodyfile", "body", "Sleuth Kit body file (mactime)"),
    Format<HtmlWriter>("html", "html", "HTML report"),
};

}  // namespace

bool AppendRecordFieldText(std::string& out, const RecordField& f) {
    switch (f.kind) {
        case RecordField::Kind::Null:
            return false;
        case RecordField::Kind::Stored:
            AppendCp1252AsUtf8(out, f.text);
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

std::span<const RecordExportFormat> RecordExportFormats() { return kFormats; }

const RecordExportFormat* FindRecordExportFormat(std::string_view name) {
    for (const auto& f : kFormats) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::array<RecordField, kRecordFieldNames.size()> RecordFields(const Record& r) {
    const bool fragment = r.status == RecordStatus::Fragment;
    return {
        PathValue(r.file),
        NumberValue(r.offset),
        fragment ? RecordField{} : WordValue(TypeName(r.type)),
        WordValue(StatusName(r.status)),
        WordValue(AllocationName(r.allocated)),
        fragment ? RecordField{} : NumberValue(r.blocks),
        StoredValue(r.location),
        StoredValue(r.user),
        StoredValue(r.url),
        WordValue(KindName(r.kind)),
        TimeValue(r.primaryTime),
        TimeValue(r.secondaryTime),
        TimeValue(r.expiryTime),
        TimeValue(r.lastCheckedTime),
        NumberValue(r.hits),
        StoredValue(r.cacheFolder),
        StoredValue(r.cacheFile),
        NumberValue(r.cachedSize),
        StoredValue(r.headers),
        StoredValue(r.redirectTo),
        r.damage.empty() ? RecordField{} : WordValue(r.damage),
    };
}

}  // namespace tessaly
