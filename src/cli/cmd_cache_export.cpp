// tessaly-cli cache-export SOURCE -o DIR
#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "core/cache/cache_export.h"
#include "core/records/records_reader.h"
#include "core/search/index_search.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Copies the cached files that the records of the index.dat file SOURCE name\n"
    "(or of every index file below the folder or in the disk image SOURCE, found\n"
    "in the order `tessaly-cli find` lists them, or of the file an evidence path\n"
    "SOURCE names) out into the folder DIR, made when it is\n"
    "missing: one folder per site (its host, \":port\" as \"_port\"), each file\n"
    "under the last part of its URL's path (\"index\" for a path ending in '/'),\n"
    "with the cached file's extension when it has none. Every name is made safe:\n"
    "letters, digits and - _ . , + = @ ( ) [ ] ~ only, no leading dot, no device\n"
    "name of Windows, at most 120 bytes. Each copy gets the record's last access\n"
    "and last modification times.\n"
    "\n"
    "Nothing is ever replaced: a name that is taken gets a number (\"page_2.htm\"),\n"
    "and nothing in DIR is followed (a link planted there stays as it is and is\n"
    "never written through). DIR may not lie inside the folder that is read\n"
    "(beside an image it may: nothing written there changes the image).\n"
    "The cached files are looked for below the index file's folder (in an image:\n"
    "live files of the image) by their plain\n"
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

// Reads the index file `file` of the disk image of `tree` into `sink`.
RecordsOutcome ReadSourceRecords(const Source& file, EvidenceTree& tree, RecordSink& sink) {
    auto opened = OpenSource(file, &tree);
    if (!opened) {
        RecordsOutcome outcome;
        outcome.failure = RecordsOutcome::Failure::Unreadable;
        outcome.error = opened.error();
        return outcome;
    }
    return ReadRecords(**opened, sink, {.file = SourceName(file), .sourceDeleted = file.deleted});
}

// Copies out the files of every record read, writes the manifest's rows and
// says on `err` what could not be read or copied.
class Export final : public RecordSink, public WalkSink, public EvidenceSink {
  public:
    Export(CacheExportRun& run, std::ostream& err) : run_(run), err_(err) {}

    // Reads the index file `path` and copies out what its records name.
    void readIndex(const std::string& path) {
        FolderBeside beside(path);
        read(path, beside, [&](RecordSink& sink) { return ReadRecordsFile(path, sink, {path}); });
    }
    // Reads the index file `file` of the disk image of `tree` and copies out
    // what its records name, found beside it in the image.
    void readInImage(const Source& file, EvidenceTree& tree) {
        TreeBeside beside(tree, file);
        read(SourceName(file), beside,
             [&](RecordSink& sink) { return ReadSourceRecords(file, tree, sink); });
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
    void fileFound(const Source& file) override { readInImage(file, *walked); }
    void problem(const EvidenceProblem& problem) override {
        err_ << "Error: " << Shown(err_, problem.text()) << "\n";
        allDone = false;
    }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        SayNotListed(err_, folder, reason);
        allDone = false;
    }

    bool allDone = true;
    std::atomic<bool> stop{false};
    EvidenceTree* walked = nullptr;  // the image walked

  private:
    // Reads the index file `shown` by `records` into take(), with the files
    // beside it in `beside`, and says what was wrong with it.
    void read(const std::string& shown, FilesBeside& beside,
              const std::function<RecordsOutcome(RecordSink&)>& records) {
        const Doing doing("exporting the files of " + shown);
        beside_ = &beside;
        const RecordsOutcome outcome = records(*this);
        beside_ = nullptr;
        for (const std::string& line : outcome.fileNotes(shown)) {
            err_ << Shown(err_, line) << "\n";
        }
        if (!outcome.ok()) {
            err_ << Shown(err_, shown) << ": " << outcome.failureText() << "\n";
            allDone = false;
        } else if (outcome.sizeChange) {
            allDone = false;
        }
    }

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
    const std::optional<Target> target = OpenTarget(a.source, err);
    if (!target) return 1;
    const bool folder = target->kind == Target::Kind::Folder;

    // A file that cannot be read as an index file leaves DIR as it was.
    if (target->kind == Target::Kind::File || target->kind == Target::Kind::ImageFile) {
        class First final : public RecordSink {
            bool take(const Record&) override { return false; }
        } first;
        const RecordsOutcome outcome = target->file
                                           ? ReadSourceRecords(*target->file, *target->tree, first)
                                           : ReadRecordsFile(a.source, first, {a.source});
        if (!outcome.ok()) {
            err << Shown(err, a.source) << ": " << outcome.failureText() << "\n";
            return 1;
        }
    }
    // Nothing is made among what is read: inside the folder read or the
    // folder of the index file read. An image's files are read from the
    // image alone, which a folder made beside it cannot change.
    const std::string read = folder ? a.source : FolderOfPath(a.source);
    if (!target->tree && FolderLiesWithin(a.dir, read)) {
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
    switch (target->kind) {
        case Target::Kind::Folder: {
            const Doing searching("searching " + a.source);
            SearchFolderTree(a.source, static_cast<WalkSink&>(exported), exported.stop);
            break;
        }
        case Target::Kind::File:
            exported.readIndex(a.source);
            break;
        case Target::Kind::Image: {
            const Doing searching("searching " + a.source);
            exported.walked = target->tree.get();
            SearchEvidenceTree(*target->tree, static_cast<EvidenceSink&>(exported), exported.stop);
            break;
        }
        case Target::Kind::ImageFile:
            exported.readInImage(*target->file, *target->tree);
            break;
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
