#pragma once

#include "core/records/record_readers.h"
#include "core/records/records_reader.h"
#include "platform/byte_source.h"

namespace tessaly::webcache {

// Reads the WebCache database in `source` (WebCacheV01.dat, the ESE database
// in which Internet Explorer 10 and 11 keep history, cache, cookies and
// downloads) and hands every row that is a record to `sink`, table by table
// in the catalog's order, each table's rows in its own order.
//
// The rows are those of every table whose columns make it one of ours, found
// by the columns and not the table's name (ShapeOfTable): every Container_N
// (history, cache, cookies, downloads, DOM storage, ...), the cookie,
// HSTS, app cache, dependency and blob tables (CookieEntryEx_N, ...) and
// LeakFiles. The Containers table names each container and its folder, the
// PartitionsEx table the folder of each partitioned table.
//
// The database is read as it lies, through `source` only: no log is
// replayed, nothing is written. A database that was not shut down cleanly
// is read all the same, and a warning says its state. A table that cannot be
// read, or a row, is named in a warning with the reason (the page where the
// library met the damage, when it says) and the read goes on with the next
// one; outcome.partial is set then. A value that cannot be read is left
// out of its record and said in the record's damage.
//
// Fails with NotDatabase when `source` does not begin as an ESE database,
// DamagedDatabase when its header or catalog cannot be read, Unreadable on a
// read error of the source (whatever was delivered stays delivered).
// options.fragments is not used: a database has no index file's slack.
RecordsOutcome ReadWebCache(ByteSource& source, RecordSink& sink, const RecordsOptions& options);

// ReadWebCache as a reader of RecordReaders(): it claims ESE databases.
extern const RecordReader kWebCacheReader;

}  // namespace tessaly::webcache
