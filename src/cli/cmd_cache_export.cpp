// tessaly-cli cache-export SOURCE -o DIR
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/output.h"
#include "core/cache/cache_export.h"
#include "core/records/records_reader.h"
#include "core/search/index_search.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Copies the cached files that the records of the index.dat file SOURCE name\n"
    "(or of every index file below the folder SOURCE, found in the order\n"
    "`tessaly-cli find` lists them) out into the folder DIR, made when it is\n"
    "missing: one folder per site (its host, \":port\" as \"_port\"), each file\n"
    "under the last part of its URL's path (\"index\" for a path ending in '/'),\n"
    "with the cached file's extension when it has none. Every name is made safe:\n"
    "letters, digits and - _ . , + = @ ( ) [ ] ~ only, no leading dot, no device\n"
    "name of Windows, at most 120 bytes. Each copy gets the record's last access\n"
    "and last modification times.\n"
    "\n"
    "Nothing is ever replaced: a name that is taken gets a number (\"page_2.htm\"),\n"
    "and nothing in DIR is followed (a link planted there stays as it is and is\n"
    "never written through). DIR may not lie inside the folder that is read.\n"
    "The cached files are looked for below the index file's folder by their plain\n"
    "names only: a name that would leave the folder or name a device is not looked\n"
    "up, and a link is not followed. Cookie records are left out: `tessaly-cli\n"
    "cookies` reads their files.\n"
    "\n"
    "DIR gets a manifest, manifest.csv (numbered when taken), a row per record\n"
    "that names a cached file: url, index_file, record_offset, original (the cache\n"
    "folder and file the record names), exported (where the copy lies in DIR,\n"
    "empty when there is none), state (found, missing, unsafe name, unreadable),\n"
    "size, sha256, claimed_type (the Content-Type of the stored headers),\n"
    "sniffed_type (told from the content), type_check (match, mismatch: of another\n"
    "kind than claimed, unknown: no claim or no type told), problem.\n"
    "\n"
    "Options:\n"
    "  -o DIR        the folder to copy into (required)\n"
    "  --            end of the options (for a SOURCE that begins with '-')\n"
    "  -h, --help    show this text\n"
    "\n"
    "Standard output gets one line at the end: how many files were copied, missing,\n"
    "not looked up and not copied, and the manifest's path.\n"
    "\n"
    "Exit status: 0 when every index file was read and every cached file that is\n"
    "there was copied; 1 when an index file could not be read, a file that is there\n"
    "could not be read or copied (each named on standard error), a folder could\n"
    "not be listed, or DIR or the manifest could not be written; 2 on bad usage.\n"
    "A missing file is no failure: the manifest says it.\n";

struct CacheExportArgs {
    std::string source;
    std::string dir;
};

// Copies out the files of every record read, writes the manifest's rows and
// says on `err` what could not be read or copied.
class Export final : public RecordSink, public WalkSink {
  public:
    Export(CacheExportRun& run, std::ostream& err) : run_(run), err_(err) {}

    // Reads the index file `path` and copies out what its records name.
    void readIndex(const std::string& path) {
        const Doing doing("exporting the files of " + path);
        FolderBeside beside(path);
        beside_ = &beside;
        const RecordsOutcome outcome = ReadRecordsFile(path, *this, {path, false});
        beside_ = nullptr;
        for (const std::string& line : outcome.fileNotes(path)) err_ << Shown(err_, line) << "\n";
        if (!outcome.ok()) {
            err_ << Shown(err_, path) << ": " << outcome.failureText() << "\n";
            allDone = false;
        } else if (outcome.sizeChange) {
            allDone = false;
        }
    }

    bool take(const Record& record) override {
        const auto row = run_.take(*beside_, record);
        if (!row) return true;
        const bool there = row->file.state != CachedFile::State::Missing &&
                           row->file.state != CachedFile::State::Unsafe;
        if (there && row->exported.empty()) {
            allDone = false;
            err_ << "Error: cannot copy " << Shown(err_, row->file.shown) << ": "
                 << Shown(err_, row->problem) << "\n";
        } else if (there && !row->problem.empty()) {
            err_ << "Warning: " << Shown(err_, row->exported) << ": " << Shown(err_, row->problem)
                 << "\n";
        }
        if (!row->file.sniffProblem.empty() && !saidSniffing_) {
            saidSniffing_ = true;
            err_ << "Warning: the types of the files are not told: "
                 << Shown(err_, row->file.sniffProblem) << "\n";
        }
        return true;
    }

    void fileFound(const FoundFile& file) override { readIndex(file.location); }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        SayNotListed(err_, folder, reason);
        allDone = false;
    }

    bool allDone = true;
    std::atomic<bool> stop{false};

  private:
    CacheExportRun& run_;
    std::ostream& err_;
    FilesBeside* beside_ = nullptr;
    bool saidSniffing_ = false;
};

}  // namespace

int RunCacheExport(CommandLine& line, std::ostream& out, std::ostream& err) {
    CacheExportArgs a;
    line.describe(kHelp);
    line.operand("SOURCE", a.source);
    line.value("-o", a.dir);
    if (const auto done = line.parse(out, err)) return *done;
    if (a.dir.empty()) return line.mistake(err, "no -o DIR given");
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(a.source, ec);

    // A file that cannot be read as an index file leaves DIR as it was.
    if (!folder) {
        class First final : public RecordSink {
            bool take(const Record&) override { return false; }
        } first;
        const RecordsOutcome outcome = ReadRecordsFile(a.source, first, {a.source, false});
        if (!outcome.ok()) {
            err << Shown(err, a.source) << ": " << outcome.failureText() << "\n";
            return 1;
        }
    }
    // Nothing is made among what is read.
    const std::string read = folder ? a.source : FolderOfPath(a.source);
    if (FolderLiesWithin(a.dir, read)) {
        err << "Error: cannot write " << Shown(err, a.dir)
            << ": it lies inside the folder being read (" << Shown(err, read) << ")\n";
        return 1;
    }
    std::string failedPath;
    auto run = CacheExportRun::Start(a.dir, a.source, failedPath);
    if (!run) {
        err << "Error: cannot write " << Shown(err, failedPath) << ": " << run.error().description
            << "\n";
        return 1;
    }
    Export exported(**run, err);
    if (folder) {
        const Doing searching("searching " + a.source);
        SearchFolderTree(a.source, exported, exported.stop);
    } else {
        exported.readIndex(a.source);
    }
    const auto written = (*run)->finish();
    const std::string& manifestPath = (*run)->manifestPath();
    if (!written) {
        err << "Error: cannot write " << Shown(err, manifestPath) << ": "
            << written.error().description << "\n";
    }
    const CacheExportCounts& counts = (*run)->counts();
    out << counts.copied << " copied, " << counts.missing << " missing, " << counts.unsafe
        << " not looked up (unsafe names), " << counts.notCopied
        << " not copied; manifest: " << Shown(out, manifestPath) << "\n";
    return exported.allDone && written ? 0 : 1;
}

}  // namespace tessaly::cli
