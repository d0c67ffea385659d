// tessaly-cli find [ROOT] [--null] [--format tsv|jsonl]: one record per index.dat file and
// WebCache database (WebCacheV*.dat) below ROOT (or inside the disk image ROOT), in
// discovery order: the location (an evidence path in an image), a TAB, and the size in KB
// as the files list shows it, then a newline (a NUL with --null). With --format, a table of
// every file with its partition, address, times and digests.
#include <atomic>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "core/evidence/provenance.h"
#include "core/search/index_search.h"
#include "images/disk_image.h"

namespace tessaly::cli {

namespace {

constexpr std::string_view kHelp =
    "\n"
    "Lists every index.dat file and every WebCache database (WebCacheV01.dat and the like:\n"
    "WebCacheV*.dat in any case) below ROOT (the system's root when left out): the\n"
    "location, a tab and the size in KB, in the order the search finds them. ROOT may be a\n"
    "disk image instead (raw or split raw, E01, VHD, VMDK, AFF, or a block device): every\n"
    "file system of every partition is searched, deleted files included, and each file is\n"
    "listed by its evidence path, IMAGE#pN/PATH (IMAGE#pN@ADDRESS/PATH for a deleted file).\n"
    "\n"
    "Options:\n"
    "  --null      end each record with a NUL instead of a newline (for names holding\n"
    "              tabs or newlines, e.g. with xargs -0)\n"
    "  --format F  tsv or jsonl: a table with a row per file (read whole to hash it):\n"
    "              evidence_path, partition, partition_start, file_system, path, address\n"
    "              (MFT entry or inode), size, deleted, created, modified, accessed,\n"
    "              changed, md5, sha256\n"
    "  --          end of the options (for a ROOT that begins with '-')\n"
    "  -h, --help  show this text\n"
    "\n"
    "On a terminal, control characters in names are shown as \\xHH; into a file or a pipe\n"
    "names are written byte for byte. Exit status: 0 done, 1 ROOT is no folder or disk\n"
    "image that can be read, a folder below it or a part of the image or a file could not\n"
    "be read (each is named on the standard error, the rest is still searched) or the\n"
    "output cannot be written, 2 a mistake in the command line.\n";

// Collects what the search finds and hands it to the stream in large blocks;
// with a table format each file is read whole for its digests. When the
// output fails it raises its stop flag and the walk ends. What could not be
// listed or read is said on `err`.
class Printer final : public WalkSink, public EvidenceSink {
  public:
    Printer(std::ostream& out, std::ostream& err, char end, const std::string& format,
            EvidenceTree* tree)
        : out_(out), err_(err), end_(end), tree_(tree), escaped_(out), shown_(&escaped_) {
        pending_.reserve(kBlockSize + 4096);
        if (!format.empty()) {
            // The table writer keeps its own buffer; on a terminal what it
            // writes is escaped line by line.
            table_ = MakeTableWriter(format, IsTerminal(out) ? shown_ : out, kSourceFieldNames);
            table_->begin();
        }
    }

    // A file of a folder.
    void fileFound(const FoundFile& file) override {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (!table_) {
            line(file.location, file.size);
            return;
        }
        const auto opened = OpenFileSource(file.location);
        if (!opened) {
            unreadable(file.location, opened.error().description);
            row(PlainFileSource(file.location, file.size, {}), nullptr);
            return;
        }
        hashAndRow(PlainFileSource(file.location, (*opened)->size(), (*opened)->facts()), **opened);
    }

    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        flush();
        SayNotListed(err_, folder, reason);
        failed = true;
    }

    // A file inside the image.
    void fileFound(const Source& file) override {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (!table_) {
            line(SourceName(file), file.size);
            return;
        }
        const auto opened = tree_->open(file);
        if (!opened) {
            unreadable(SourceName(file), opened.error().description);
            row(file, nullptr);
            return;
        }
        hashAndRow(file, **opened);
    }

    void problem(const EvidenceProblem& problem) override {
        failed = true;
        flush();
        err_ << "Error: " << Shown(err_, problem.text(), scratch_) << "\n";
    }

    void finish() {
        if (table_) table_->end();
        flush();
        if (shown_.bad()) out_.setstate(std::ios::badbit);
    }

    const std::atomic<bool>& stop() const { return stop_; }
    bool failed = false;  // a folder, a part of the image or a file could not be read

  private:
    void line(std::string_view location, std::uint64_t size) {
        pending_ += Shown(out_, location, scratch_);
        pending_ += '\t';
        pending_ += FormatSizeKB(size);
        pending_ += end_;
        if (pending_.size() >= kBlockSize) flush();
    }

    void hashAndRow(const Source& source, ByteSource& bytes) {
        const Result<Provenance> proven = HashWhole(bytes);
        if (!proven) unreadable(SourceName(source), proven.error().description);
        row(source, proven ? &*proven : nullptr);
    }

    void row(const Source& source, const Provenance* proven) {
        const std::string name = SourceName(source);
        table_->row(SourceFields(source, name, proven));
        if (!out_) stop_.store(true, std::memory_order_relaxed);
    }

    void unreadable(std::string_view name, std::string_view reason) {
        failed = true;
        flush();
        err_ << "Error: cannot read " << Shown(err_, name, scratch_) << ": " << reason << "\n";
    }

    void flush() {
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        pending_.clear();
        if (!out_) stop_.store(true, std::memory_order_relaxed);
    }

    static constexpr std::size_t kBlockSize = 256 * 1024;
    std::ostream& out_;
    std::ostream& err_;
    const char end_;
    EvidenceTree* tree_;
    TerminalLines escaped_;
    std::ostream shown_;
    std::string pending_;
    std::unique_ptr<TableWriter> table_;
    std::string scratch_;
    std::atomic<bool> stop_{false};
};

}  // namespace

int RunFind(CommandLine& line, std::ostream& out, std::ostream& err) {
    std::string root;
    bool haveRoot = false;
    bool null = false;
    std::string format;
    line.describe(kHelp);
    line.optionalOperand("ROOT", root, haveRoot);
    line.flag("--null", null);
    line.choice("--format", format, {"tsv", "jsonl"});
    if (const auto done = line.parse(out, err)) return *done;
    if (null && !format.empty()) return line.mistake(err, "--null and --format do not go together");
    if (!haveRoot) root = DefaultSearchRoot();

    const Doing doing("searching " + root);
    std::string unreadable;
    const std::optional<Target> target = ResolveTarget(root, unreadable);
    if (!target) {
        err << "Error: cannot search " << Shown(err, root) << ": " << unreadable << "\n";
        return 1;
    }
    Printer printer(out, err, null ? '\0' : '\n', format, target->tree.get());
    if (target->kind == Target::Kind::Image) {
        SearchEvidenceTree(*target->tree, printer, printer.stop());
    } else {
        // A folder, or what is none (the walk says why).
        const WalkOutcome walked = SearchFolderTree(root, printer, printer.stop());
        if (walked.rootError != 0) {
            err << "Error: cannot search " << Shown(err, root) << ": "
                << std::generic_category().message(walked.rootError);
            // A file given to search may be a disk image this build cannot read.
            if (walked.rootError == ENOTDIR && !ReadsDiskImages()) {
                err << " (" << kNoDiskImages << ")";
            }
            err << "\n";
            return 1;
        }
    }
    printer.finish();
    out.flush();
    return out && !printer.failed ? 0 : 1;
}

}  // namespace tessaly::cli
