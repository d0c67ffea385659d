#include "core/evidence/source_table.h"

namespace tessaly {
namespace {

StoredTime FileTime(const std::optional<std::uint64_t>& ticks) {
    if (!ticks) return {};
    return {TimeForm::FileTime, *ticks, false};
}

RecordField YesNo(bool yes) { return WordField(yes ? "yes" : "no"); }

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
        PathField(name),
        NumberField(partitioned ? std::optional<std::uint64_t>(s.partition.number) : std::nullopt),
        NumberField(image ? std::optional<std::uint64_t>(s.partition.start) : std::nullopt),
        image ? WordField(s.partition.fileSystem) : RecordField{},
        PathField(s.path),
        NumberField(s.address),
        NumberField(s.size),
        YesNo(s.deleted),
        TimeField(s.times.created),
        TimeField(s.times.modified),
        TimeField(s.times.accessed),
        TimeField(s.times.changed),
        provenance != nullptr ? WordField(provenance->digests.md5) : RecordField{},
        provenance != nullptr ? WordField(provenance->digests.sha256) : RecordField{},
    };
}

std::array<RecordField, kSourceReadFieldNames.size()> SourceReadFields(const SourceRead& read) {
    const Provenance* proven = read.provenance ? &*read.provenance : nullptr;
    return {
        PathField(read.name),
        NumberField(read.size),
        proven != nullptr ? WordField(proven->digests.md5) : RecordField{},
        proven != nullptr ? WordField(proven->digests.sha256) : RecordField{},
        YesNo(read.deleted),
        NumberField(read.records),
        WordField(read.outcome),
    };
}

}  // namespace tessaly
