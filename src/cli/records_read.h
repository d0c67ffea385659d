#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/table_output.h"
#include "core/evidence/source_table.h"
#include "core/export/record_export.h"

// How `records` reads what PATH names, for the commands that write its
// records in their own way (records, report).
namespace tessaly::cli {

struct RecordsArgs : TableArgs {
    bool fragments = false;
    std::string sources;  // empty: no sources manifest
};

// The writer the records go to, made once the output is open; `sources`
// fills with a line per file as the read goes on (complete once the writer
// ends).
using RecordWriterMaker = std::function<std::unique_ptr<RecordWriter>(
    std::ostream& into, const std::vector<SourceRead>& sources)>;

// Reads the records of the file, folder, image or evidence path `a.path`
// into the writer `make` gives, hashing each file on the same read, and
// writes them to standard output or -o OUT (WriteTable: never onto what is
// read); the sources manifest when asked. Returns `records`' exit code.
int ReadRecordsInto(const RecordsArgs& a, std::ostream& out, std::ostream& err,
                    const RecordWriterMaker& make);

}  // namespace tessaly::cli
