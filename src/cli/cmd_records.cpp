// tessaly-cli records PATH [--format tsv|csv|jsonl|bodyfile|html|sqlite|timesketch] [-o OUT]
//                     [--fragments]
//                     [--csv-raw] [--sources FILE]
#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "cli/records_read.h"
#include "cli/table_output.h"
#include "core/evidence/provenance.h"
#include "core/export/record_export.h"
#include "core/records/record_readers.h"
#include "core/search/index_search.h"
#include "images/disk_image.h"
#include "images/read_all.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Reads the records of the index.dat file PATH (URL, REDR and LEAK records, with\n"
    "their times) or of the WebCache database PATH (WebCacheV01.dat of Internet\n"
    "Explorer 10 and 11: one record per row of its containers, cookie, HSTS, app\n"
    "cache, dependency, blob and leaked-file tables), or of every such file below the\n"
    "folder PATH or inside the disk image PATH (raw or split raw, E01, VHD, VMDK,\n"
    "AFF, or a block device; deleted files included), found and read in the order\n"
    "`tessaly-cli find` lists them, and writes one row per record in file order.\n"
    "PATH may also be one file inside an image, by the evidence path find lists:\n"
    "IMAGE#pN/PATH, or IMAGE#pN@ADDRESS/PATH for a deleted file. What a file is\n"
    "comes from its content, not its name. What is read is never changed.\n"
    "\n"
    "Options:\n"
    "  --format F    tsv (the default: a header line, tab, newline, carriage return\n"
    "                and backslash in a field written \\t \\n \\r \\\\), csv (RFC 4180),\n"
    "                jsonl (one JSON object a line), bodyfile (for the Sleuth Kit's\n"
    "                mactime), html (a page with one table), sqlite (a case\n"
    "                database: a SQLite file, never written to a terminal) or\n"
    "                timesketch (JSON Lines that Timesketch imports); see below\n"
    "  -o OUT        write to the file OUT, replaced only once it is complete\n"
    "  --fragments   also list what the raw scan finds outside every record of an\n"
    "                index file (the file's slack) as rows of status fragment\n"
    "  --csv-raw     csv: write every value exactly; without it a cell that begins\n"
    "                with = + - @, a tab or a carriage return (what a spreadsheet\n"
    "                would run as a formula) gets a leading ', and so does one that\n"
    "                begins with ' before such a character\n"
    "  --sources FILE  also write FILE: a line per file read (TSV): evidence_path,\n"
    "                size, md5, sha256 (made on the same read), deleted, records,\n"
    "                outcome (ok, or why it could not be read)\n"
    "  --            end of the options (for a PATH that begins with '-')\n"
    "  -h, --help    show this text\n"
    "\n"
    "Fields: file, offset, type (URL, REDR, LEAK), status, allocated (yes, no, partly:\n"
    "what the allocation bitmap says of its blocks; unknown past the blocks it\n"
    "describes), blocks, location, user, url, kind, primary_time, secondary_time,\n"
    "expiry_time, last_checked_time, hits, cache_folder, cache_file, cached_size,\n"
    "headers, redirect_to (REDR: the location it leads to), damage (what was wrong\n"
    "with the record, if anything; a REDR record without redirect_to says why),\n"
    "source_deleted (yes when the file read is a deleted file inside an image: its\n"
    "content may have been overwritten since, which the damage shows), and of a\n"
    "WebCache row only: table, container (its name: Content, History, MSHist01...,\n"
    "Cookies, iedownload, ...), container_folder, entry_id, creation_time,\n"
    "post_check_time, cookie_name, cookie_value. A WebCache row has no offset,\n"
    "allocated or blocks; its cache_folder is the container's folder its\n"
    "SecureDirectory names, its headers the response headers as text (where they\n"
    "are binary: the texts they hold, one a line), its last_checked_time the\n"
    "SyncTime. partition, fs_block, fs_allocated, in_file say where a record carved\n"
    "from an image lies there (empty here, see carve --help).\n"
    "\n"
    "Status: live (a hash table leads to it; a WebCache row its table leads to),\n"
    "listed (on the list of leaked records), recovered (found only by walking every\n"
    "block: deleted or orphaned).\n"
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
    "in UTC. A WebCache row's times are FILETIMEs: primary_time its AccessedTime,\n"
    "secondary_time its ModifiedTime, named by its container's kind as above.\n"
    "\n"
    "sqlite writes one SQLite file (built in the temporary folder, TMPDIR, then\n"
    "written as the other formats are: -o OUT is replaced only once complete):\n"
    "  sources(id, evidence_path, size, md5, sha256, deleted, records, outcome):\n"
    "    a row per file read, as --sources lists it, ids from 1 in the order read\n"
    "  records(id, source_id, a column per field above in that order, then NAME_us\n"
    "    for each time field NAME): offset, blocks, hits, cached_size, entry_id,\n"
    "    partition and fs_block are integers, every other field text as jsonl\n"
    "    writes it (times ISO 8601), null when missing; NAME_us is the time in\n"
    "    microseconds since 1970 UTC (for ordering and ranges), null for a local\n"
    "    time; source_id is the source whose evidence_path is the record's file\n"
    "    (or the one source when there is one)\n"
    "  indexes: records by primary_time_us, by url and by source_id; sources by\n"
    "    evidence_path. The column table is a word of SQL: quote it (\"table\").\n"
    "The history visits in time order, as the window lists them:\n"
    "  sqlite3 case.db \"select primary_time, user, url from records\n"
    "    where kind = 'history' order by primary_time_us\"\n"
    "\n"
    "timesketch writes a line per time a record holds in UTC, for Timesketch to\n"
    "import as it is: message (the URL, else the location, then the kind, status\n"
    "and what happened: \"http://... (history, live) visited\"), datetime (ISO 8601\n"
    "UTC to the microsecond), timestamp (microseconds since 1970), timestamp_desc\n"
    "(the primary and secondary time named by the kind: Last Access Time and Last\n"
    "Modified Time, Last Visited Time, History File Creation Time; then Expiration\n"
    "Time, Last Checked Time, Creation Time, Post Check Time), then the record's\n"
    "fields as jsonl writes them. A local time (the secondary_time of daily and\n"
    "weekly history, whose zone is not known) is never written as UTC: it has no\n"
    "line of its own and stays, without a zone, in the secondary_time field. A\n"
    "history record's secondary_time that repeats its primary_time, a time past\n"
    "the year 9999 and a record without any time have no line (Timesketch needs a\n"
    "datetime). A lab that outgrows one machine runs tessaly-cli per image from\n"
    "its own job runner and loads the files into Timesketch (OpenSearch behind it).\n"
    "\n"
    "The output is never one of the files being read, nor the image or one of its\n"
    "segments. On a terminal, control characters from the files are shown as \\xHH;\n"
    "into a file or a pipe every byte is written as the format gives it.\n"
    "\n"
    "Damage to a file's own structure (its chain of hash tables or of LEAK records\n"
    "looping or leading outside the file; a database's pages that do not hold what\n"
    "their checksums say) is said on standard error as \"Warning: PATH: ...\" lines;\n"
    "the records are still read. A database that was not shut down cleanly (copied\n"
    "from a running system) is read as it lies, without its logs, and a warning says\n"
    "its state; a page written only in part (its entries point outside it) is left\n"
    "out and the rest of its table read; a table or row that cannot be read is\n"
    "named in a warning with the page and the reason, and the next one is read.\n"
    "\n"
    "Exit status: 0 when every file was read; 1 when a file could not be read, is\n"
    "not an MSIE cache file or ESE database, changed size while it was read, a\n"
    "table or row of a database could not be read, or a folder below PATH or a\n"
    "partition or folder of an image could not be listed (each is named on the\n"
    "standard error, the others are still read), or the output could not be\n"
    "written; 2 on bad usage. Damage inside a file is no failure.\n";

// Hands the records to the writer. The output begins (a header, a page's
// head) with the first file read or the first record, so that nothing is
// written when nothing could be read. Once the output has failed every read
// is told to stop.
class Output final : public RecordSink {
  public:
    Output(RecordWriter& writer, std::ostream& into) : writer_(writer), into_(into) {}
    // Calls begin() before each write, so the header or page head always comes ahead of the first
    // record. It returns the stream's state, so a write that fails tells the reader to stop.
    bool take(const Record& record) override {
        begin();
        writer_.write(record);
        return ok();
    }
    // Can be called many times; only the first call writes the header. It is called from take(),
    // from Reads::sourceRead for each file read without failure, and once more in produce after
    // the read. For example, if a folder's first file fails and its second file holds no records,
    // the second file's sourceRead writes the header, although no record follows.
    void begin() {
        if (begun_) return;
        begun_ = true;
        writer_.begin();
    }
    // produce uses this after the read: when nothing has begun and not everything was read, it
    // returns false, so no output is kept.
    bool begun() const { return begun_; }
    // True while into_ has neither failbit nor badbit set. It is checked after every record and by
    // Reads::goOn, so one failed write ends the reading of every later file.
    bool ok() const { return static_cast<bool>(into_); }

  private:
    RecordWriter& writer_;
    std::ostream& into_;
    // Set once by begin() and never cleared, so one Output writes at most one header.
    bool begun_ = false;
};

// Hands what the reading gives to the output and the sources manifest, and
// says on `err` what was wrong with each file as a whole and why a file
// could not be read. With `check`, every file below a folder is checked
// against the output before it is read.
class Reads final : public ReadAllSink {
  public:
    // check stays null for a single file and for an image, whose conflicts produce tests before
    // any reading. Only the folder case passes &check, so that conflict() can test each file as
    // the walk reaches it.
    Reads(Output& output, std::vector<SourceRead>& reads, std::ostream& err,
          const OutputCheck* check = nullptr)
        : output_(output), reads_(reads), err_(err), check_(check) {}
    // emplace destroys any Doing still held before making the new one, so at most one "reading"
    // status is alive; sourceRead clears it when the file is done.
    void reading(const Source&, const std::string& name) override {
        doing_.emplace("reading " + name);
    }
    // Every file's records go through the one shared Output, so the header is written once for the
    // whole run and not once per file.
    RecordSink& records() override { return output_; }
    // Appends the read to reads_, the vector the writer maker and the manifest see. It prints the
    // file's notes first. A file read without failure begins the output even when it yields no
    // record; a failed file is named on err_ with its outcome.
    void sourceRead(const SourceRead& read, const RecordsOutcome& outcome,
                    const std::vector<std::string>& notes) override {
        reads_.push_back(read);
        // Overwritten for every file, so after a folder or an image it holds only the last file's
        // failure. The single-file case in ReadRecordsInto reads it as that file's own.
        failure = outcome.failure;
        for (const std::string& line : notes) err_ << Shown(err_, line) << "\n";
        if (outcome.ok()) {
            output_.begin();
        } else {
            err_ << Shown(err_, read.name) << ": " << read.outcome << "\n";
        }
        doing_.reset();
    }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        SayNotListed(err_, folder, reason);
    }
    void problem(const std::string& text) override {
        err_ << "Error: " << Shown(err_, text) << "\n";
    }
    // An empty string means no conflict. Without a check, every file is accepted.
    std::string conflict(const std::string& location) override {
        return check_ ? (*check_)(location) : std::string();
    }
    // Reading goes on only while the output stream is healthy.
    bool goOn() const override { return output_.ok(); }

    // The last file's failure, if any.
    RecordsOutcome::Failure failure{};

  private:
    Output& output_;
    std::vector<SourceRead>& reads_;
    std::ostream& err_;
    const OutputCheck* check_;
    // Held only from reading() until sourceRead(), so the status names the file being read.
    std::optional<Doing> doing_;
};

// The refusal `check` gives for the first file below `root` that it refuses;
// empty when it refuses none.
std::string FirstConflict(const std::string& root, const OutputCheck& check) {
    // A walk sink that only tests locations. It raises stop at the first refusal, so
    // SearchFolderTree can end early without reading any file.
    class Lookout final : public WalkSink {
      public:
        explicit Lookout(const OutputCheck& check) : check_(check) {}
        void fileFound(const FoundFile& file) override {
            // Files still reported after a refusal are ignored, so conflict keeps the first
            // refusal and not a later one.
            if (!conflict.empty()) return;
            conflict = check_(file.location);
            if (!conflict.empty()) stop.store(true, std::memory_order_relaxed);
        }
        std::string conflict;
        std::atomic<bool> stop{false};

      private:
        const OutputCheck& check_;
    } lookout(check);
    // The walk's own outcome is not used: only the refusal matters here. An unlistable folder
    // below root simply yields no conflict from it.
    SearchFolderTree(root, lookout, lookout.stop);
    return lookout.conflict;
}

}  // namespace

// Opens the target; OpenTarget reports on err when it cannot, and then 1 is returned. It then
// hands WriteTable a produce step, an optional folder pre-check and a manifest step. The sources
// vector outlives produce, so the writer that make returns and the manifest both see every
// SourceRead the reading appends.
int ReadRecordsInto(const RecordsArgs& a, std::ostream& out, std::ostream& err,
                    const RecordWriterMaker& make) {
    const std::optional<Target> target = OpenTarget(a.path, err);
    if (!target) return 1;
    // The image's segments, or the file or folder named.
    const std::vector<std::string> readFrom = target->readFrom();

    // The output must be none of the files read: a single file or an image
    // is checked before anything is written, each file below a folder before
    // it is read.
    std::vector<SourceRead> sources;
    // Returns false when nothing should be kept. One case is a conflict. The other is an output
    // never begun while not all was read: for example, a single unreadable file never calls
    // output.begin(), so nothing is written at all. A folder holding no cache file, read fully,
    // still gets a header and an end.
    auto produce = [&](std::ostream& into, const OutputCheck& check, TableReads& reads) {
        const auto writer = make(into, sources);
        Output output(*writer, into);
        const ReadAllOptions options{.fragments = a.fragments};
        std::atomic<bool> stop{false};
        switch (target->kind) {
            // Each file below the folder is tested against the output through Reads::conflict,
            // just before it is read. The walk returns the first refusal in read.conflict.
            case Target::Kind::Folder: {
                const Doing searching("searching " + a.path);
                Reads sink(output, sources, err, &check);
                const ReadAllOutcome read = ReadAllBelow(a.path, sink, options, stop);
                reads.allRead = read.allRead;
                reads.conflict = read.conflict;
                break;
            }
            case Target::Kind::File:
                // A single file is tested before any sink exists, so a conflict means the file is
                // never opened.
                reads.conflict = check(a.path);
                if (reads.conflict.empty()) {
                    Reads sink(output, sources, err);
                    reads.allRead =
                        ReadWhole(ReadOneSource(PlainFile(a.path), nullptr, sink, options));
                    // A file given to read may be a disk image this build cannot read.
                    if (sink.failure == RecordsOutcome::Failure::NotCacheFile &&
                        !ReadsDiskImages()) {
                        err << Shown(err, a.path) << ": " << kNoDiskImages << "\n";
                    }
                }
                break;
            case Target::Kind::Image:
            case Target::Kind::ImageFile:
                // Every segment is tested, and the first refusal is kept. Any refusal stops the
                // run before the image is read.
                for (const std::string& segment : readFrom) {
                    if (reads.conflict.empty()) reads.conflict = check(segment);
                }
                if (!reads.conflict.empty()) break;
                // With a file inside the image, only that file is read. Otherwise every file
                // system of the image is searched through its tree.
                if (target->file) {
                    Reads sink(output, sources, err);
                    reads.allRead =
                        ReadWhole(ReadOneSource(*target->file, target->tree.get(), sink, options));
                } else {
                    const Doing searching("searching " + a.path);
                    Reads sink(output, sources, err);
                    reads.allRead = ReadAllInside(*target->tree, sink, options, stop).allRead;
                }
                break;
        }
        // Even when all was read, a failed output leaves begun() true if records came in. So this
        // test alone does not catch write failures; output.ok() below decides whether to finish.
        if (!reads.conflict.empty() || (!output.begun() && !reads.allRead)) return false;
        if (output.ok()) {
            output.begin();
            // The output is finished only while its stream is healthy. Once the stream has failed,
            // EndRecords is skipped and true is still returned here.
            if (!EndRecords(*writer, sources, a.out, err)) return false;
        }
        return true;
    };
    // The sources manifest, after the read: never onto what was read.
    auto manifest = [&] {
        // Without --sources no manifest is written, and the step counts as done.
        if (a.sources.empty()) return true;
        const Doing doing("writing " + a.sources);
        std::vector<std::string> inputs = readFrom;
        // Without an image tree, the files read are plain paths, so each one's name is added to
        // the inputs. Inside an image, the segments in readFrom stand for them.
        if (!target->tree) {
            for (const SourceRead& r : sources) inputs.push_back(r.name);
        }
        return WriteSourcesManifest(a.sources, sources, inputs, err);
    };
    // Only a folder target gets a pre-check: FirstConflict walks the folder with WriteTable's
    // check. Every other kind passes an empty function, and its conflicts are found inside
    // produce.
    return WriteTable(a, out, err, produce,
                      target->kind == Target::Kind::Folder
                          ? [&](const OutputCheck& check) { return FirstConflict(a.path, check); }
                          : std::function<std::string(const OutputCheck&)>(),
                      readFrom, manifest);
}

// Declares the shared table options plus --fragments and --sources, then parses them. A parse that
// ends the command, such as help or a usage error, returns its status at once.
int RunRecords(CommandLine& line, std::ostream& out, std::ostream& err) {
    RecordsArgs a;
    line.describe(kHelp);
    DeclareTableArgs(line, a);
    line.flag("--fragments", a.fragments);
    line.value("--sources", a.sources);
    if (const auto done = line.parse(out, err)) return *done;
    // The two names are compared as written. An empty --sources never matches, because the first
    // test fails.
    if (!a.sources.empty() && a.sources == a.out) {
        return line.mistake(err, "--sources and -o name the same file");
    }
    const RecordExportFormat& format = ParsedTableArgs(a);
    // The maker ignores the sources vector: it builds the writer only from the stream, the path
    // given and the parsed options.
    return ReadRecordsInto(a, out, err, [&](std::ostream& into, const std::vector<SourceRead>&) {
        return format.make(into, a.path, a.options);
    });
}

}  // namespace tessaly::cli
