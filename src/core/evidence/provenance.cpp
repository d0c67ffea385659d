#include "core/evidence/provenance.h"

#include <algorithm>

namespace tessaly {

Result<std::size_t> HashingSource::readAt(std::uint64_t offset, std::span<unsigned char> into) {
    Result<std::size_t> got = inner_.readAt(offset, into);
    if (got && offset <= hashed_ && offset + *got > hashed_) {
        const auto from = static_cast<std::size_t>(hashed_ - offset);
        digest_.update(into.subspan(from, *got - from));
        hashed_ = offset + *got;
    }
    return got;
}

Result<Provenance> HashingSource::finish() {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<unsigned char> buf;
    while (hashed_ < size()) {
        buf.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size() - hashed_)));
        const Result<std::size_t> got = readAt(hashed_, buf);
        if (!got) return got.error();
        if (*got == 0) break;  // it ended early
    }
    return Provenance{hashed_, digest_.finish()};
}

Result<Provenance> HashWhole(ByteSource& source) { return HashingSource(source).finish(); }

ProvenRecords ReadRecordsWithProvenance(std::span<const RecordReader> readers, ByteSource& source,
                                        RecordSink& sink, const RecordsOptions& options) {
    HashingSource hashing(source);
    ProvenRecords read;
    read.outcome = ReadRecordsWith(readers, hashing, sink, options);
    if (read.outcome.failure == RecordsOutcome::Failure::Unreadable || read.outcome.stopped) {
        return read;
    }
    Result<Provenance> proven = hashing.finish();
    if (proven) {
        read.provenance = std::move(*proven);
    } else {
        read.outcome.failure = RecordsOutcome::Failure::Unreadable;
        read.outcome.error = proven.error();
    }
    return read;
}

}  // namespace tessaly
