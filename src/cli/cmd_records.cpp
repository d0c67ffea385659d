// tessaly-cli records PATH [--format tsv|csv|jsonl|bodyfile|html] [-o OUT] [--fragments]
//                     [--csv-raw]
#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/output.h"
#include "cli/table_output.h"
#include "core/export/record_export.h"
#include "core/records/records_reader.h"
#include "core/search/index_search.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Reads the records of the index.dat file PATH (URL, REDR and LEAK records, with\n"
    "their times), or of every index file below the folder PATH, found and read in\n"
    "the order `tessaly-cli find` lists them, and writes one row per record in file\n"
    "order. The file is only read, never changed.\n"
    "\n"
    "Options:\n"
    "  --format F    tsv (the default: a header line, tab, newline, carriage return\n"
    "                and backslash in a field written \\t \\n \\r \\\\), csv (RFC 4180),\n"
    "                jsonl (one JSON object a line), bodyfile (for the Sleuth Kit's\n"
    "                mactime) or html (a page with one table)\n"
    "  -o OUT        write to the file OUT, replaced only once it is complete\n"
    "  --fragments   also list what the raw scan finds outside every record (the\n"
    "                file's slack) as rows of status fragment\n"
    "  --csv-raw     csv: write every value exactly; without it a cell that begins\n"
    "                with = + - @, a tab or a carriage return (what a spreadsheet\n"
    "                would run as a formula) gets a leading ', and so does one that\n"
    "                begins with ' before such a character\n"
    "  --            end of the options (for a PATH that begins with '-')\n"
    "  -h, --help    show this text\n"
    "\n"
    "Fields: file, offset, type (URL, REDR, LEAK), status, allocated (yes, no, partly:\n"
    "what the allocation bitmap says of its blocks; unknown past the blocks it\n"
    "describes), blocks, location, user, url, kind, primary_time, secondary_time,\n"
    "expiry_time, last_checked_time, hits, cache_folder, cache_file, cached_size,\n"
    "headers, redirect_to (REDR: the location it leads to), damage (what was wrong\n"
    "with the record, if anything; a REDR record without redirect_to says why).\n"
    "\n"
    "Status: live (a hash table leads to it), listed (on the list of leaked\n"
    "records), recovered (found only by walking every block: deleted or orphaned).\n"
    "\n"
    "Every format writes UTF-8. A byte of a path that is not UTF-8 is written \\xHH\n"
    "(two hex digits). TSV writes every backslash as \\\\ anyway; csv, jsonl and\n"
    "bodyfile double every backslash only in a path that holds such a byte, or \\x\n"
    "and two hex digits of its own, so that ordinary Windows paths stay as they are:\n"
    "a path that shows \\xHH reads back by turning \\\\ into \\ and \\xHH into the\n"
    "byte. html shows such bytes and every control character as \\xHH on a shaded\n"
    "ground. bodyfile writes |, % and control characters in its name as %7C, %25,\n"
    "%0A and so on.\n"
    "\n"
    "Times are ISO 8601 with every stored digit; UTC times end in Z. What the two\n"
    "main times mean depends on the kind:\n"
    "  cache, cookie    primary_time: last accessed; secondary_time: last modified\n"
    "  history          primary_time: last visited (secondary_time: the same)\n"
    "  daily history    primary_time: visited (UTC);\n"
    "                   secondary_time: visited, local time (no zone)\n"
    "  weekly history   primary_time: when the history file was made (UTC);\n"
    "                   secondary_time: last visited, local time (no zone)\n"
    "last_checked_time, and expiry_time in version 5.2 files, are stored to 2\n"
    "seconds and read as UTC; a version 4.7 file stores expiry_time to 100 ns,\n"
    "in UTC.\n"
    "\n"
    "The output is never one of the files being read. On a terminal, control\n"
    "characters from the files are shown as \\xHH; into a file or a pipe every byte\n"
    "is written as the format gives it.\n"
    "\n"
    "Damage to a file's own structure (its chain of hash tables or of LEAK records\n"
    "looping or leading outside the file) is said on standard error as \"Warning:\n"
    "PATH: ...\" lines; the records are still read.\n"
    "\n"
    "Exit status: 0 when every file was read; 1 when a file could not be read, is\n"
    "not an MSIE cache file or changed size while it was read, or a folder below\n"
    "PATH could not be listed (each is named on the standard error, the others are\n"
    "still read), or the output could not be written; 2 on bad usage. Damage inside\n"
    "a file is no failure.\n";

struct RecordsArgs : TableArgs {
    bool fragments = false;
};

// Hands the records to the writer. The output begins (a header, a page's
// head) with the first file read or the first record, so that nothing is
// written when nothing could be read. Once the output has failed every read
// is told to stop.
class Output final : public RecordSink {
  public:
    Output(RecordWriter& writer, std::ostream& into) : writer_(writer), into_(into) {}
    bool record(const Record& record) override {
        begin();
        writer_.write(record);
        return ok();
    }
    void begin() {
        if (begun_) return;
        begun_ = true;
        writer_.begin();
    }
    bool begun() const { return begun_; }
    bool ok() const { return static_cast<bool>(into_); }

  private:
    RecordWriter& writer_;
    std::ostream& into_;
    bool begun_ = false;
};

// Reads one index file into the output; says on `err` what was wrong with
// the file as a whole and why it could not be read. False when it could not,
// or changed size while it was read.
bool ReadOne(const std::string& path, bool fragments, Output& output, std::ostream& err) {
    const Doing doing("reading " + path);
    const RecordsOutcome outcome = ReadRecordsFile(path, output, {path, fragments});
    for (const std::string& line : outcome.fileNotes(path)) err << Shown(err, line) << "\n";
    if (outcome.ok()) {
        output.begin();
        return !outcome.sizeChange;
    }
    err << Shown(err, path) << ": " << outcome.failureText() << "\n";
    return false;
}

// Reads every index file below a folder, in walk order. The walk ends at a
// file that is the output itself, and once the output has failed.
class FolderReader final : public WalkSink {
  public:
    FolderReader(const RecordsArgs& a, Output& output, const OutputCheck& check, std::ostream& err)
        : args_(a), output_(output), check_(check), err_(err) {}
    void fileFound(const FoundFile& file) override {
        if (stop.load(std::memory_order_relaxed)) return;
        conflict = check_(file.location);
        if (!conflict.empty()) {
            stop.store(true, std::memory_order_relaxed);
            return;
        }
        if (!ReadOne(file.location, args_.fragments, output_, err_)) allRead = false;
        if (!output_.ok()) stop.store(true, std::memory_order_relaxed);
    }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        SayNotListed(err_, folder, reason);
        allRead = false;
    }
    bool allRead = true;
    std::string conflict;
    std::atomic<bool> stop{false};

  private:
    const RecordsArgs& args_;
    Output& output_;
    const OutputCheck& check_;
    std::ostream& err_;
};

// The refusal `check` gives for the first file below `root` that it refuses;
// empty when it refuses none.
std::string FirstConflict(const std::string& root, const OutputCheck& check) {
    class Lookout final : public WalkSink {
      public:
        explicit Lookout(const OutputCheck& check) : check_(check) {}
        void fileFound(const FoundFile& file) override {
            if (!conflict.empty()) return;
            conflict = check_(file.location);
            if (!conflict.empty()) stop.store(true, std::memory_order_relaxed);
        }
        std::string conflict;
        std::atomic<bool> stop{false};

      private:
        const OutputCheck& check_;
    } lookout(check);
    SearchFolderTree(root, lookout, lookout.stop);
    return lookout.conflict;
}

}  // namespace

int RunRecords(CommandLine& line, std::ostream& out, std::ostream& err) {
    RecordsArgs a;
    line.describe(kHelp);
    DeclareTableArgs(line, a);
    line.flag("--fragments", a.fragments);
    if (const auto done = line.parse(out, err)) return *done;
    const RecordExportFormat& format = ParsedTableArgs(a);
    return WriteTable(
        a, out, err,
        [&](std::ostream& into, const OutputCheck& check, TableReads& reads) {
            const auto writer = format.make(into, a.path, a.options);
            Output output(*writer, into);
            if (a.folder) {
                const Doing searching("searching " + a.path);
                FolderReader reader(a, output, check, err);
                SearchFolderTree(a.path, reader, reader.stop);
                reads.allRead = reader.allRead;
                reads.conflict = reader.conflict;
            } else {
                reads.conflict = check(a.path);
                if (reads.conflict.empty())
                    reads.allRead = ReadOne(a.path, a.fragments, output, err);
            }
            if (!reads.conflict.empty() || (!output.begun() && !reads.allRead)) return false;
            if (output.ok()) {
                output.begin();
                writer->end();
            }
            return true;
        },
        a.folder ? [&](const OutputCheck& check) { return FirstConflict(a.path, check); }
                 : std::function<std::string(const OutputCheck&)>());
}

}  // namespace tessaly::cli
