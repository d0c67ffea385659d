#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/evidence/provenance.h"
#include "core/evidence/source.h"
#include "core/export/record_export.h"

namespace tessaly {

// A plain file as a source: its path, size, number and times as the system
// gave them when it was opened.
Source PlainFileSource(std::string path, std::uint64_t size, const FileFacts& facts);

// The fields of a search's list of files (`find --format`), in order.
inline constexpr std::array<std::string_view, 14> kSourceFieldNames{
    "evidence_path", "partition", "partition_start", "file_system", "path",    "address", "size",
    "deleted",       "created",   "modified",        "accessed",    "changed", "md5",     "sha256"};

// The values of kSourceFieldNames for `source`, named `name` (SourceName,
// which must outlive the fields), with its digests when it was read whole.
// A plain file has no partition; a time the file system keeps not is null.
std::array<RecordField, kSourceFieldNames.size()> SourceFields(const Source& source,
                                                               std::string_view name,
                                                               const Provenance* provenance);

// A file's properties as the window shows them: one "name: value" line per
// field of SourceFields, named by SourceName, a value the file has not left
// empty; lines end in CR LF.
std::string SourcePropertiesText(const Source& source, const Provenance* provenance);

// One line of a read's sources manifest: a file read, what was read of it and
// how the read ended.
struct SourceRead {
    std::string name;  // SourceName
    bool deleted = false;
    std::uint64_t size = 0;                // the file's size
    std::optional<Provenance> provenance;  // when it was read to its end
    std::uint64_t records = 0;
    std::string outcome;  // "ok", or why not (the reader's failure text)
};

inline constexpr std::array<std::string_view, 7> kSourceReadFieldNames{
    "evidence_path", "size", "md5", "sha256", "deleted", "records", "outcome"};

std::array<RecordField, kSourceReadFieldNames.size()> SourceReadFields(const SourceRead& read);

}  // namespace tessaly
