#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/record.h"

namespace tessaly {

struct SourceRead;  // core/evidence/source_table.h

// Writes records to a stream as they come: begin() once, write() per record,
// end() once. Output is buffered; end() hands the rest to the stream (whose
// state tells whether writing worked).
class RecordWriter {
  public:
    virtual ~RecordWriter() = default;
    virtual void begin() {}
    virtual void write(const Record& record) = 0;
    // The files the records were read from, in the order read, given once
    // before end() by a caller that knows them (the case database keeps them
    // in its sources table; the other formats have no place for them).
    virtual void sources(std::span<const SourceRead> /*reads*/) {}
    virtual void end() {}
    // Why the writer could not make its output, once end() has run; empty
    // when it could (or when only the stream failed: its state says so).
    virtual std::string failure() const { return {}; }
};

// One field's value as the writers see it.
struct RecordField {
    enum class Kind : std::uint8_t {
        Null,    // missing
        Stored,  // bytes from the index file: Windows-1252, shown as UTF-8
        Utf8,    // text from a database, already UTF-8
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

// Fields made from values: a path of this system, a word of our own, a text
// stored in the file read (Stored or Utf8 by its encoding), a number, a time;
// Null for a missing value (nullopt, a time without HasTime).
RecordField FieldOfPath(std::string_view path);
RecordField FieldOfWord(std::string_view word);
RecordField FieldOfText(std::optional<std::string_view> text, TextEncoding encoding);
RecordField FieldOfNumber(std::optional<std::uint64_t> n);
RecordField FieldOfTime(const StoredTime& time);

// Writes rows of named fields as the formats write records: begin() once
// (the header), row() per row, each with a field per name, end() once. For
// tables that are not records: the files a search found, the sources a read
// hashed.
class TableWriter {
  public:
    virtual ~TableWriter() = default;
    virtual void begin() {}
    virtual void row(std::span<const RecordField> fields) = 0;
    virtual void end() {}
};

// What the body file writes of a row: one line for the Sleuth Kit's mactime,
// "0|MSIE WHAT: NAME (FILE offset OFFSET MORE)|0|0|0|0|SIZE|ATIME|MTIME|CTIME|CRTIME".
struct BodyEntry {
    std::string_view what;                // ASCII words of our own: "cache URL live", "cookie"
    const RecordField* name{};            // written as its field's kind says; none: nullptr
    std::string_view file;                // a path of this system
    std::optional<std::uint64_t> offset;  // none: no " offset" is said
    std::string_view more;                // UTF-8 said after the offset: ", a deleted file"
    std::uint64_t size = 0;
    // mactime's times; nullptr, an unset or a local time: none (0).
    const StoredTime* accessed = nullptr;
    const StoredTime* modified = nullptr;
    const StoredTime* changed = nullptr;
    const StoredTime* created = nullptr;
};

// Writes body file lines as they come (records, cookies): line() per row,
// end() once; buffered as RecordWriter is.
class BodyWriter {
  public:
    virtual ~BodyWriter() = default;
    virtual void begin() {}
    virtual void line(const BodyEntry& entry) = 0;
    virtual void end() {}
};

// What the caller may change in how the formats write.
struct RecordExportOptions {
    // CSV: write every value exactly, also one that a spreadsheet would run as
    // a formula; otherwise such a cell gets a leading apostrophe.
    bool csvRaw = false;
    // HTML: a block above the table, label and value per line (a report's
    // source, size, export time, zone, filter, counts and program).
    std::vector<std::pair<std::string, std::string>> header;
    // HTML: for each field (in kRecordFieldNames' order), whether it is left
    // out of the table because no record written has a value in it (see
    // EmptyRecordFields); the block above the table names those left out.
    // Empty: every field is a column.
    std::vector<bool> leftOut;
    // HTML: what a page made of more than the table adds, as HTML of the
    // caller's own (its texts escaped by it): style rules, and sections shown
    // between the block above the table and the table.
    std::string htmlStyle;
    std::string htmlBeforeTable;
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
    // A file of its own (the case database), not lines of text: never
    // written to a terminal, its bytes never escaped for one.
    bool binary = false;
    // Made for records alone (the case database, Timesketch's lines): not
    // offered for other tables (cookies).
    bool recordsOnly = false;
};

// Every format, the window's and the command line's: tsv, csv, jsonl,
// bodyfile, html, sqlite, timesketch.
std::span<const RecordExportFormat> RecordExportFormats();

// The format called `name`, or nullptr.
const RecordExportFormat* FindRecordExportFormat(std::string_view name);

// Why this build cannot write `format` ("this build cannot write SQLite");
// empty when it can.
std::string_view FormatUnavailable(const RecordExportFormat& format);

// A writer of rows whose fields are called `names` (which must outlive it)
// in the table format `format` (tsv, csv, jsonl or html, the titled page
// saying "Tessaly WHAT: SOURCE"); nullptr for another name.
std::unique_ptr<TableWriter> MakeTableWriter(std::string_view format, std::ostream& out,
                                             std::span<const std::string_view> names,
                                             std::string_view what = {},
                                             std::string_view source = {},
                                             const RecordExportOptions& options = {});
// A writer of the body file ("bodyfile"), for rows that are not records.
std::unique_ptr<BodyWriter> MakeBodyWriter(std::ostream& out);
// The formats the window's Export records offers: every format but TSV, which
// the window writes only to the clipboard (Copy rows), and Timesketch's lines
// (whose ending is JSON Lines' too), and one this build cannot write.
bool OfferedForExport(const RecordExportFormat& format);
// The save dialog's filter for them, in table order:
// "Comma-separated values (*.csv)|*.csv|JSON Lines (*.jsonl)|*.jsonl|...".
std::string RecordExportFilter();
// The format a file of the window's export is written in: the one offered
// whose ending the name has ("a.JSONL" is JSON Lines; the rule of Save
// Results, EndsWithNoCase), else CSV.
const RecordExportFormat& RecordExportFormatForFileName(std::string_view fileName);

// The fields of a record, in the order and with the names every format uses
// (the JSON keys, the header line of TSV and CSV). The fields from "table" to
// "cookie_value" are a WebCache row's; an index file's record has none of
// them. The last four say where a record carved from a disk image lies.
// clang-format off
inline constexpr std::array<std::string_view, 34> kRecordFieldNames{
    "file", "offset", "type", "status",
    "allocated", "blocks", "location", "user",
    "url", "kind", "primary_time", "secondary_time",
    "expiry_time", "last_checked_time", "hits", "cache_folder",
    "cache_file", "cached_size", "headers", "redirect_to",
    "damage", "source_deleted", "table", "container",
    "container_folder", "entry_id", "creation_time", "post_check_time",
    "cookie_name", "cookie_value", "partition", "fs_block",
    "fs_allocated", "in_file"};
// clang-format on

// The values of kRecordFieldNames for `record`. Unset times (!HasTime) and
// absent texts are Null; an empty user is an empty text; a record without
// damage has a Null damage; source_deleted is "yes" or "no"; a database row
// has a Null offset, blocks and allocated; fs_allocated is "yes", "no" or
// Null.
std::array<RecordField, kRecordFieldNames.size()> RecordFields(const Record& record);

// For each field of kRecordFieldNames, whether none of `count` records has a
// value in it (`recordAt(i)` gives the i-th): the columns a printed report
// need not give room to. Every field when `count` is 0.
std::vector<bool> EmptyRecordFields(std::size_t count,
                                    const std::function<Record(std::size_t)>& recordAt);

// A field's value as UTF-8 text (paths as they are), as the plain formats
// write it, appended to `out`; false for Null.
bool AppendRecordFieldText(std::string& out, const RecordField& field);

// A field's value as the formats without a backslash escape of their own
// (CSV, JSON Lines, the body file, the case database) write it: always valid
// UTF-8, a path as AppendRecoverableUtf8 writes it; false for Null.
bool AppendRecordFieldValue(std::string& out, const RecordField& field);

}  // namespace tessaly
