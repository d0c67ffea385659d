#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/evidence/source_table.h"
#include "images/target.h"

// Reading what a PATH on tessaly-cli's command line names (images/target.h),
// and the sources manifest the CLI writes beside its output.
namespace tessaly::cli {

// ResolveTarget while "opening PATH" is what the program does; when it
// fails, says "PATH: REASON" on `err`.
std::optional<Target> OpenTarget(const std::string& path, std::ostream& err);

// Writes the sources manifest (a header and one line per source, TSV) to
// `manifest`, never onto one of `readFrom`; false with the reason said on
// `err` when it could not be written.
bool WriteSourcesManifest(const std::string& manifest, const std::vector<SourceRead>& reads,
                          const std::vector<std::string>& readFrom, std::ostream& err);

}  // namespace tessaly::cli
