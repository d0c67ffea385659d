// tessaly-cli carve SOURCE [--format tsv|csv|jsonl|bodyfile|html|sqlite|timesketch] [-o OUT]
//                   [--all] [--csv-raw]
#include <atomic>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "cli/table_output.h"
#include "core/carve/carver.h"
#include "core/evidence/image_space.h"
#include "core/export/record_export.h"
#include "images/disk_image.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Finds URL, REDR and LEAK records where no index file says they are: in a\n"
    "page file, a memory dump, a block of unallocated clusters exported by another\n"
    "tool, or a disk image's unallocated space. SOURCE is any file, a disk image\n"
    "(raw or split raw, E01, VHD, VMDK, AFF, or a block device) or a file inside\n"
    "one by its evidence path (IMAGE#pN/PATH). On an image the blocks no file\n"
    "system has in use are read, and every byte outside a file system; --all reads\n"
    "every byte of the image. What is read is never changed.\n"
    "\n"
    "A record is looked for at every 128-byte boundary and taken when its whole\n"
    "structure holds: signature, block count, a location of text inside the\n"
    "record, times that decode. Such a row has status carved. An index file's\n"
    "header found at a boundary is said on standard error with its offset and the\n"
    "length it declares, and the file is read from there as records reads a file:\n"
    "its rows name it SOURCE@OFFSET, with offsets from its header and the statuses\n"
    "records gives. A record inside such a file, or (on an image) inside an index\n"
    "file that `tessaly-cli records` reads, is not given twice: the closing line\n"
    "on standard error counts those skipped.\n"
    "\n"
    "Options:\n"
    "  --format F    tsv (the default), csv, jsonl, bodyfile, html, sqlite or\n"
    "                timesketch, as records writes them (see records --help); the\n"
    "                case database's sources table has SOURCE as its one row\n"
    "                (without digests: the carve does not read it whole), which\n"
    "                every record belongs to\n"
    "  -o OUT        write to the file OUT, replaced only once it is complete\n"
    "  --all         on an image, read every byte, not only the unallocated space\n"
    "  --csv-raw     csv: write every value exactly (see records --help)\n"
    "  --            end of the options (for a SOURCE that begins with '-')\n"
    "  -h, --help    show this text\n"
    "\n"
    "Fields: those of records (see records --help). offset is the record's byte in\n"
    "SOURCE (in SOURCE@OFFSET: from that header); allocated is unknown for a carved\n"
    "record (no allocation bitmap speaks for it). On an image each row also says\n"
    "where it lies there: partition (0 for an image of one file system without a\n"
    "partition table; empty outside every partition), fs_block (the block of the\n"
    "partition's file system), fs_allocated (yes when a file system has that block\n"
    "in use, no when not or outside every partition, empty in a partition whose file\n"
    "system cannot be read) and in_file (the file whose block it is, when the file\n"
    "system tells). A record in the blocks of a deleted file has fs_allocated no;\n"
    "the rows of an index file found whole there say source_deleted yes.\n"
    "\n"
    "Exit status: 0 when SOURCE was read to its end; 1 when it could not be read (the\n"
    "rows found before a read failed are kept) or the output could not be written;\n"
    "2 on bad usage.\n";

struct CarveArgs {
    std::string source;
    std::string format = "tsv";
    std::string out;  // empty: standard output
    bool all = false;
    RecordExportOptions options;
};

// Hands the rows to the writer and says each index file found whole on
// `err`. Once the output has failed the carve is told to stop.
class Rows final : public CarveSink {
  public:
    Rows(RecordWriter& writer, std::ostream& into, std::ostream& err, std::string_view source)
        : writer_(writer), into_(into), err_(err), source_(source) {}
    bool take(const Record& record) override {
        writer_.write(record);
        return static_cast<bool>(into_);
    }
    void indexFile(const CarvedIndexFile& file) override {
        err_ << Shown(err_, CarvedIndexFileText(source_, file)) << "\n";
        for (const std::string& note : file.notes) {
            err_ << "Warning: " << Shown(err_, file.name) << ": " << note << "\n";
        }
        for (const std::string& line : file.outcome.fileNotes(file.name)) {
            err_ << Shown(err_, line) << "\n";
        }
        if (file.length != 0 && !file.outcome.ok()) {
            err_ << Shown(err_, file.name) << ": " << Shown(err_, file.outcome.failureText())
                 << "\n";
        }
    }

  private:
    RecordWriter& writer_;
    std::ostream& into_;
    std::ostream& err_;
    std::string_view source_;
};

}  // namespace

int RunCarve(CommandLine& line, std::ostream& out, std::ostream& err) {
    CarveArgs a;
    line.describe(kHelp);
    line.operand("SOURCE", a.source);
    std::vector<std::string> formats;
    for (const RecordExportFormat& f : RecordExportFormats()) formats.emplace_back(f.name);
    line.choice("--format", a.format, formats);
    line.value("-o", a.out);
    line.flag("--all", a.all);
    line.flag("--csv-raw", a.options.csvRaw);
    if (const auto done = line.parse(out, err)) return *done;
    const RecordExportFormat& format = *FindRecordExportFormat(a.format);
    if (!FormatAllowed(format, a.out, out, err)) return 1;

    std::string unreadable;
    std::optional<Target> target;
    {
        const Doing doing("opening " + a.source);
        target = ResolveTarget(a.source, unreadable);
    }
    if (target && target->kind == Target::Kind::Folder) {
        unreadable = "a folder; carve reads a file, a disk image or a file inside one";
        target.reset();
    }
    ImageSpace* space = nullptr;
    if (target && target->kind == Target::Kind::Image) {
        space = target->tree->space();
        if (space == nullptr) {
            unreadable = std::string(kNoDiskImages);
            target.reset();
        }
    }
    if (!target) {
        err << Shown(err, a.source) << ": " << Shown(err, unreadable) << "\n";
        return 1;
    }
    // How the source is named in the rows: an image or a file by its path,
    // a file inside an image by its evidence path.
    const std::string name = target->file ? SourceName(*target->file) : a.source;

    ImageCarveOutcome outcome;
    bool writerFailed = false;
    // Carves into `to`; false when the source could not be opened or the
    // writer could not make its output.
    auto produce = [&](std::ostream& to) {
        const Doing doing("carving " + name);
        std::unique_ptr<ByteSource> source;
        if (space == nullptr) {
            auto opened = target->file ? OpenSource(*target->file, target->tree.get())
                                       : OpenSource(PlainFile(a.source), nullptr);
            if (!opened) {
                outcome.unopened = opened.error();
                return false;
            }
            source = std::move(*opened);
        }
        TerminalLines escaped(to);
        std::ostream shown(&escaped);
        std::ostream& into = IsTerminal(to) ? shown : to;
        const auto writer = format.make(into, name, a.options);
        writer->begin();
        Rows rows(*writer, into, err, name);
        if (space != nullptr) {
            outcome = CarveImage(*target->tree, *space, rows, {.name = name, .all = a.all});
            if (outcome.unopened) return false;
        } else {
            outcome.carve = CarveWhole(*source, rows, {.source = name});
        }
        if (into) {
            // The one source, as the records' sources manifest would list it.
            SourceRead read{.name = name,
                            .deleted = target->file && target->file->deleted,
                            .size = source ? source->size() : 0,
                            .provenance = std::nullopt,
                            .records = outcome.carve.records,
                            .outcome = outcome.carve.error
                                           ? "cannot read at byte " +
                                                 std::to_string(outcome.carve.errorAt) + ": " +
                                                 outcome.carve.error->description
                                           : std::string("ok")};
            if (!source) {
                for (const std::string& segment : target->readFrom()) {
                    std::error_code ec;
                    const std::uintmax_t size = std::filesystem::file_size(segment, ec);
                    if (!ec) read.size += size;
                }
            }
            writerFailed = !EndRecords(*writer, std::span(&read, 1), a.out, err);
            if (writerFailed) return false;
        }
        if (!into) to.setstate(std::ios::badbit);
        return true;
    };
    const Written written = WriteOutput(out, err, a.out, target->readFrom(), produce);
    if (written == Written::NothingKept && writerFailed) return 1;
    if (written == Written::NothingKept) {
        err << Shown(err, name) << ": " << Shown(err, outcome.unopened->description) << "\n";
        return 1;
    }
    for (const EvidenceProblem& problem : outcome.problems) {
        err << "Warning: " << Shown(err, problem.text()) << "\n";
    }
    const CarveOutcome& carved = outcome.carve;
    if (carved.error) err << "Error: " << Shown(err, CarveErrorText(name, carved)) << "\n";
    if (written == Written::Done) err << Shown(err, CarveSummaryText(name, carved)) << "\n";
    return written == Written::Done && !carved.error ? 0 : 1;
}

}  // namespace tessaly::cli
