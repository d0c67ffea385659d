#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "core/evidence/source_table.h"
#include "core/export/record_export.h"

// How a command that reads evidence writes its table (records, cookies) to
// the standard output or to a file -o OUT, never into a file it reads.
namespace tessaly::cli {

class CommandLine;

// What every command that writes a table takes: PATH, --format, -o OUT,
// --csv-raw.
struct TableArgs {
    std::string path;
    std::string format = "tsv";
    std::string out;  // empty: standard output
    RecordExportOptions options;
    bool folder = false;  // PATH is a folder (told once the words are parsed)
};

// Declares the operand and options of `args` on `line`; `recordFormats`:
// --format offers the formats made for records alone too.
void DeclareTableArgs(CommandLine& line, TableArgs& args, bool recordFormats = true);
// Once the words are parsed: whether PATH is a folder, and the format chosen.
const RecordExportFormat& ParsedTableArgs(TableArgs& args);

// Whether `format` may be written to -o `outPath` (empty: the standard
// output `out`); when not, says why on `err`: "Error: this build cannot write
// SQLite", or "Error: cannot write standard output: ..." for the case
// database on a terminal.
bool FormatAllowed(const RecordExportFormat& format, const std::string& outPath, std::ostream& out,
                   std::ostream& err);

// Hands `writer` the files read and ends it; false when it could not make
// its output, said on `err` ("Error: cannot write OUT: REASON", `outPath`
// empty: the standard output).
bool EndRecords(RecordWriter& writer, std::span<const SourceRead> sources,
                const std::string& outPath, std::ostream& err);

// Tells, before a file is read, whether it is the output itself: the
// refusal, or empty.
using OutputCheck = std::function<std::string(const std::string& path)>;

// What a command's reads came to.
struct TableReads {
    bool allRead = true;   // every file could be read
    std::string conflict;  // the refusal for a file that was to be read: nothing is kept
};

// Runs a command's reads into its output and returns its exit code.
//
// `produce` reads and writes the table into the stream it gets (on a
// terminal, one that escapes what could steer it), checking each file with
// the check it gets before reading it; it stops at the first refusal and
// sets `reads.conflict`. It returns false when nothing is to be kept: a
// conflict, or every read failed before anything was written.
//
// OUT is written by the safe save: replaced only once it is complete, left
// as it was when nothing is kept. The standard output is written as it
// comes; when it is a regular file and `preflight` is set, it is asked first
// for the refusal of any file the reads would meet after the first row is
// written (nothing is written then). `readFrom` names what the reads open
// (an image's segments; empty: PATH), which OUT is never saved over.
// `after`, when set, runs once the table is written or nothing but reads
// failed (the sources manifest), and says whether it worked. The exit code: 0
// when everything was read and written, 1 when something could not be read
// (each said by `produce`), `after` failed or the output was not written
// (said here, but a failed standard output: the caller says why).
int WriteTable(const TableArgs& args, std::ostream& out, std::ostream& err,
               const std::function<bool(std::ostream& into, const OutputCheck& check,
                                        TableReads& reads)>& produce,
               const std::function<std::string(const OutputCheck& check)>& preflight,
               std::vector<std::string> readFrom = {}, const std::function<bool()>& after = {});

}  // namespace tessaly::cli
