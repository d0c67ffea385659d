#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/records/record.h"

namespace tessaly {

// Writes records to a stream as they come: begin() once, write() per record,
// end() once. Output is buffered; end() hands the rest to the stream (whose
// state tells whether writing worked).
class RecordWriter {
  public:
    virtual ~RecordWriter() = default;
    virtual void begin() {}
    virtual void write(const Record& record) = 0;
    virtual void end() {}
};

// What the caller may change in how the formats write.
struct RecordExportOptions {
    // CSV: write every value exactly, also one that a spreadsheet would run as
    // a formula; otherwise such a cell gets a leading apostrophe.
    bool csvRaw = false;
};

// One field's value as the writers see it.
struct RecordField {
    enum class Kind : std::uint8_t {
        Null,    // missing
        Stored,  // bytes from the index file: Windows-1252, shown as UTF-8
        Path,    // a path of this system: native bytes
        Word,    // ASCII text of our own
        Number,
        Time,
    };
    Kind kind = Kind::Null;
    std::string_view text;
    std::uint64_t number = 0;
    StoredTime time;
};

// A field of each kind; absent values and unset times (!HasTime) are Null.
inline RecordField PathValue(std::string_view path) {
    return {RecordField::Kind::Path, path, 0, {}};
}
inline RecordField StoredValue(std::optional<std::string_view> text) {
    return text ? RecordField{RecordField::Kind::Stored, *text, 0, {}} : RecordField{};
}
inline RecordField WordValue(std::string_view word) {
    return {RecordField::Kind::Word, word, 0, {}};
}
inline RecordField NumberValue(std::optional<std::uint64_t> n) {
    return n ? RecordField{RecordField::Kind::Number, {}, *n, {}} : RecordField{};
}
inline RecordField TimeValue(const StoredTime& t) {
    return HasTime(t) ? RecordField{RecordField::Kind::Time, {}, 0, t} : RecordField{};
}

// What every format but the body file writes of a kind of row (records,
// cookies, the files of a cache export): the names of its fields, in order
// (the JSON keys, the header line of TSV and CSV), and what its rows are
// called in a page's title ("records": "Tessaly records: SOURCE").
struct ExportTable {
    std::span<const std::string_view> fieldNames;
    std::string_view rowsName;
};

// What the body file writes of a row: one line for the Sleuth Kit's mactime,
// "0|MSIE WHAT: NAME (FILE offset OFFSET)|0|0|0|0|SIZE|ATIME|MTIME|CTIME|CRTIME".
struct BodyEntry {
    std::string_view what;      // ASCII words of our own: "cache URL live", "cookie"
    const RecordField* name{};  // a text, written as its field's kind says; none: nullptr
    std::string_view file;      // a path of this system
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    // mactime's times; nullptr, an unset or a local time: none (0).
    const StoredTime* accessed = nullptr;
    const StoredTime* modified = nullptr;
    const StoredTime* changed = nullptr;
    const StoredTime* created = nullptr;
};

// Writes the rows of one table as they come: begin() once, write() per row
// (its fields in the order of the table's names), end() once; buffered as
// RecordWriter is.
class RowWriter {
  public:
    virtual ~RowWriter() = default;
    virtual void begin() {}
    virtual void write(std::span<const RecordField> fields, const BodyEntry& body) = 0;
    virtual void end() {}
};

// One way of exporting records.
//
// Every format writes valid UTF-8. A path of this system (RecordField::Kind::
// Path) may hold bytes that are not UTF-8: each is written \xhh. TSV writes
// every backslash \\ anyway; CSV, JSON Lines and the body file write the path
// as AppendRecoverableUtf8 does, and HTML shades each escape. Texts stored in
// the index file are Windows-1252, shown as UTF-8 and written as they are.
struct RecordExportFormat {
    std::string_view name;       // what `--format` takes: "tsv"
    std::string_view extension;  // a file name's usual ending, without the dot
    std::string_view label;      // for a save dialog: "Tab-separated values"
    // A writer onto `out`; `source` names what is read (a file or a folder),
    // for formats that carry a title.
    std::unique_ptr<RecordWriter> (*make)(std::ostream& out, std::string_view source,
                                          const RecordExportOptions& options);
    // A writer of the rows of `table` in this format (records are one table).
    std::unique_ptr<RowWriter> (*makeRows)(std::ostream& out, const ExportTable& table,
                                           std::string_view source,
                                           const RecordExportOptions& options);
};

// Every format, the window's and the command line's: tsv, csv, jsonl,
// bodyfile, html.
std::span<const RecordExportFormat> RecordExportFormats();

// The format called `name`, or nullptr.
const RecordExportFormat* FindRecordExportFormat(std::string_view name);

// The fields of a record, in the order and with the names every format uses
// (the JSON keys, the header line of TSV and CSV): the table kRecordTable.
inline constexpr std::array<std::string_view, 21> kRecordFieldNames{
    "file",         "offset",
    "type",         "status",
    "allocated",    "blocks",
    "location",     "user",
    "url",          "kind",
    "primary_time", "secondary_time",
    "expiry_time",  "last_checked_time",
    "hits",         "cache_folder",
    "cache_file",   "cached_size",
    "headers",      "redirect_to",
    "damage"};

inline constexpr ExportTable kRecordTable{kRecordFieldNames, "records"};

// The values of kRecordFieldNames for `record`. Unset times (!HasTime) and
// absent texts are Null; an empty user is an empty text; a record without
// damage has a Null damage.
std::array<RecordField, kRecordFieldNames.size()> RecordFields(const Record& record);

// A field's value as UTF-8 text (paths as they are), as the plain formats
// write it, appended to `out`; false for Null.
bool AppendRecordFieldText(std::string& out, const RecordField& field);

}  // namespace tessaly
