#include "core/evidence/source_table.h"

#include "core/evidence/evidence_path.h"

namespace tessaly {
namespace {

StoredTime FileTime(const std::optional<std::uint64_t>& ticks) {
    if (!ticks) return {};
    return {TimeForm::FileTime, *ticks, false};
}

RecordField YesNo(bool yes) { return FieldOfWord(yes ? "yes" : "no"); }

}  // namespace

Source PlainFileSource(std::string path, std::uint64_t size, const FileFacts& facts) {
    Source source;
    source.path = std::move(path);
    source.size = size;
    source.address = facts.number;
    source.times = {FileTime(facts.created), FileTime(facts.modified), FileTime(facts.accessed),
                    FileTime(facts.changed)};
    return source;
}

std::array<RecordField, kSourceFieldNames.size()> SourceFields(const Source& s,
                                                               std::string_view name,
                                                               const Provenance* provenance) {
    const bool image = s.kind == Source::Kind::ImageFile;
    const bool partitioned = image && s.partition.number != 0;
    return {
        FieldOfPath(name),
        FieldOfNumber(partitioned ? std::optional<std::uint64_t>(s.partition.number)
                                  : std::nullopt),
        FieldOfNumber(image ? std::optional<std::uint64_t>(s.partition.start) : std::nullopt),
        image ? FieldOfWord(s.partition.fileSystem) : RecordField{},
        FieldOfPath(s.path),
        FieldOfNumber(s.address),
        FieldOfNumber(s.size),
        YesNo(s.deleted),
        FieldOfTime(s.times.created),
        FieldOfTime(s.times.modified),
        FieldOfTime(s.times.accessed),
        FieldOfTime(s.times.changed),
        provenance != nullptr ? FieldOfWord(provenance->digests.md5) : RecordField{},
        provenance != nullptr ? FieldOfWord(provenance->digests.sha256) : RecordField{},
    };
}

std::string SourcePropertiesText(const Source& source, const Provenance* provenance) {
    const std::string name = SourceName(source);
    const auto fields = SourceFields(source, name, provenance);
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += kSourceFieldNames[i];
        text += ": ";
        AppendRecordFieldText(text, fields[i]);
    }
    return text;
}

std::array<RecordField, kSourceReadFieldNames.size()> SourceReadFields(const SourceRead& read) {
    const Provenance* proven = read.provenance ? &*read.provenance : nullptr;
    return {
        FieldOfPath(read.name),
        FieldOfNumber(read.size),
        proven != nullptr ? FieldOfWord(proven->digests.md5) : RecordField{},
        proven != nullptr ? FieldOfWord(proven->digests.sha256) : RecordField{},
        YesNo(read.deleted),
        FieldOfNumber(read.records),
        FieldOfWord(read.outcome),
    };
}

}  // namespace tessaly
