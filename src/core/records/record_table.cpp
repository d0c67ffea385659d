/*
 * Keeps every record a read delivers in a compact form and rebuilds them on demand. append
 * flattens a Record into a fixed-size Entry in chunked vectors and copies its texts back to back
 * into one arena chunk, while database-row and carved-record fields go into a separate Extra.
 * text, time and at rebuild views by summing the lengths of the texts stored before the one asked
 * for. sources_ maps ranges of record indices to files, so beginSource must be called before each
 * file's records for fileOf and at to name the right file. kindCounts_, tallied on each append,
 * feeds mainKind.
 */
#include "core/records/record_table.h"

#include <algorithm>
#include <optional>

namespace tessaly {

namespace {

// A missing text is stored as 0xffffffff, the same value as kAbsent, so a present but empty text
// (length 0) stays distinct from a missing one.
std::uint32_t LengthOf(std::optional<std::string_view> text) {
    return text ? static_cast<std::uint32_t>(text->size()) : 0xffffffffu;
}

// Where `part` starts inside `whole`, when it lies there.
std::optional<std::size_t> StartInside(std::string_view part, std::string_view whole) {
    // An empty part is never placed inside the location; it then costs zero arena bytes anyway.
    if (part.empty() || whole.empty()) return std::nullopt;
    const auto* begin = whole.data();
    const auto* end = whole.data() + whole.size();
    if (part.data() < begin || part.data() + part.size() > end) return std::nullopt;
    return static_cast<std::size_t>(part.data() - begin);
}

// Gives fileOf and file a string to return by reference before any source has begun.
const std::string kNoFile;

}  // namespace

// Ranges stay sorted by their first index because size_ only grows; this is what sourceIndex's
// binary search relies on.
void RecordTable::beginSource(std::string file, bool deleted) {
    // A file that gave no records leaves no range behind: the next one takes
    // its place.
    if (!sources_.empty() && sources_.back().first == size_) sources_.pop_back();
    sources_.push_back({std::move(file), deleted, size_});
}

// upper_bound finds the first source that starts after i, and the one before it holds i. With
// starts 0, 100 and 250, i = 100 lands on the source at 250 (index 2), so the result is 1. An i
// before every start falls back to 0.
std::size_t RecordTable::sourceIndex(std::size_t i) const {
    const auto after = std::upper_bound(
        sources_.begin(), sources_.end(), i,
        [](std::size_t record, const SourceFile& source) { return record < source.first; });
    return after == sources_.begin() ? 0 : static_cast<std::size_t>(after - sources_.begin() - 1);
}

const std::string& RecordTable::fileOf(std::size_t i) const {
    return sources_.empty() ? kNoFile : sources_[sourceIndex(i)].file;
}

const std::string& RecordTable::file() const {
    return sources_.empty() ? kNoFile : sources_.front().file;
}

void RecordTable::append(const Record& record) {
    // A text longer than what a length holds cannot come from a record of at
    // most 1 MiB; cut it there all the same rather than wrap.
    auto clip = [](std::optional<std::string_view> t) -> std::optional<std::string_view> {
        // kInLocation is 0x80000000, so a length is at most 0x7fffffff. It therefore never carries
        // the in-location bit and never equals kAbsent.
        if (t && t->size() >= kInLocation) return t->substr(0, kInLocation - 1);
        return t;
    };
    const std::optional<std::string_view> location = clip(record.location);
    // An empty damage text is stored as absent; at reads it back through text(), so it comes back
    // empty either way.
    std::array<std::optional<std::string_view>, kTexts> texts{
        location,
        clip(record.user),
        clip(record.url),
        clip(record.cacheFolder),
        clip(record.cacheFile),
        clip(record.headers),
        clip(record.redirectTo),
        record.damage.empty() ? std::nullopt : clip(record.damage)};
    // A carved record keeps the name of its source when it is not the file
    // the table takes records of now (an index file found whole in an image:
    // "IMAGE@OFFSET").
    const bool carved = record.status == RecordStatus::Carved || record.partition ||
                        record.fsBlock || record.fsAllocated || record.inFile;
    // Otherwise at takes the file from the record's source range, so the name costs nothing for
    // the usual record.
    const std::optional<std::string_view> ownFile =
        carved && record.file != (sources_.empty() ? kNoFile : sources_.back().file)
            ? std::optional(record.file)
            : std::nullopt;
    const std::array<std::optional<std::string_view>, kExtraTexts> extraTexts{
        clip(record.table),      clip(record.container),   clip(record.containerFolder),
        clip(record.cookieName), clip(record.cookieValue), clip(ownFile),
        clip(record.inFile)};
    // Only rows and carved records get an Extra; every other entry keeps extra == kNoExtra, which
    // is what isRow tests.
    const bool extraKept = record.table.has_value() || carved;
    Entry e;
    e.offset = record.offset;
    e.blocks = record.blocks;
    e.type = record.type;
    e.status = record.status;
    e.allocated = record.allocated;
    e.kind = record.kind;
    const std::array<const StoredTime*, 4> times{&record.primaryTime, &record.secondaryTime,
                                                 &record.expiryTime, &record.lastCheckedTime};
    // Local-time flags are kLocalTime shifted by the time's index, giving bits 4, 8, 16 and 32.
    // These lie between kHasHits/kHasCachedSize (1, 2) and kUtf8 (64).
    for (std::size_t t = 0; t < times.size(); ++t) {
        e.times[t] = times[t]->raw;
        e.forms[t] = times[t]->form;
        if (times[t]->local) e.flags |= static_cast<std::uint8_t>(kLocalTime << t);
    }
    if (record.hits) {
        e.hits = *record.hits;
        e.flags |= kHasHits;
    }
    if (record.cachedSize) {
        e.cachedSize = *record.cachedSize;
        e.flags |= kHasCachedSize;
    }
    if (record.encoding == TextEncoding::Utf8) e.flags |= kUtf8;
    // The user and the URL are kept as a range of the location when they
    // lie in it (an empty user costs nothing either way).
    std::size_t arenaBytes = 0;
    for (std::size_t t = 0; t < kTexts; ++t) {
        e.lengths[t] = LengthOf(texts[t]);
        // The top bit makes even a start of 0 non-zero, so inLocation == 0 always means the text
        // was copied to the arena.
        if ((t == User || t == Url) && location && texts[t]) {
            if (const auto start = StartInside(*texts[t], *location)) {
                e.inLocation[t - User] = kInLocation | static_cast<std::uint32_t>(*start);
                continue;
            }
        }
        // arenaBytes counts only the bytes that will be copied, so one reservation fits all of
        // this record's texts in a single chunk. This is required because an Entry addresses them
        // by one chunk index and one start.
        if (texts[t]) arenaBytes += texts[t]->size();
    }
    Extra extra;
    if (extraKept) {
        extra.row = record.table.has_value();
        extra.carved = carved;
        extra.sourceDeleted = carved && record.sourceDeleted;
        extra.partition = record.partition;
        extra.fsBlock = record.fsBlock;
        extra.fsAllocated = record.fsAllocated;
        extra.hasEntryId = record.entryId.has_value();
        extra.entryId = record.entryId.value_or(0);
        const std::array<const StoredTime*, 2> extraTimes{&record.creationTime,
                                                          &record.postCheckTime};
        for (std::size_t t = 0; t < extraTimes.size(); ++t) {
            extra.times[t] = extraTimes[t]->raw;
            extra.forms[t] = extraTimes[t]->form;
            extra.local[t] = extraTimes[t]->local;
        }
        for (std::size_t t = 0; t < kExtraTexts; ++t) {
            extra.lengths[t] = LengthOf(extraTexts[t]);
            if (extraTexts[t]) arenaBytes += extraTexts[t]->size();
        }
    }

    if (entries_.empty() || entries_.back().size() == kEntriesPerChunk) {
        entries_.emplace_back();
    }
    // Appends stay within the reserved capacity, so a chunk's bytes never move and the views at()
    // hands out stay valid. A record larger than 4 MiB gets a chunk of its own size.
    if (arena_.empty() || arena_.back().capacity() - arena_.back().size() < arenaBytes) {
        arena_.emplace_back();
        arena_.back().reserve(std::max(kArenaChunk, arenaBytes));
    }
    std::string& chunk = arena_.back();
    e.chunk = static_cast<std::uint32_t>(arena_.size() - 1);
    e.start = static_cast<std::uint32_t>(chunk.size());
    for (std::size_t t = 0; t < kTexts; ++t) {
        // The copy order must match the order in which text() and textsEnd sum lengths: the main
        // texts, skipping user and URL when they lie in the location, then the extra texts.
        if (texts[t] && !((t == User || t == Url) && e.inLocation[t - User] != 0)) {
            chunk.append(*texts[t]);
        }
    }
    if (extraKept) {
        for (const auto& t : extraTexts) {
            if (t) chunk.append(*t);
        }
        e.extra = static_cast<std::uint32_t>(extras_.size());
        extras_.push_back(extra);
    }
    // If storing the entry throws, the Extra just pushed is removed. The bytes already appended to
    // the arena stay, but nothing refers to them, and size_ is unchanged.
    try {
        entries_.back().push_back(e);
    } catch (...) {
        if (extraKept) extras_.pop_back();
        throw;
    }
    ++size_;
    ++kindCounts_[static_cast<std::size_t>(e.kind)];
}

// Applies the same skipping rule as append, so the extra texts start exactly where the main ones
// end.
std::size_t RecordTable::textsEnd(const Entry& e) const {
    std::size_t pos = e.start;
    for (std::size_t t = 0; t < kTexts; ++t) {
        if (e.lengths[t] == kAbsent) continue;
        if ((t == User || t == Url) && e.inLocation[t - User] != 0) continue;
        pos += e.lengths[t];
    }
    return pos;
}

std::string_view RecordTable::text(const Entry& e, ExtraText which) const {
    if (e.extra == kNoExtra) return {};
    const Extra& x = extras_[e.extra];
    if (x.lengths[which] == kAbsent) return {};
    std::size_t pos = textsEnd(e);
    for (std::size_t t = 0; t < which; ++t) {
        if (x.lengths[t] != kAbsent) pos += x.lengths[t];
    }
    return std::string_view(arena_[e.chunk]).substr(pos, x.lengths[which]);
}

// Example: a 20-byte location, a user lying inside it, an absent URL and a 5-byte cache folder put
// the cache file at start + 20 + 5.
std::string_view RecordTable::text(const Entry& e, Text which) const {
    if (e.lengths[which] == kAbsent) return {};
    if ((which == User || which == Url) && e.inLocation[which - User] != 0) {
        // Clearing the flag bit leaves the user's or URL's start within the location.
        const std::uint32_t start = e.inLocation[which - User] & ~kInLocation;
        return text(e, Location).substr(start, e.lengths[which]);
    }
    std::size_t pos = e.start;
    for (std::size_t t = 0; t < which; ++t) {
        if (e.lengths[t] == kAbsent) continue;
        if ((t == User || t == Url) && e.inLocation[t - User] != 0) continue;
        pos += e.lengths[t];
    }
    return std::string_view(arena_[e.chunk]).substr(pos, e.lengths[which]);
}

StoredTime RecordTable::time(std::size_t i, std::size_t which) const {
    const Entry& e = entry(i);
    return {e.forms[which], e.times[which], (e.flags & (kLocalTime << which)) != 0};
}

// The file comes from the record's source range unless an own file was kept for a carved record.
// sourceDeleted is set when either the source or the Extra says so.
Record RecordTable::at(std::size_t i) const {
    const Entry& e = entry(i);
    auto optional = [&](Text t) -> std::optional<std::string_view> {
        if (e.lengths[t] == kAbsent) return std::nullopt;
        return text(e, t);
    };
    Record r;
    if (!sources_.empty()) {
        const SourceFile& source = sources_[sourceIndex(i)];
        r.file = source.file;
        r.sourceDeleted = source.deleted;
    }
    r.offset = e.offset;
    r.type = e.type;
    r.status = e.status;
    r.allocated = e.allocated;
    r.blocks = e.blocks;
    r.location = optional(Location);
    // User and damage go through text() directly, so an absent one comes back as an empty view
    // rather than nullopt.
    r.user = text(e, User);
    r.url = optional(Url);
    r.kind = e.kind;
    r.primaryTime = time(i, 0);
    r.secondaryTime = time(i, 1);
    r.expiryTime = time(i, 2);
    r.lastCheckedTime = time(i, 3);
    if (e.flags & kHasHits) r.hits = e.hits;
    r.cacheFolder = optional(CacheFolder);
    r.cacheFile = optional(CacheFile);
    if (e.flags & kHasCachedSize) r.cachedSize = e.cachedSize;
    r.headers = optional(Headers);
    r.redirectTo = optional(RedirectTo);
    r.damage = text(e, Damage);
    if (e.flags & kUtf8) r.encoding = TextEncoding::Utf8;
    if (e.extra != kNoExtra) {
        const Extra& x = extras_[e.extra];
        auto extraText = [&](ExtraText t) -> std::optional<std::string_view> {
            if (x.lengths[t] == kAbsent) return std::nullopt;
            return text(e, t);
        };
        r.table = extraText(Table);
        r.container = extraText(Container);
        r.containerFolder = extraText(ContainerFolder);
        r.cookieName = extraText(CookieName);
        r.cookieValue = extraText(CookieValue);
        if (x.hasEntryId) r.entryId = x.entryId;
        if (const auto own = extraText(OwnFile)) r.file = *own;
        r.partition = x.partition;
        r.fsBlock = x.fsBlock;
        r.fsAllocated = x.fsAllocated;
        r.inFile = extraText(InFile);
        r.sourceDeleted = r.sourceDeleted || x.sourceDeleted;
        r.creationTime = {x.forms[0], x.times[0], x.local[0]};
        r.postCheckTime = {x.forms[1], x.times[1], x.local[1]};
    }
    return r;
}

RecordKind RecordTable::mainKind() const {
    const std::array<std::size_t, 6>& counts = kindCounts_;
    // The special stores (Other) name no columns while any other kind is there.
    std::size_t best = static_cast<std::size_t>(RecordKind::Cache);
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (k == static_cast<std::size_t>(RecordKind::Other)) continue;
        if (counts[k] > counts[best]) best = k;
    }
    // Other wins only when every other kind counts zero. For example, counts of 0 everywhere
    // except Other = 3 give Other, and an empty table gives Cache.
    if (counts[best] == 0 && counts[static_cast<std::size_t>(RecordKind::Other)] > 0)
        return RecordKind::Other;
    return static_cast<RecordKind>(best);
}

// Counts capacities rather than sizes, since reserved but unused memory is held too. extras_ is a
// deque, so it is counted by its size.
std::size_t RecordTable::heldBytes() const {
    std::size_t bytes = sources_.capacity() * sizeof(SourceFile) +
                        entries_.capacity() * sizeof(entries_[0]) +
                        arena_.capacity() * sizeof(arena_[0]);
    for (const auto& chunk : entries_) bytes += chunk.capacity() * sizeof(Entry);
    for (const auto& chunk : arena_) bytes += chunk.capacity();
    for (const SourceFile& source : sources_) bytes += source.file.capacity();
    return bytes + extras_.size() * sizeof(Extra);
}

}  // namespace tessaly
