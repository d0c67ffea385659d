#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/records/records_reader.h"

namespace tessaly {

// A reader of one kind of records file (index files, WebCache databases),
// picked by what the file begins with. Every reader hands the same Record to
// the same RecordSink and says how it went in the same RecordsOutcome.
struct RecordReader {
    std::string_view name;  // "index.dat", "WebCache"
    // Whether the file whose first kRecordsHeadBytes bytes (all of a shorter
    // file) are `head` is this reader's.
    bool (*claims)(std::string_view head);
    // Reads the records and finishes the sink with the outcome.
    RecordsOutcome (*read)(ByteSource& source, RecordSink& sink, const RecordsOptions& options);
};
inline constexpr std::size_t kRecordsHeadBytes = 64;

// True when `head` begins as an index file does ("Client UrlCache MMF Ver ").
bool LooksLikeIndexFile(std::string_view head);
// True when `head` begins as an ESE database does: the signature 0x89ABCDEF
// at offset 4 (after the header's checksum).
bool LooksLikeEseDatabase(std::string_view head);

// The index file reader (ReadRecords).
extern const RecordReader kIndexFileReader;
// A build without the WebCache reader claims ESE databases with this one,
// which reads nothing and fails with NotInThisBuild.
extern const RecordReader kWebCacheNotBuilt;

// Reads `source` with the first of `readers` that claims its first bytes.
// A file that none claims is no records file: a file whose name (the last
// part of options.file) qualifies as a WebCache database fails with
// NotDatabase, any other is handed to the index file reader, whose
// NotCacheFile names what it begins with. A read error of the first bytes
// fails with Unreadable.
RecordsOutcome ReadRecordsWith(std::span<const RecordReader> readers, ByteSource& source,
                               RecordSink& sink, const RecordsOptions& options);

// The raw rows and the records of `source`, for a view of both: a file
// that the index file reader reads (one that no reader claims included) is
// read once for both lists (ReadIndexFile); a file another reader claims (a
// WebCache database) is scanned for its rows first and its records read
// after (a read error that ended the scan the reader meets again and names),
// unless the scan was stopped, which stops the records before they begin.
// Both sinks are finished, the rows first.
IndexFileRead ReadRowsAndRecordsWith(std::span<const RecordReader> readers, ByteSource& source,
                                     RowSink& rows, RecordSink& records,
                                     const RecordsOptions& options);

// Opens the regular file at `path` (OpenFileSource) and reads it so;
// options.file defaults to `path`.
RecordsOutcome ReadRecordsFileWith(std::span<const RecordReader> readers, const std::string& path,
                                   RecordSink& sink, RecordsOptions options = {});

// The readers this build has: the index file reader and the WebCache reader
// (src/webcache), or kWebCacheNotBuilt in a build without it (Windows). The
// build links one definition: the library tessaly_readers.
std::span<const RecordReader> RecordReaders();

// ReadRecordsFileWith(RecordReaders(), ...): what the window and the command
// line read a file with.
inline RecordsOutcome ReadAnyRecordsFile(const std::string& path, RecordSink& sink,
                                         RecordsOptions options = {}) {
    return ReadRecordsFileWith(RecordReaders(), path, sink, options);
}

}  // namespace tessaly
