#include "cli/table_output.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>

#include "cli/command_line.h"
#include "cli/doing.h"
#include "cli/output.h"
#include "platform/safe_save.h"

namespace tessaly::cli {

void DeclareTableArgs(CommandLine& line, TableArgs& args, bool recordFormats) {
    std::vector<std::string> formats;
    for (const RecordExportFormat& f : RecordExportFormats()) {
        if (recordFormats || !f.recordsOnly) formats.emplace_back(f.name);
    }
    line.operand("PATH", args.path);
    line.choice("--format", args.format, std::move(formats));
    line.value("-o", args.out);
    line.flag("--csv-raw", args.options.csvRaw);
}

const RecordExportFormat& ParsedTableArgs(TableArgs& args) {
    std::error_code ec;
    args.folder = std::filesystem::is_directory(args.path, ec);
    return *FindRecordExportFormat(args.format);
}

bool FormatAllowed(const RecordExportFormat& format, const std::string& outPath, std::ostream& out,
                   std::ostream& err) {
    if (const std::string_view unavailable = FormatUnavailable(format); !unavailable.empty()) {
        err << "Error: " << unavailable << "\n";
        return false;
    }
    if (format.binary && outPath.empty() && IsTerminal(out)) {
        err << "Error: cannot write standard output: it is a terminal; the " << format.label
            << " is a file of its own: name it with -o\n";
        return false;
    }
    return true;
}

bool EndRecords(RecordWriter& writer, std::span<const SourceRead> sources,
                const std::string& outPath, std::ostream& err) {
    writer.sources(sources);
    writer.end();
    const std::string failure = writer.failure();
    if (failure.empty()) return true;
    err << "Error: cannot write " << (outPath.empty() ? "standard output" : Shown(err, outPath))
        << ": " << Shown(err, failure) << "\n";
    return false;
}

int WriteTable(const TableArgs& args, std::ostream& out, std::ostream& err,
               const std::function<bool(std::ostream& into, const OutputCheck& check,
                                        TableReads& reads)>& produce,
               const std::function<std::string(const OutputCheck& check)>& preflight,
               std::vector<std::string> readFrom, const std::function<bool()>& after) {
    if (!FormatAllowed(*FindRecordExportFormat(args.format), args.out, out, err)) return 1;
    if (readFrom.empty()) readFrom.push_back(args.path);
    // The output must be none of the files read: each is checked before it
    // is read.
    const std::optional<FileIdentity> identity =
        args.out.empty() ? std::nullopt : IdentityOfPath(args.out);
    const OutputCheck check = [&](const std::string& path) {
        const std::span<const std::string> read(&path, 1);
        if (args.out.empty()) return OutputConflict(out, read);
        return identity ? ReadFileConflict(*identity, read) : std::string();
    };

    TableReads reads;
    const std::string outName = args.out.empty() ? std::string("standard output") : args.out;
    // Reads everything into `to`; false when nothing is to be kept.
    auto into = [&](std::ostream& to) {
        const Doing doing("writing " + outName);
        TerminalLines escaped(to);
        std::ostream shown(&escaped);
        std::ostream& stream = IsTerminal(to) ? shown : to;
        if (!produce(stream, check, reads)) return false;
        if (!stream) to.setstate(std::ios::badbit);
        return true;
    };
    auto finish = [&] { return after ? after() : true; };
    // Nothing kept: refused when a file read is the output, else every read
    // failed and said why.
    auto nothingKept = [&] {
        if (reads.conflict.empty()) finish();
        if (!reads.conflict.empty()) {
            err << "Error: cannot write " << Shown(err, outName) << ": "
                << Shown(err, reads.conflict) << "\n";
        }
        return 1;
    };

    if (args.out.empty()) {
        // Standard output is not a new file: what went out before the reads
        // met the output among the files would already be in it.
        if (preflight && WritesToRegularFile(out)) {
            reads.conflict = preflight(check);
            if (!reads.conflict.empty()) return nothingKept();
        }
        if (!into(out)) return nothingKept();
        out.flush();
        const bool finished = finish();
        if (!out) return 1;  // the caller says why
        return reads.allRead && finished ? 0 : 1;
    }
    // Nothing to keep ends the save with nothing written: OUT stays as it was.
    const Written written = WriteOutput(out, err, args.out, readFrom, into);
    if (written == Written::NothingKept) return nothingKept();
    const bool finished = finish();
    return written == Written::Done && reads.allRead && finished ? 0 : 1;
}

}  // namespace tessaly::cli
