// tessaly-cli records PATH [--format tsv|csv|jsonl|bodyfile|html] [-o OUT] [--fragments]
//                     [--csv-raw] [--sources FILE]
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "core/export/record_export.h"
#include "core/records/records_reader.h"
#include "core/search/index_search.h"
#include "platform/safe_save.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Reads the records of the index.dat file PATH (URL, REDR and LEAK records, with\n"
    "their times), or of every index file below the folder PATH, or of every index\n"
    "file inside the disk image PATH (raw or split raw, E01, VHD, VMDK, AFF, or a\n"
    "block device; deleted files included), found and read in the order\n"
    "`tessaly-cli find` lists them, and writes one row per record in file order.\n"
    "PATH may also be one file inside an image, by the evidence path find lists:\n"
    "IMAGE#pN/PATH, or IMAGE#pN@ADDRESS/PATH for a deleted file. What is read is\n"
    "never changed.\n"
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
    "  --sources FILE  also write FILE: a line per file read (TSV): evidence_path,\n"
    "                size, md5, sha256 (made on the same read), deleted, records,\n"
    "                outcome (ok, or why it could not be read)\n"
    "  --            end of the options (for a PATH that begins with '-')\n"
    "  -h, --help    show this text\n"
    "\n"
    "Fields: file, offset, type (URL, REDR, LEAK), status, allocated (yes, no, partly:\n"
    "what the allocation bitmap says of its blocks), blocks, location, user, url,\n"
    "kind, primary_time, secondary_time, expiry_time, last_checked_time, hits,\n"
    "cache_folder, cache_file, cached_size, headers, redirect_to (REDR: the location\n"
    "it leads to), damage (what was wrong with the record, if anything),\n"
    "source_deleted (yes when the index file is a deleted file inside an image: its\n"
    "content may have been overwritten since, which the damage shows).\n"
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
    "expiry_time and last_checked_time are stored to 2 seconds and read as UTC.\n"
    "\n"
    "The output is never one of the files being read, nor the image or one of its\n"
    "segments. On a terminal, control\n"
    "characters from the files are shown as \\xHH; into a file or a pipe every byte\n"
    "is written as the format gives it.\n"
    "\n"
    "Exit status: 0 when every file was read; 1 when a file, or a partition or\n"
    "folder of an image, could not be read or is not an MSIE cache file (the others\n"
    "are still read) or the output could not be written; 2 on bad usage. Damage\n"
    "inside a file is no failure.\n";

struct RecordsArgs {
    std::string path;
    const RecordExportFormat* format = nullptr;
    std::string out;  // empty: standard output
    bool fragments = false;
    RecordExportOptions options;
    std::string sources;  // empty: no sources manifest
};

enum class Parsed { Run, Help, Bad };

Parsed ParseArgs(std::span<const std::string_view> args, RecordsArgs& a, std::ostream& err) {
    a.format = FindRecordExportFormat("tsv");
    bool havePath = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (!optionsEnded && arg.starts_with('-')) {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                return Parsed::Help;
            } else if (arg == "--format" && hasValue) {
                a.format = FindRecordExportFormat(args[++i]);
                if (a.format == nullptr) {
                    err << "Error: unknown format '" << args[i] << "'\n";
                    return Parsed::Bad;
                }
            } else if (arg == "-o" && hasValue) {
                a.out = std::string(args[++i]);
            } else if (arg == "--fragments") {
                a.fragments = true;
            } else if (arg == "--csv-raw") {
                a.options.csvRaw = true;
            } else if (arg == "--sources" && hasValue) {
                a.sources = std::string(args[++i]);
            } else {
                err << "Error: unexpected argument '" << arg << "'\n";
                return Parsed::Bad;
            }
        } else if (!havePath) {
            a.path = std::string(arg);
            havePath = true;
        } else {
            err << "Error: unexpected argument '" << arg << "'\n";
            return Parsed::Bad;
        }
    }
    if (!havePath) {
        err << "Error: no PATH given\n";
        return Parsed::Bad;
    }
    if (!a.sources.empty() && a.sources == a.out) {
        err << "Error: --sources and -o name the same file\n";
        return Parsed::Bad;
    }
    return Parsed::Run;
}

// What the files read gave, for the exit status and the sources manifest.
struct Reads {
    std::vector<SourceRead> sources;
    bool allRead = true;

    void read(const Source& source, EvidenceTree* tree, const RecordsArgs& a, RecordWriter& writer,
              std::ostream& err) {
        sources.push_back(ReadSourceRecords(source, tree, writer, a.fragments, err));
        if (sources.back().outcome != "ok") allRead = false;
    }
};

Source PlainFile(const std::string& path) {
    Source source;
    source.path = path;
    return source;
}

// Tells, before each file is read, whether it is the output itself: the
// refusal, or empty.
using OutputCheck = std::function<std::string(const std::string& path)>;

// Reads every index file below a folder, in walk order. The walk ends at a
// file that is the output itself.
class FolderReader final : public WalkSink {
  public:
    FolderReader(const RecordsArgs& a, RecordWriter& writer, const OutputCheck& check, Reads& reads,
                 std::ostream& err)
        : args_(a), writer_(writer), check_(check), reads_(reads), err_(err) {}
    void fileFound(const FoundFile& file) override {
        if (!conflict.empty()) return;
        conflict = check_(file.location);
        if (!conflict.empty()) {
            stop.store(true, std::memory_order_relaxed);
            return;
        }
        reads_.read(PlainFile(file.location), nullptr, args_, writer_, err_);
    }
    std::string conflict;
    std::atomic<bool> stop{false};

  private:
    const RecordsArgs& args_;
    RecordWriter& writer_;
    const OutputCheck& check_;
    Reads& reads_;
    std::ostream& err_;
};

// Reads every index file inside a disk image, in walk order; what could not
// be read of the image is said on the way.
class ImageReader final : public EvidenceSink {
  public:
    ImageReader(const RecordsArgs& a, RecordWriter& writer, EvidenceTree& tree, Reads& reads,
                std::ostream& err)
        : args_(a), writer_(writer), tree_(tree), reads_(reads), err_(err) {}
    void fileFound(const Source& file) override { reads_.read(file, &tree_, args_, writer_, err_); }
    void problem(const EvidenceProblem& problem) override {
        reads_.allRead = false;
        err_ << "Error: " << problem.text() << "\n";
    }

  private:
    const RecordsArgs& args_;
    RecordWriter& writer_;
    EvidenceTree& tree_;
    Reads& reads_;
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

int RunRecords(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    RecordsArgs a;
    switch (ParseArgs(args, a, err)) {
        case Parsed::Help:
            out << "Usage: tessaly-cli " << kRecordsUsage << "\n" << kHelp;
            return 0;
        case Parsed::Bad:
            err << "Usage: tessaly-cli " << kRecordsUsage << "\n";
            return 2;
        case Parsed::Run:
            break;
    }
    std::string unreadable;
    const std::optional<Target> target = ResolveTarget(a.path, unreadable);
    if (!target) {
        err << a.path << ": " << unreadable << "\n";
        return 1;
    }
    const bool folder = target->kind == Target::Kind::Folder;
    // The image's segments, or the file or folder named.
    const std::vector<std::string> readFrom = target->readFrom();

    // The output must be none of the files read: a single file or an image
    // is checked before anything is written, each file below a folder before
    // it is read.
    const std::optional<FileIdentity> output = a.out.empty() ? std::nullopt : IdentityOfPath(a.out);
    const OutputCheck check = [&](const std::string& path) {
        const std::span<const std::string> read(&path, 1);
        if (a.out.empty()) return OutputConflict(out, read);
        return output ? ReadFileConflict(*output, read) : std::string();
    };

    Reads reads;
    std::string conflict;
    // Reads everything into `to`; false when a file read is the output.
    auto produce = [&](std::ostream& to) {
        TerminalLines escaped(to);
        std::ostream shown(&escaped);
        std::ostream& into = IsTerminal(to) ? shown : to;
        const auto writer = a.format->make(into, a.path, a.options);
        writer->begin();
        switch (target->kind) {
            case Target::Kind::Folder: {
                FolderReader reader(a, *writer, check, reads, err);
                SearchFolderTree(a.path, reader, reader.stop);
                conflict = reader.conflict;
                break;
            }
            case Target::Kind::File:
                conflict = check(a.path);
                if (conflict.empty()) reads.read(PlainFile(a.path), nullptr, a, *writer, err);
                break;
            case Target::Kind::Image:
            case Target::Kind::ImageFile:
                for (const std::string& segment : readFrom) {
                    if (conflict.empty()) conflict = check(segment);
                }
                if (!conflict.empty()) break;
                if (target->file) {
                    reads.read(*target->file, target->tree.get(), a, *writer, err);
                } else {
                    ImageReader reader(a, *writer, *target->tree, reads, err);
                    const std::atomic<bool> go{false};
                    SearchEvidenceTree(*target->tree, reader, go);
                }
                break;
        }
        if (!conflict.empty()) return false;
        writer->end();
        if (!into) to.setstate(std::ios::badbit);
        return true;
    };
    // The sources manifest, after the read: never onto what was read.
    auto manifest = [&] {
        if (a.sources.empty()) return true;
        std::vector<std::string> inputs = readFrom;
        for (const SourceRead& r : reads.sources) {
            if (!target->tree) inputs.push_back(r.name);
        }
        return WriteSourcesManifest(a.sources, reads.sources, inputs, err);
    };
    const std::string outName = a.out.empty() ? std::string("standard output") : a.out;
    auto refused = [&] {
        err << "Error: cannot write " << outName << ": " << conflict << "\n";
        return 1;
    };

    if (a.out.empty()) {
        // Standard output is not a new file: what went out before the walk
        // met the output among the files would already be in it.
        if (folder && WritesToRegularFile(out)) {
            conflict = FirstConflict(a.path, check);
            if (!conflict.empty()) return refused();
        }
        if (!produce(out)) return refused();
        out.flush();
        const bool listed = manifest();
        if (!out) return 1;  // the caller says why
        return reads.allRead && listed ? 0 : 1;
    }
    // A file that is the output ends the save with nothing written.
    struct Conflict {};
    SaveResult saved;
    try {
        saved = SaveAtomically(a.out,
                               [&](std::ostream& to) {
                                   if (!produce(to)) throw Conflict{};
                               },
                               {.readFrom = readFrom, .unnamedTemporary = true});
    } catch (const Conflict&) {
        return refused();
    }
    const bool listed = manifest();
    if (!saved.ok) {
        err << "Error: cannot write " << a.out << ": " << saved.reason << "\n";
        return 1;
    }
    return reads.allRead && listed ? 0 : 1;
}

}  // namespace tessaly::cli
