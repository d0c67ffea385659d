#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/records/record_readers.h"
#include "core/records/records_reader.h"
#include "platform/byte_source.h"
#include "platform/digest.h"

namespace tessaly {

// What was read of a source: how many bytes, and their digests.
struct Provenance {
    std::uint64_t size = 0;  // the source's size, fewer when it ended early
    Digests digests;
};

// A source read through this one is hashed on the way: each byte is handed
// to the digests the first time a read reaches it in order from the start
// (a read that begins past the bytes hashed so far is passed on unhashed; a
// reader that goes forward, as the raw scan and the records reader do, has
// the whole file hashed as it reads). finish() reads only what no read
// reached.
class HashingSource final : public ByteSource {
  public:
    explicit HashingSource(ByteSource& inner) : inner_(inner) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override;
    std::uint64_t size() const override { return inner_.size(); }
    Result<std::uint64_t> currentSize() override { return inner_.currentSize(); }

    // Reads the rest to size() and gives the digests of every byte from the
    // start; the system's error when a read fails. A source that ends before
    // size() is hashed as far as it goes.
    Result<Provenance> finish();

  private:
    ByteSource& inner_;
    ContentDigest digest_;
    std::uint64_t hashed_ = 0;
};

// The provenance of a whole source, read once from start to end.
Result<Provenance> HashWhole(ByteSource& source);

// The records of `source`, read by the first of `readers` that claims it
// (ReadRecordsWith), and its provenance, made in the same pass. A reader
// that jumps about (a database's pages) leaves what it did not read in order
// for the end, which reads it once more. There is no provenance when the
// source could not be read to its end, nor when the sink stopped the read.
struct ProvenRecords {
    RecordsOutcome outcome;
    std::optional<Provenance> provenance;
};
ProvenRecords ReadRecordsWithProvenance(std::span<const RecordReader> readers, ByteSource& source,
                                        RecordSink& sink, const RecordsOptions& options);

}  // namespace tessaly
