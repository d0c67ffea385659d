// tessaly-cli cookies PATH [--format tsv|csv|jsonl|bodyfile|html] [-o OUT] [--csv-raw]
#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "cli/table_output.h"
#include "core/cookies/cookie_export.h"
#include "core/cookies/cookie_reader.h"
#include "core/search/index_search.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Reads the cookies Internet Explorer kept and writes one row per cookie. PATH\n"
    "is an index.dat file, a folder, a disk image, an evidence path or a cookie\n"
    "file:\n"
    "  - an index file: the cookie file each \"Cookie:\" record names (in the\n"
    "    record's cache folder or beside the index file), read once however many\n"
    "    records name it; then every .txt file beside the index file and in those\n"
    "    cache folders that no record names and that holds whole cookies only\n"
    "    (named: no);\n"
    "  - a folder or a disk image: every index file below it or in it, found in\n"
    "    the order `tessaly-cli find` lists them, each as above (in an image, the\n"
    "    live files beside the index file in the image, named by their evidence\n"
    "    paths);\n"
    "  - any other file: read as one cookie file.\n"
    "Nothing is ever changed; a link in the cache folders is not followed.\n"
    "\n"
    "Options:\n"
    "  --format F    tsv (the default), csv, jsonl, bodyfile or html, written as\n"
    "                `tessaly-cli records` writes them\n"
    "  -o OUT        write to the file OUT, replaced only once it is complete\n"
    "  --csv-raw     csv: write every value exactly (see `tessaly-cli records\n"
    "                --help`)\n"
    "  --            end of the options (for a PATH that begins with '-')\n"
    "  -h, --help    show this text\n"
    "\n"
    "Fields: file (the cookie file), offset (where the cookie begins in it), name,\n"
    "value, host, path, flags (as stored), flag_names (secure, httponly, ie6 and\n"
    "the rest of the bits named, the others as 0x and eight hex digits),\n"
    "expiry_time, creation_time (UTC), named (yes: a record names the file; no:\n"
    "it lies beside the index file; empty when PATH is the cookie file),\n"
    "index_file, record_offset, record_status and user (of the first record that\n"
    "names the file), damage (what is wrong with the cookie: lines missing, a\n"
    "number that is none, the file ending inside it).\n"
    "\n"
    "The body file writes a line per cookie, \"MSIE cookie: NAME at HOST/PATH\",\n"
    "with its creation time as crtime; its expiry has no place there.\n"
    "\n"
    "A named file that is missing, a name that would leave its folder or name a\n"
    "device, and a file that is binary, larger than 1 MiB or otherwise no cookie\n"
    "file are said on standard error as \"Warning: FILE: ...\" lines.\n"
    "\n"
    "Exit status: 0 when every file was read; 1 when PATH or an index file below\n"
    "it could not be read or is no index file, a named cookie file is there but\n"
    "could not be read, a folder could not be listed, or the output could not be\n"
    "written; 2 on bad usage. A missing cookie file and damage are no failure.\n";

// The files beside an index file, each checked against the output before it
// is opened. The first refused ends the reads: it, and every file after it,
// fails to open.
class CheckedBeside final : public FilesBeside {
  public:
    CheckedBeside(FilesBeside& inner, const OutputCheck& check, std::string& conflict)
        : inner_(inner), check_(check), conflict_(conflict) {}
    std::string shown(std::span<const std::string> names) const override {
        return inner_.shown(names);
    }
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) override {
        if (conflict_.empty()) conflict_ = check_(inner_.shown(names));
        if (!conflict_.empty()) return SystemError{EPERM, conflict_};
        return inner_.open(names);
    }
    Result<std::vector<std::string>> list(std::span<const std::string> names) override {
        return inner_.list(names);
    }

  private:
    FilesBeside& inner_;
    const OutputCheck& check_;
    std::string& conflict_;
};

// Reads the cookies of PATH into a sink, each file checked before it is read,
// and says on `err` (when set) what could not be read. Once a file is refused
// the sink gets nothing more.
class CookieReads final : public WalkSink, public EvidenceSink {
  public:
    CookieReads(const OutputCheck& check, CookieSink& sink, std::ostream* err)
        : check_(check), sink_(sink, reads.conflict), err_(err) {}

    // Reads the cookies of what `target` names: every index file below a
    // folder or in a disk image, or one file.
    void run(const Target& target) {
        switch (target.kind) {
            case Target::Kind::Folder: {
                const Doing searching("searching " + target.path);
                SearchFolderTree(target.path, static_cast<WalkSink&>(*this), stop);
                break;
            }
            case Target::Kind::File:
                readFile(target.path, true);
                break;
            case Target::Kind::Image: {
                const Doing searching("searching " + target.path);
                tree_ = target.tree.get();
                SearchEvidenceTree(*tree_, static_cast<EvidenceSink&>(*this), stop);
                break;
            }
            case Target::Kind::ImageFile:
                readInImage(*target.file, *target.tree, true);
                break;
        }
    }
    void fileFound(const FoundFile& file) override {
        if (stop.load(std::memory_order_relaxed)) return;
        readFile(file.location, false);
    }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        if (err_ != nullptr) SayNotListed(*err_, folder, reason);
        reads.allRead = false;
    }
    void fileFound(const Source& file) override {
        if (stop.load(std::memory_order_relaxed)) return;
        readInImage(file, *tree_, false);
    }
    void problem(const EvidenceProblem& problem) override {
        if (err_ != nullptr) *err_ << "Error: " << Shown(*err_, problem.text()) << "\n";
        reads.allRead = false;
    }

    TableReads reads;
    std::atomic<bool> stop{false};
    bool anyRead = false;  // a file was read: the output is kept

  private:
    class Guarded final : public CookieSink {
      public:
        Guarded(CookieSink& inner, const std::string& conflict)
            : inner_(inner), conflict_(conflict) {}
        bool cookie(const CookieRow& row) override {
            return conflict_.empty() && inner_.cookie(row);
        }
        void note(const std::string& text) override {
            if (conflict_.empty()) inner_.note(text);
        }

      private:
        CookieSink& inner_;
        const std::string& conflict_;
    };

    void fail(const std::string& path, const std::string& reason) {
        if (err_ != nullptr) *err_ << Shown(*err_, path) << ": " << Shown(*err_, reason) << "\n";
        reads.allRead = false;
    }
    // Reads the plain file `path` as readIndex() does, with the files
    // beside it.
    void readFile(const std::string& path, bool given) {
        const Doing doing("reading " + path);
        reads.conflict = check_(path);
        if (!reads.conflict.empty()) {
            stop.store(true, std::memory_order_relaxed);
            return;
        }
        auto source = OpenFileSource(path);
        if (!source) return fail(path, source.error().description);
        FolderBeside folder(path);
        CheckedBeside beside(folder, check_, reads.conflict);
        readIndex(**source, path, beside, given);
    }
    // Reads the file `file` of the disk image of `tree` as readIndex() does,
    // with the live files beside it in the image.
    void readInImage(const Source& file, EvidenceTree& tree, bool given) {
        const std::string name = SourceName(file);
        const Doing doing("reading " + name);
        auto source = OpenSource(file, &tree);
        if (!source) return fail(name, source.error().description);
        TreeBeside beside(tree, file);
        readIndex(**source, name, beside, given);
    }
    // Reads the index file in `source`, shown as `shown`, with the cookie
    // files its records name, or, when it is `given` on the command line and
    // no index file, as one cookie file.
    void readIndex(ByteSource& source, const std::string& shown, FilesBeside& beside, bool given) {
        const CookiesOfIndex read = ReadCookiesOfIndex(source, shown, beside, sink_);
        if (!reads.conflict.empty() || read.stopped) {
            stop.store(true, std::memory_order_relaxed);
            return;
        }
        if (given && read.records.failure == RecordsOutcome::Failure::NotCacheFile) {
            anyRead = true;
            if (!ReadCookiesAlone(source, shown, sink_)) reads.allRead = false;
            return;
        }
        if (!read.records.ok()) return fail(shown, read.records.failureText());
        anyRead = true;
        if (err_ != nullptr) {
            for (const std::string& line : read.records.fileNotes(shown)) {
                *err_ << Shown(*err_, line) << "\n";
            }
        }
        if (read.records.sizeChange || read.unreadable != 0) reads.allRead = false;
    }

    const OutputCheck& check_;
    Guarded sink_;
    std::ostream* err_;
    EvidenceTree* tree_ = nullptr;  // the image walked
};

// Hands the cookies to the writer and says the notes as warnings. The output
// begins with the first cookie or the first file read, so that nothing is
// written when nothing could be read; once it has failed the reads stop.
class Output final : public CookieSink {
  public:
    Output(CookieWriter& writer, std::ostream& into, std::ostream& err)
        : writer_(writer), into_(into), err_(err) {}
    bool cookie(const CookieRow& row) override {
        begin();
        writer_.write(row);
        return static_cast<bool>(into_);
    }
    void note(const std::string& text) override {
        err_ << "Warning: " << Shown(err_, text) << "\n";
    }
    void begin() {
        if (begun_) return;
        begun_ = true;
        writer_.begin();
    }
    bool begun() const { return begun_; }

  private:
    CookieWriter& writer_;
    std::ostream& into_;
    std::ostream& err_;
    bool begun_ = false;
};

// Takes the cookies and notes of a read made only to meet a file that is the
// output.
class Discard final : public CookieSink {
  public:
    bool cookie(const CookieRow&) override { return true; }
    void note(const std::string&) override {}
};

}  // namespace

int RunCookies(CommandLine& line, std::ostream& out, std::ostream& err) {
    TableArgs a;
    line.describe(kHelp);
    DeclareTableArgs(line, a, false);
    if (const auto done = line.parse(out, err)) return *done;
    const RecordExportFormat& format = ParsedTableArgs(a);
    const std::optional<Target> target = OpenTarget(a.path, err);
    if (!target) return 1;
    // The image's segments, or the file or folder named.
    const std::vector<std::string> readFrom = target->readFrom();
    const bool inImage = target->tree != nullptr;
    return WriteTable(
        a, out, err,
        [&](std::ostream& into, const OutputCheck& check, TableReads& reads) {
            CookieWriter writer(format, into, a.path, a.options);
            Output output(writer, into, err);
            CookieReads cookies(check, output, &err);
            // Nothing inside an image is the output: its segments are checked
            // before anything is read.
            if (inImage) {
                for (const std::string& segment : readFrom) {
                    if (cookies.reads.conflict.empty()) cookies.reads.conflict = check(segment);
                }
            }
            if (cookies.reads.conflict.empty()) cookies.run(*target);
            reads = cookies.reads;
            if (!reads.conflict.empty() ||
                (!output.begun() && !cookies.anyRead && !reads.allRead)) {
                return false;
            }
            if (into) {
                output.begin();
                writer.end();
            }
            return true;
        },
        // The cookie files are read after rows have gone out.
        inImage ? std::function<std::string(const OutputCheck&)>()
                : [&](const OutputCheck& check) {
                      Discard discard;
                      CookieReads cookies(check, discard, nullptr);
                      cookies.run(*target);
                      return cookies.reads.conflict;
                  },
        readFrom);
}

}  // namespace tessaly::cli
