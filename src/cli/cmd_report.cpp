// tessaly-cli report SOURCE -o OUT [--case-number N] [--examiner NAME]
//                    [--notes TEXT] [--local-time]
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/records_read.h"
#include "core/export/case_report.h"
#include "core/records/record_list.h"

namespace tessaly::cli {
namespace {

// Printed by --help right after the usage line (and any added usage lines); the leading line break
// leaves one empty line between them.
constexpr std::string_view kHelp =
    "\n"
    "Reads SOURCE as `tessaly-cli records` does (an index.dat file or WebCache\n"
    "database, every such file below a folder or inside a disk image, or one file\n"
    "inside an image by its evidence path), hashing each file on the same read, and\n"
    "writes a case report to OUT: one HTML page that opens offline in any browser\n"
    "(no script, nothing fetched) and prints to A4 landscape, each part on a page\n"
    "of its own. It holds the case (its number, the examiner, the notes), the\n"
    "program and its version, the time zone, every file read (evidence_path,\n"
    "size, md5, sha256, deleted, records, outcome), the records counted per user,\n"
    "kind and status, a timeline picture of the records per day (per hour when\n"
    "their times span at most two weeks) and the table of every record with the\n"
    "fields `records` writes, columns without a value left out. What is read is\n"
    "never changed.\n"
    "\n"
    "Options:\n"
    "  -o OUT          the report to write (required), replaced only once it is\n"
    "                  complete; never one of the files read\n"
    "  --case-number N the case's number\n"
    "  --examiner NAME who examined it\n"
    "  --notes TEXT    notes on the case\n"
    "  --local-time    the timeline's days and dates in this computer's time zone\n"
    "                  (without it: UTC); the table's times are UTC either way\n"
    "  --              end of the options (for a SOURCE that begins with '-')\n"
    "  -h, --help      show this text\n"
    "\n"
    "Exit status: as `tessaly-cli records`: 0 when every file was read and the\n"
    "report written; 1 when a file could not be read (named on the standard\n"
    "error; the report still lists it with the reason) or the report could not be\n"
    "written; 2 on bad usage.\n";

// Keeps every record of the read, and writes the report once the read has
// ended: its counts and timeline come before the table.
class ReportWriter final : public RecordWriter {
  public:
    // `sources` is kept as a reference, not a copy, and read only in end(): the vector must
    // outlive the writer, and the report lists whatever it holds once the read is over, including
    // sources added after construction.
    ReportWriter(std::ostream& out, CaseReportFacts facts, const std::vector<SourceRead>& sources)
        : out_(out), facts_(std::move(facts)), sources_(sources) {}
    // Records are appended in the order the read delivers them and stay in memory until end().
    void write(const Record& record) override { records_.append(record); }
    void end() override {
        // The source list and total are filled in only now, because neither is final until the
        // read has ended.
        facts_.sources = sources_;
        facts_.total = records_.size();
        // The report gets the count and a function that fetches record i by index, rather than the
        // container itself.
        WriteCaseReport(out_, facts_, records_.size(),
                        [this](std::size_t i) { return records_.at(i); });
    }

  private:
    std::ostream& out_;
    CaseReportFacts facts_;
    const std::vector<SourceRead>& sources_;
    CaseRecords records_;
};

}  // namespace

// Declares the options, parses them, fills the case facts, then lets ReadRecordsInto do the
// reading with a ReportWriter as the writer; 2 on bad usage, otherwise ReadRecordsInto's exit
// code.
int RunReport(CommandLine& line, std::ostream& out, std::ostream& err) {
    RecordsArgs a;
    CaseReportFacts facts;
    bool localTime = false;
    line.describe(kHelp);
    line.operand("SOURCE", a.path);
    line.value("-o", a.out);
    line.value("--case-number", facts.caseFields.number);
    line.value("--examiner", facts.caseFields.examiner);
    line.value("--notes", facts.caseFields.notes);
    line.flag("--local-time", localTime);
    if (const auto done = line.parse(out, err)) return *done;
    // value() options cannot be required, so a missing -o is caught here, after parsing, and
    // reported with the usage like any other mistake.
    if (a.out.empty()) return line.mistake(err, "no -o OUT given");
    // Fixed after parsing: report declares no --format, so nothing on the command line can change
    // it.
    a.format = "html";
    ParsedTableArgs(a);
    facts.source = a.path;
    // One instant, taken before the read, serves both as the report's time and as the moment whose
    // local offset --local-time uses.
    facts.writtenAt = static_cast<std::int64_t>(std::time(nullptr));
    // Without --local-time zoneShown keeps its default, which the help describes as UTC.
    if (localTime) facts.zoneShown = LocalZoneOffset(facts.writtenAt);
    return ReadRecordsInto(a, out, err,
                           [&](std::ostream& into, const std::vector<SourceRead>& sources) {
                               // ReportWriter takes the facts by value, so each writer the factory
                               // makes gets its own copy of what was captured by reference.
                               return std::make_unique<ReportWriter>(into, facts, sources);
                           });
}

}  // namespace tessaly::cli
