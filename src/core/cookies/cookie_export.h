#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "core/cookies/cookie_reader.h"
#include "core/export/record_export.h"

namespace tessaly {

// The fields of a cookie row, in the order and with the names every format
// uses.
inline constexpr std::array<std::string_view, 16> kCookieFieldNames{
    "file",          "offset",        "name",        "value",         "host",  "path",
    "flags",         "flag_names",    "expiry_time", "creation_time", "named", "index_file",
    "record_offset", "record_status", "user",        "damage"};

// The values of kCookieFieldNames for `row`: the texts of the cookie file as
// stored (Windows-1252), the flags as stored and by their names (`flagNames`
// holds that text), named "yes" or "no" beside an index file and Null for a
// file read alone, the record's fields Null when no record names the file.
std::array<RecordField, kCookieFieldNames.size()> CookieFields(const CookieRow& row,
                                                               std::string& flagNames);

// Writes cookie rows in one of the export formats. The body file writes
// one line per cookie, "MSIE cookie: NAME at HOST/PATH (FILE offset N)"
// with its creation time as crtime; its expiry has no place there.
class CookieWriter {
  public:
    CookieWriter(const RecordExportFormat& format, std::ostream& out, std::string_view source,
                 const RecordExportOptions& options);
    void begin();
    void write(const CookieRow& row);
    void end();

  private:
    std::unique_ptr<TableWriter> table_;  // every format but the body file
    std::unique_ptr<BodyWriter> body_;    // the body file
    std::string flagNames_;
    std::string bodyName_;
};

}  // namespace tessaly
