#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/extract/scanner.h"
#include "core/io/sink.h"
#include "core/records/record.h"
#include "platform/byte_source.h"

namespace tessaly {

struct RecordsOptions {
    std::string_view file;       // what Record::file says
    bool fragments = false;      // also deliver the raw scan's entries that lie in no record
    bool sourceDeleted = false;  // what Record::sourceDeleted says
};

struct RecordsOutcome {
    enum class Failure {
        None,
        Unreadable,       // the file could not be opened or read
        NotCacheFile,     // no index file (and no database)
        HeaderCut,        // an index file's signature, but it ends inside its 0x4000-byte header
        NotDatabase,      // a WebCache file that is no ESE database
        DamagedDatabase,  // an ESE database whose header or catalog cannot be read
        NotInThisBuild,   // an ESE database, in a build without the WebCache reader
    };
    Failure failure = Failure::None;
    SourceError error;        // Unreadable: why the file could not be opened or read
    std::string signature;    // NotCacheFile: the file's first bytes up to a NUL (at most 28)
    std::uint64_t cutAt = 0;  // HeaderCut: the file's length
    std::string reason;       // DamagedDatabase: what the ESE library found
    bool stopped = false;     // the sink asked to stop
    std::uint64_t records = 0;
    std::uint64_t fragments = 0;
    // Damage to the file's own structure, in the order it was met: a chain of
    // hash tables or of LEAK records that loops or leads outside the file or
    // to something else (the read goes on without what lies past it); a
    // database's state when it was not shut down cleanly, its pages that do
    // not hold what their checksums say, every table or row that could not
    // be read, with why ("table Container_4: not read: page 426: ...").
    std::vector<std::string> warnings;
    // Some of the file could not be read at all: a table or a row of a
    // database (the warnings say which).
    bool partial = false;
    // The file's length when the read began and when it ended, set when they
    // differ (another program wrote to it): the records delivered stay, but
    // they may mix the file's states.
    struct SizeChange {
        std::uint64_t before = 0;
        std::uint64_t after = 0;
    };
    std::optional<SizeChange> sizeChange;

    bool ok() const { return failure == Failure::None; }
    // "not an MSIE cache file (signature \"GIF89a\")", "not readable as an
    // index file (header cut at 28 bytes)", "not an ESE database", "cannot
    // read the ESE database: ...", or the system's reason ("No such
    // file or directory"); empty when ok(). Bytes of the signature outside
    // printable ASCII are written as \xNN.
    std::string failureText() const;
    // What the read says of the file `path` besides its records and a
    // failure, one line each: "Warning: PATH: TEXT" per warning, then "PATH
    // changed size while being read: N -> M bytes" when it did.
    std::vector<std::string> fileNotes(std::string_view path) const;
};

// Receives the records of a file in file order, on the reading thread (see
// Sink): false from take() ends the read after that record.
using RecordSink = Sink<Record, RecordsOutcome>;

// Reads the records of the index file in `source` (versions 5.2 and 4.7) and
// hands them to `sink` in file order.
//
// Every block from 0x4000 on is looked at, so records no hash table leads to
// are found too; each record's status says how it was reached. The file is
// never trusted: every count, offset and length is checked before use, hash
// table and leak chains stop at a loop or at anything that is not a table or
// a LEAK record (said in the outcome's warnings), and a record that runs past
// the end of the file, claims more than 1 MiB, runs into the next record or
// has strings that leave it is read as far as it goes and described in
// Record::damage. A record never overlaps another: a record found inside the
// blocks of a live or listed record is part of that record's data. A REDR
// record either has the location it leads to in Record::redirectTo or a
// damage note saying why it has none.
//
// With options.fragments, the raw scan's entries (ScanFile) whose positions
// lie in no record's blocks come between the records as fragments.
//
// A read error ends the read (Unreadable); what was delivered stays
// delivered. At the end the file's length is asked again through the open
// file: a file that grew or shrank meanwhile is said in sizeChange.
//
// The cost is linear in the file's size whatever its counts and offsets
// claim: the walk reads each byte once, the hash tables and the REDR
// records' targets together at most a few times the file.
RecordsOutcome ReadRecords(ByteSource& source, RecordSink& sink, const RecordsOptions& options);

// Opens the regular file at `path` (OpenFileSource) and reads it; options.file
// defaults to `path`.
RecordsOutcome ReadRecordsFile(const std::string& path, RecordSink& sink,
                               RecordsOptions options = {});

// The raw scan and the records of one index file.
struct IndexFileRead {
    ScanOutcome rows;
    RecordsOutcome records;
};

// Reads the index file in `source` once, front to back, for both of its
// lists: its raw rows go to `rows` as ScanFile gives them, its records to
// `records` as ReadRecords gives them, the scan and the reader taking turns
// (the scan goes as far as each record before the record is read). The rows
// go on to the end of the file when the records end early (a file that is no
// index file, a record that could not be read, records stops them); when
// `rows` stops, both end, the records saying they were stopped. A read error
// of the scan ends both. Both sinks are finished, the rows first.
IndexFileRead ReadIndexFile(ByteSource& source, RowSink& rows, RecordSink& records,
                            const RecordsOptions& options);

}  // namespace tessaly
