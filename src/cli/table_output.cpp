#include "cli/table_output.h"

#include <optional>
#include <ostream>
#include <span>

#include "cli/doing.h"
#include "cli/output.h"
#include "core/export/record_export.h"
#include "platform/safe_save.h"

namespace tessaly::cli {

std::vector<std::string> ExportFormatNames() {
    std::vector<std::string> names;
    for (const RecordExportFormat& f : RecordExportFormats()) names.emplace_back(f.name);
    return names;
}

int WriteTable(const TableTarget& target, std::ostream& out, std::ostream& err,
               const std::function<bool(std::ostream& into, const OutputCheck& check,
                                        TableReads& reads)>& produce,
               const std::function<std::string(const OutputCheck& check)>& preflight) {
    // The output must be none of the files read: each is checked before it
    // is read.
    const std::optional<FileIdentity> identity =
        target.out.empty() ? std::nullopt : IdentityOfPath(target.out);
    const OutputCheck check = [&](const std::string& path) {
        const std::span<const std::string> read(&path, 1);
        if (target.out.empty()) return OutputConflict(out, read);
        return identity ? ReadFileConflict(*identity, read) : std::string();
    };

    TableReads reads;
    const std::string outName = target.out.empty() ? std::string("standard output") : target.out;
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
    // Nothing kept: refused when a file read is the output, else every read
    // failed and said why.
    auto nothingKept = [&] {
        if (!reads.conflict.empty()) {
            err << "Error: cannot write " << Shown(err, outName) << ": "
                << Shown(err, reads.conflict) << "\n";
        }
        return 1;
    };

    if (target.out.empty()) {
        // Standard output is not a new file: what went out before the reads
        // met the output among the files would already be in it.
        if (preflight && WritesToRegularFile(out)) {
            reads.conflict = preflight(check);
            if (!reads.conflict.empty()) return nothingKept();
        }
        if (!into(out)) return nothingKept();
        out.flush();
        if (!out) return 1;  // the caller says why
        return reads.allRead ? 0 : 1;
    }
    // Nothing to keep ends the save with nothing written: OUT stays as it was.
    struct NothingKept {};
    SaveResult saved;
    try {
        saved = SaveAtomically(target.out,
                               [&](std::ostream& to) {
                                   if (!into(to)) throw NothingKept{};
                               },
                               {.readFrom = {target.source}});
    } catch (const NothingKept&) {
        return nothingKept();
    }
    if (!saved.ok) {
        err << "Error: cannot write " << Shown(err, target.out) << ": " << Shown(err, saved.reason)
            << "\n";
        return 1;
    }
    return reads.allRead ? 0 : 1;
}

}  // namespace tessaly::cli
