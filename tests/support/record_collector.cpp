/*
 * Turns each Record a reader hands over into a CollectedRecord that owns copies of its texts, so
 * the records can still be compared once the read is over. ReadAll wires a BufferSource over the
 * given bytes through ReadRecords into a CollectingSink. It returns the read's outcome together
 * with the collected records.
 */
#include "support/record_collector.h"

namespace tessaly::test {
namespace {

// An absent view stays absent rather than becoming an empty string, so the two cases remain
// distinguishable when records are compared.
std::optional<std::string> Copy(std::optional<std::string_view> s) {
    return s ? std::optional<std::string>(std::string(*s)) : std::nullopt;
}

}  // namespace

bool CollectingSink::take(const Record& r) {
    CollectedRecord c;
    c.file = std::string(r.file);
    c.offset = r.offset;
    c.type = r.type;
    c.status = r.status;
    c.allocated = r.allocated;
    c.blocks = r.blocks;
    c.location = Copy(r.location);
    c.user = std::string(r.user);
    c.url = Copy(r.url);
    c.kind = r.kind;
    c.primaryTime = r.primaryTime;
    c.secondaryTime = r.secondaryTime;
    c.expiryTime = r.expiryTime;
    c.lastCheckedTime = r.lastCheckedTime;
    c.hits = r.hits;
    c.cacheFolder = Copy(r.cacheFolder);
    c.cacheFile = Copy(r.cacheFile);
    c.cachedSize = r.cachedSize;
    c.headers = Copy(r.headers);
    c.redirectTo = Copy(r.redirectTo);
    c.damage = std::string(r.damage);
    c.sourceDeleted = r.sourceDeleted;
    c.encoding = r.encoding;
    c.table = Copy(r.table);
    c.container = Copy(r.container);
    c.containerFolder = Copy(r.containerFolder);
    c.entryId = r.entryId;
    c.creationTime = r.creationTime;
    c.postCheckTime = r.postCheckTime;
    c.cookieName = Copy(r.cookieName);
    c.cookieValue = Copy(r.cookieValue);
    c.partition = r.partition;
    c.fsBlock = r.fsBlock;
    c.fsAllocated = r.fsAllocated;
    c.inFile = Copy(r.inFile);
    records.push_back(std::move(c));
    // The return value tells the reader whether to go on. With a limit of 2, the first call
    // returns true (size 1) and the second returns false (size 2), so the sink stops at exactly
    // `limit` records.
    return records.size() < limit_;
}

CollectedRead ReadAll(std::string_view bytes, bool fragments, std::string_view file) {
    BufferSource source(bytes);
    CollectingSink sink;
    CollectedRead read;
    read.outcome = ReadRecords(source, sink, {file, fragments});
    // The records are moved out rather than copied, since the sink is not used again.
    read.records = std::move(sink.records);
    return read;
}

}  // namespace tessaly::test
