/*
 * Declares the test-side copy of a reader's Record, a sink that gathers those copies up to an
 * optional cap, and ReadAll, which runs a whole read over in-memory bytes. ReadAll returns the
 * read's outcome together with every record it kept. The defaulted equality of CollectedRecord
 * lets tests compare whole records field by field.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/records_reader.h"

namespace tessaly::test {

// A Record with its texts copied, to look at after the read.
struct CollectedRecord {
    // Owned copy of the record's file name, so it stays valid after the read.
    std::string file;
    std::uint64_t offset = 0;
    RecordType type = RecordType::Url;
    RecordStatus status = RecordStatus::Live;
    Allocation allocated = Allocation::Yes;
    std::uint32_t blocks = 0;
    // std::optional keeps "absent" apart from "empty", matching the optional views the Record
    // carries.
    std::optional<std::string> location;
    std::string user;
    std::optional<std::string> url;
    RecordKind kind = RecordKind::Cache;
    StoredTime primaryTime, secondaryTime, expiryTime, lastCheckedTime;
    std::optional<std::uint32_t> hits;
    std::optional<std::string> cacheFolder, cacheFile;
    std::optional<std::uint64_t> cachedSize;
    std::optional<std::string> headers, redirectTo;
    std::string damage;
    bool sourceDeleted = false;
    TextEncoding encoding = TextEncoding::Cp1252;
    std::optional<std::string> table, container, containerFolder;
    std::optional<std::uint64_t> entryId;
    StoredTime creationTime, postCheckTime;
    std::optional<std::string> cookieName, cookieValue;
    std::optional<unsigned> partition;
    std::optional<std::uint64_t> fsBlock;
    std::optional<bool> fsAllocated;
    std::optional<std::string> inFile;
    // Compares every member in declaration order, so a field added above joins the comparison
    // without further code.
    bool operator==(const CollectedRecord&) const = default;
};

// Keeps every record; stops after `limit` of them.
class CollectingSink final : public RecordSink {
  public:
    // With the default of SIZE_MAX the cap is never reached, so every record is kept.
    explicit CollectingSink(std::size_t limit = SIZE_MAX) : limit_(limit) {}
    bool take(const Record& r) override;
    std::vector<CollectedRecord> records;

  private:
    std::size_t limit_;
};

// Reads `bytes` as an index file named `file` and keeps what it gives.
struct CollectedRead {
    RecordsOutcome outcome;
    std::vector<CollectedRecord> records;
};
// With the defaults, a plain call reads with `fragments` false, under the name index.dat.
CollectedRead ReadAll(std::string_view bytes, bool fragments = false,
                      std::string_view file = "index.dat");

}  // namespace tessaly::test
