// The record validator and the carver over any bytes: a record taken is
// whole blocks inside the bytes with its texts inside it and a location of
// text; the carver gives records in source order, each one the validator
// takes where it lies (or one of an index file read whole), never reads
// outside what it holds (the sanitizers watch), and finds the same records
// whatever the blocks it reads the source in.
//
// Input: a flags byte (its low 3 bits: the read block is 128 << them), then
// the bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/carve/carver.h"
#include "core/carve/record_validator.h"
#include "core/records/index_dat_format.h"
#include "support/record_collector.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_carve: %s\n", what);
    std::abort();
}

bool Inside(std::string_view text, std::string_view within) {
    return text.data() >= within.data() &&
           text.data() + text.size() <= within.data() + within.size();
}

class Keep final : public tessaly::CarveSink {
  public:
    bool take(const tessaly::Record& r) override { return records.take(r); }
    void indexFile(const tessaly::CarvedIndexFile& file) override {
        if (file.length > file.declaredSize) Fail("an index file read past what it declares");
        ++files;
    }
    tessaly::test::CollectingSink records;
    int files = 0;
};

Keep CarveWith(std::string_view bytes, std::size_t blockBytes) {
    tessaly::BufferSource source(bytes);
    Keep keep;
    const auto outcome =
        tessaly::CarveWhole(source, keep, {.source = "dump", .blockBytes = blockBytes});
    if (outcome.error) Fail("a buffer could not be read");
    if (outcome.scanned != bytes.size()) Fail("not every byte was looked at");
    if (outcome.records != keep.records.records.size()) Fail("the count differs from the rows");
    return keep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t blockBytes = std::size_t{128} << (data[0] & 7);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    tessaly::Record r;
    std::string damage;
    const std::size_t taken = tessaly::ValidateRecord(bytes, r, damage);
    if (taken != 0) {
        if (taken % tessaly::indexdat::kBlockSize != 0 || taken > bytes.size() ||
            taken > tessaly::indexdat::kMaxRecordBytes) {
            Fail("a record that is no whole blocks of the bytes");
        }
        const std::string_view rec = bytes.substr(0, taken);
        if (!r.location || r.location->empty() || !Inside(*r.location, rec)) {
            Fail("a record without a location inside it");
        }
        for (const char c : *r.location) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("a location not text");
        }
        for (const auto& text : {r.cacheFile, r.headers, r.url}) {
            if (text && !Inside(*text, rec)) Fail("a text outside the record");
        }
        if (r.status != tessaly::RecordStatus::Carved) Fail("a record not carved");
    }
    (void)tessaly::IndexFileHeaderAt(bytes);

    const Keep whole = CarveWith(bytes, std::size_t{8} << 20);
    std::uint64_t last = 0;
    bool first = true;
    for (const auto& c : whole.records.records) {
        if (c.status != tessaly::RecordStatus::Carved) continue;  // of an index file read whole
        if (!first && c.offset <= last) Fail("carved records out of order");
        first = false;
        last = c.offset;
        if (c.offset % tessaly::indexdat::kBlockSize != 0 || c.offset >= bytes.size()) {
            Fail("a record off the boundaries");
        }
        tessaly::Record again;
        if (tessaly::ValidateRecord(bytes.substr(c.offset), again, damage) == 0) {
            Fail("a record the validator does not take");
        }
    }
    const Keep stepped = CarveWith(bytes, blockBytes);
    if (stepped.records.records != whole.records.records || stepped.files != whole.files) {
        Fail("the read blocks changed what was found");
    }
    return 0;
}
