#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "core/export/record_export.h"

namespace tessaly {

// What a build without SQLite (Windows) says of the case database.
inline constexpr std::string_view kNoSqlite = "this build cannot write SQLite";

// Whether this build writes the case database.
bool WritesSqlite();

// A writer of the case database: a SQLite file, built in a temporary file of
// the system's temporary folder and handed to `out` whole at end(), the
// temporary file then removed. Its tables:
//   sources(id, evidence_path, size, md5, sha256, deleted, records, outcome):
//     the files read, as the sources manifest lists them (given by sources()),
//     ids from 1 in the order read;
//   records(id, source_id, then a column per field of kRecordFieldNames, then
//     NAME_us for each time field NAME): integers for the numbers, every
//     other value as JSON Lines writes it (UTF-8 text; times ISO 8601), null
//     for a missing value; NAME_us the time in microseconds since 1970 UTC,
//     null for a local time. source_id is the source whose evidence_path is
//     the record's file, or the one source when there is only one.
// Indexes: records by primary_time_us, by url and by source_id, sources by
// evidence_path. In a build without SQLite it writes nothing and its
// failure() is kNoSqlite.
std::unique_ptr<RecordWriter> MakeSqliteWriter(std::ostream& out, std::string_view source,
                                               const RecordExportOptions& options);

}  // namespace tessaly
