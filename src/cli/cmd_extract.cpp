// tessaly-cli extract FILE [--format plain|html] [-o OUT] [--count]
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/evidence.h"
#include "cli/output.h"
#include "core/actions/result_writer.h"
#include "core/extract/contents_rows.h"
#include "core/extract/scanner.h"
#include "platform/files.h"

namespace tessaly::cli {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Reads FILE as the window does and writes every entry found in it, as it is found.\n"
    "FILE may be a file inside a disk image, by the evidence path `tessaly-cli find`\n"
    "lists (IMAGE#pN/PATH, IMAGE#pN@ADDRESS/PATH for a deleted file).\n"
    "\n"
    "Options:\n"
    "  --format plain  each entry's bytes on a line of their own, ended by CR LF (the default)\n"
    "  --format html   the HTML page of links\n"
    "  -o OUT          write to the file OUT instead of the standard output: through a new\n"
    "                  file that replaces OUT only when complete; never the file being read\n"
    "  --count         print only the number of entries\n"
    "  --              end of the options (for a FILE that begins with '-')\n"
    "  -h, --help      show this text\n"
    "\n"
    "On a terminal, control characters in the entries are shown as \\xHH; into a file or a\n"
    "pipe every byte is written as read. Exit status: 0 done, 1 a file could not be read or\n"
    "written, 2 a mistake in the command line.\n";

class CountingSink final : public RowSink {
  public:
    bool take(const ScanRow&) override { return true; }
};

// Writes each row in the chosen layout the moment the scan finds it, so that
// memory stays flat whatever the size of the file. When the output fails the
// scan ends.
class StreamingSink final : public RowSink {
  public:
    StreamingSink(std::ostream& out, bool html, std::string_view file)
        : out_(out), html_(html), file_(file) {}

    bool take(const ScanRow& row) override {
        begin();
        if (html_) {
            WriteHtmlLink(out_, Shown(out_, UpToNul(row.bytes), scratch_));
        } else {
            WritePlainRow(out_, Shown(out_, row.bytes, scratch_));
        }
        return static_cast<bool>(out_);
    }

    // After a whole file read: what comes after the rows (and the head, when
    // no row came).
    void finish(const ScanOutcome& outcome) override {
        if (!outcome.ok) return;
        begin();
        if (html_) WriteHtmlEnd(out_);
    }

  private:
    // The page's head goes out with the first row, so that a file that cannot
    // be read leaves the output empty.
    void begin() {
        if (begun_) return;
        begun_ = true;
        if (html_) WriteHtmlHead(out_, Shown(out_, file_, scratch_));
    }

    std::ostream& out_;
    const bool html_;
    const std::string_view file_;
    bool begun_ = false;
    std::string scratch_;
};

struct ExtractOptions {
    std::string file;
    std::string format = "plain";
    bool count = false;
    std::string out;  // empty: standard output
};

}  // namespace

int RunExtract(CommandLine& line, std::ostream& out, std::ostream& err) {
    ExtractOptions options;
    line.describe(kHelp);
    line.operand("FILE", options.file);
    line.choice("--format", options.format, {"plain", "html"});
    line.value("-o", options.out);
    line.flag("--count", options.count);
    if (const auto done = line.parse(out, err)) return *done;
    const bool html = options.format == "html";

    // A path that names nothing may name a file inside a disk image.
    std::optional<Target> inImage;
    if (!KindOfPath(options.file)) {
        const Doing doing("opening " + options.file);
        std::string unreadable;
        inImage = ResolveTarget(options.file, unreadable);
        if (!inImage) {
            err << "Error: cannot read " << Shown(err, options.file) << ": "
                << Shown(err, unreadable) << "\n";
            return 1;
        }
        if (inImage->kind != Target::Kind::ImageFile) inImage.reset();
    }
    const std::vector<std::string> readFrom =
        inImage ? inImage->readFrom() : std::vector<std::string>{options.file};

    // Scans the file into `to` in the chosen layout; false when the file
    // could not be read (`outcome` says why).
    ScanOutcome outcome;
    auto scan = [&](RowSink& sink) {
        if (!inImage) return ScanFile(options.file, sink);
        const auto source = inImage->tree->open(*inImage->file);
        if (!source) return ScanNotOpened(source.error(), sink);
        return ScanSource(**source, sink);
    };
    auto produce = [&](std::ostream& to) {
        const Doing doing("reading " + options.file);
        if (options.count) {
            CountingSink discard;
            outcome = scan(discard);
            if (outcome.ok) to << outcome.rows << "\n";
            return outcome.ok;
        }
        StreamingSink sink(to, html, options.file);
        outcome = scan(sink);
        return outcome.ok;
    };
    auto readFailed = [&] {
        err << "Error: cannot read " << Shown(err, options.file) << ": "
            << outcome.error.description << "\n";
        return 1;
    };

    switch (WriteOutput(out, err, options.out, readFrom, produce)) {
        case Written::Done:
            return 0;
        case Written::NothingKept:
            return readFailed();
        case Written::Failed:
            break;
    }
    return 1;
}

}  // namespace tessaly::cli
