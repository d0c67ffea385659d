/*
 * Two helpers the commands share around the evidence: OpenTarget resolves a command-line path to a
 * Target and reports a failure as one "PATH: REASON" line on err. WriteSourcesManifest saves the
 * table of sources read, as TSV, through SaveAtomically, which is told which files were read so it
 * never writes onto one of them.
 */
#include "cli/evidence.h"

#include <ostream>

#include "cli/doing.h"
#include "cli/output.h"
#include "core/evidence/provenance.h"
#include "core/export/record_export.h"
#include "platform/safe_save.h"

namespace tessaly::cli {

std::optional<Target> OpenTarget(const std::string& path, std::ostream& err) {
    std::string unreadable;
    std::optional<Target> target;
    {
        const Doing doing("opening " + path);
        // The Doing's scope covers only the resolve, so an out-of-memory there is reported as
        // "opening PATH"; on failure ResolveTarget leaves its reason in `unreadable`.
        target = ResolveTarget(path, unreadable);
    }
    if (!target) err << Shown(err, path) << ": " << Shown(err, unreadable) << "\n";
    return target;
}

bool WriteSourcesManifest(const std::string& manifest, const std::vector<SourceRead>& reads,
                          const std::vector<std::string>& readFrom, std::ostream& err) {
    const SaveResult saved =
        SaveAtomically(manifest,
                       [&](std::ostream& to) {
                           const auto table = MakeTableWriter("tsv", to, kSourceReadFieldNames);
                           table->begin();
                           // One row per source read, in the vector's order, with the fields
                           // SourceReadFields gives it.
                           for (const SourceRead& read : reads) table->row(SourceReadFields(read));
                           table->end();
                       },
                       {.readFrom = readFrom, .unnamedTemporary = true});
    // On failure the reason comes from SaveAtomically and false tells the caller to fail the
    // command.
    if (saved.ok) return true;
    err << "Error: cannot write " << manifest << ": " << saved.reason << "\n";
    return false;
}

}  // namespace tessaly::cli
