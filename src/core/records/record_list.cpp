/*
 * Turns a RecordTable into what a record list shows: column names that depend on the record kind,
 * headers that name the time zone, cell texts, a sorted and filtered order of record indexes, and
 * a histogram of first times. RecordList keeps sorted_, a permutation of every record in the
 * current sort order, and visible_, the part of sorted_ that passes filter_, in the same order.
 * setTable must come first, since sort and setFilter do nothing without a table; sort reapplies
 * the current filter to the new order. MakeTimeline counts records per hour or day between the
 * earliest and latest time.
 */
#include "core/records/record_list.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <numeric>
#include <span>

#include "core/app/ascii_case.h"
#include "platform/clock.h"

namespace tessaly {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
// Up to this span the timeline counts per hour.
constexpr std::int64_t kHourlySpan = 14 * kDay;
// The most bars a timeline gets before each bar is widened to several steps.
constexpr std::int64_t kMostBars = 100'000;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// Seconds from the FILETIME epoch to the Unix epoch: 134'774 days times 86'400.
constexpr std::uint64_t kFileTimeToUnix = 11'644'473'600;

// A time as one number that orders FILETIMEs and FAT times alike; 0 when unset.
std::uint64_t TimeKey(const StoredTime& time) {
    // Unset times key as 0 and so sort before every set time when ascending.
    if (!HasTime(time)) return 0;
    if (time.form == TimeForm::FileTime) return time.raw;
    // The local flag is cleared so that UnixSeconds gives a value; a FAT time is then ordered as
    // if its fields were UTC, while a FILETIME keys by its raw value whatever its flag.
    StoredTime asUtc = time;
    asUtc.local = false;
    const auto seconds = UnixSeconds(asUtc);
    // Seconds since 1970 are moved back to 1601 and scaled to ticks, so a FAT time and a FILETIME
    // of the same second get the same key.
    return seconds
               ? static_cast<std::uint64_t>(*seconds + static_cast<std::int64_t>(kFileTimeToUnix)) *
                     kTicksPerSecond
               : 0;
}

void AppendTwo(std::string& out, int value) {
    // Writes the last two decimal digits of value: 7 gives "07" and 123 gives "23"; values 0 to 99
    // print exactly.
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

// Time columns are named by kind, since what the stored times mean depends on it; an empty name
// marks a column with nothing to show for that kind, as with the second time of History and Other.
std::string_view RecordColumnName(RecordColumn column, RecordKind kind) {
    switch (column) {
        case RecordColumn::Type:
            return "Type";
        case RecordColumn::Status:
            return "Status";
        case RecordColumn::FirstTime:
            switch (kind) {
                case RecordKind::History:
                    return "Last visited";
                case RecordKind::DailyHistory:
                    return "Visited (UTC)";
                case RecordKind::WeeklyHistory:
                    return "Created (UTC)";
                case RecordKind::Other:
                    return "Time";
                case RecordKind::Cache:
                case RecordKind::Cookie:
                    break;
            }
            return "Last accessed";
        case RecordColumn::SecondTime:
            switch (kind) {
                case RecordKind::History:
                case RecordKind::Other:
                    return {};
                case RecordKind::DailyHistory:
                    return "Visited (local)";
                case RecordKind::WeeklyHistory:
                    return "Last visited (local)";
                case RecordKind::Cache:
                case RecordKind::Cookie:
                    break;
            }
            return "Last modified";
        case RecordColumn::Url:
            return "URL";
        case RecordColumn::User:
            return "User";
        case RecordColumn::Hits:
            return "Hits";
        case RecordColumn::CacheFile:
            return "Cache file";
        case RecordColumn::Size:
            return "Size";
        case RecordColumn::Expires:
            return "Expires";
        case RecordColumn::LastChecked:
            return "Last checked";
        case RecordColumn::Offset:
            return "Offset";
        case RecordColumn::Damage:
            return "Damage";
        case RecordColumn::File:
            return "File";
        case RecordColumn::Count:
            break;
    }
    return {};
}

// With localZone, a time that has a Unix value is converted by LocalTimeOf; local-stored times,
// which have none, and failed conversions fall back to the time's own fields.
std::string ShownTime(const StoredTime& time, bool localZone) {
    std::string out;
    if (!HasTime(time)) return out;
    const std::optional<std::int64_t> seconds = UnixSeconds(time);
    if (localZone && seconds) {
        const std::time_t t = static_cast<std::time_t>(*seconds);
        if (const std::optional<std::tm> local = LocalTimeOf(t)) {
            const std::tm& tm = *local;
            // tm_year counts from 1900 and tm_mon from 0.
            out = std::to_string(tm.tm_year + 1900);
            out += '-';
            AppendTwo(out, tm.tm_mon + 1);
            out += '-';
            AppendTwo(out, tm.tm_mday);
            out += ' ';
            AppendTwo(out, tm.tm_hour);
            out += ':';
            AppendTwo(out, tm.tm_min);
            out += ':';
            AppendTwo(out, tm.tm_sec);
            return out;
        }
    }
    // "2015-08-25T11:05:18.5120000Z" without its fraction and zone letter.
    AppendIsoTime(out, time);
    // Keeps the first 19 characters, "YYYY-MM-DDTHH:MM:SS", and turns the 'T' at index 10 into a
    // space; an empty result stays empty.
    out.resize(std::min<std::size_t>(out.size(), 19));
    if (out.size() > 10) out[10] = ' ';
    return out;
}

// `ahead` is seconds east of UTC, and nullopt means UTC itself. Minutes come from the absolute
// value so the sign is written once: -19'800 gives "UTC-05:30".
std::string ZoneName(std::optional<std::int64_t> ahead) {
    if (!ahead) return "UTC";
    const std::int64_t minutes = (*ahead < 0 ? -*ahead : *ahead) / 60;
    std::string out = *ahead < 0 ? "UTC-" : "UTC+";
    AppendTwo(out, static_cast<int>(minutes / 60));
    out += ':';
    AppendTwo(out, static_cast<int>(minutes % 60));
    return out;
}

// Reads t's local broken-down time as if it were UTC and subtracts t, so a clock showing 10:00
// local at 08:00 UTC gives 7'200. Returns 0 when LocalTimeOf gives no time.
std::int64_t LocalZoneOffset(std::int64_t t) {
    const std::optional<std::tm> local = LocalTimeOf(static_cast<std::time_t>(t));
    if (!local) return 0;
    const std::int64_t asUtc =
        DaysFromCivil(local->tm_year + 1900, static_cast<unsigned>(local->tm_mon + 1),
                      static_cast<unsigned>(local->tm_mday)) *
            kDay +
        local->tm_hour * kHour + local->tm_min * 60 + local->tm_sec;
    return asUtc - t;
}

// Non-time columns and empty names come back unchanged. A " (local)" name becomes the recording
// machine's local time, since such times carry no zone. Any other time name loses a " (UTC)"
// suffix and gets the zone shown, so "Visited (UTC)" with zoneShown 3'600 reads "Visited
// (UTC+01:00)".
std::string ColumnHeader(RecordColumn column, RecordKind kind,
                         std::optional<std::int64_t> zoneShown) {
    std::string name(RecordColumnName(column, kind));
    const bool time = column == RecordColumn::FirstTime || column == RecordColumn::SecondTime ||
                      column == RecordColumn::Expires || column == RecordColumn::LastChecked;
    if (!time || name.empty()) return name;
    constexpr std::string_view kLocal = " (local)";
    constexpr std::string_view kUtc = " (UTC)";
    if (name.ends_with(kLocal)) {
        name.resize(name.size() - kLocal.size());
        return name + " (recording machine's local time)";
    }
    if (name.ends_with(kUtc)) name.resize(name.size() - kUtc.size());
    return name + " (" + ZoneName(zoneShown) + ")";
}

std::string OffsetText(std::uint64_t offset) {
    char buf[24];
    // At least eight lowercase hex digits after 0x; larger offsets print in full.
    std::snprintf(buf, sizeof buf, "0x%08llx", static_cast<unsigned long long>(offset));
    return buf;
}

// A URL beginning ":Host: " is a host entry: the rest is the host name, and ShownType, ShownUrl
// and ShownUser show it that way.
std::optional<std::string_view> HostOf(std::string_view url) {
    constexpr std::string_view kHostPrefix = ":Host: ";
    if (!url.starts_with(kHostPrefix)) return std::nullopt;
    return url.substr(kHostPrefix.size());
}

std::string_view ShownType(RecordType type, std::string_view url) {
    return HostOf(url) ? "host" : TypeName(type);
}

std::string_view ShownUrl(std::string_view url) { return HostOf(url).value_or(url); }

std::string_view ShownUser(std::string_view user, std::string_view url) {
    // A host entry's user "-" shows as empty; any other user is kept.
    return HostOf(url) && user == "-" ? std::string_view() : user;
}

// Times 0 to 3 of the table feed FirstTime, SecondTime, Expires and LastChecked, the same indexes
// sort uses.
std::string RecordCellText(const RecordTable& table, std::size_t i, RecordColumn column,
                           bool localZone) {
    auto number = [](std::uint64_t n) { return std::to_string(n); };
    switch (column) {
        case RecordColumn::Type:
            return std::string(ShownType(table.type(i), table.url(i)));
        case RecordColumn::Status:
            return std::string(StatusName(table.status(i)));
        case RecordColumn::FirstTime:
            return ShownTime(table.time(i, 0), localZone);
        case RecordColumn::SecondTime:
            return ShownTime(table.time(i, 1), localZone);
        case RecordColumn::Expires:
            return ShownTime(table.time(i, 2), localZone);
        case RecordColumn::LastChecked:
            return ShownTime(table.time(i, 3), localZone);
        case RecordColumn::Url:
            return std::string(ShownUrl(table.url(i)));
        case RecordColumn::User:
            return std::string(ShownUser(table.user(i), table.url(i)));
        case RecordColumn::CacheFile:
            return std::string(table.cacheFile(i));
        case RecordColumn::Offset:
            if (table.isRow(i)) return {};  // a database row has no offset
            return OffsetText(table.offset(i));
        case RecordColumn::Hits:
        case RecordColumn::Size:
        case RecordColumn::Damage: {
            // Hits, Size and Damage come from the whole Record that at(i) builds; an unset count
            // or size shows as empty.
            const Record r = table.at(i);
            if (column == RecordColumn::Damage) return std::string(r.damage);
            if (column == RecordColumn::Hits) return r.hits ? number(*r.hits) : std::string();
            return r.cachedSize ? number(*r.cachedSize) : std::string();
        }
        case RecordColumn::File:
            return table.fileOf(i);
        case RecordColumn::Count:
            break;
    }
    return {};
}

// The timeline and the range filter both place a record by its first time; a local or unset time
// gives no place.
std::optional<std::int64_t> TimelineSeconds(const RecordTable& table, std::size_t record) {
    return UnixSeconds(table.time(record, 0));
}

// Resets the order to record order and clears the filter, so every record is visible; total() is
// read after table_ is replaced.
void RecordList::setTable(std::shared_ptr<const RecordTable> table) {
    table_ = std::move(table);
    sorted_.resize(total());
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    filter_ = {};
    visible_ = sorted_;
}

void RecordList::sort(RecordColumn column, bool ascending) {
    if (!table_) return;
    const RecordTable& t = *table_;
    // Each sort starts from record order, so under stable_sort ties keep record order in either
    // direction, not the previous sort's order.
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    auto sortBy = [&](auto key) {
        using Key = decltype(key(0u));
        // Keys are computed once per record and indexed by record number, which the identity order
        // in sorted_ makes equal to its position.
        std::vector<Key> keys(sorted_.size());
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = key(static_cast<std::uint32_t>(i));
        if (ascending) {
            std::stable_sort(sorted_.begin(), sorted_.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        } else {
            // Descending swaps the arguments rather than negating the key, which keeps equal keys
            // in record order.
            std::stable_sort(sorted_.begin(), sorted_.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return keys[b] < keys[a]; });
        }
    };
    auto timeAt = [&](std::size_t which) {
        sortBy([&, which](std::uint32_t i) { return TimeKey(t.time(i, which)); });
    };
    auto textBy = [&](std::string_view (RecordTable::*get)(std::size_t) const) {
        sortBy([&, get](std::uint32_t i) { return (t.*get)(i); });
    };
    switch (column) {
        case RecordColumn::Type:
            // Sorts by the type's name, not by ShownType, so host entries sort among their record
            // type.
            sortBy([&](std::uint32_t i) { return TypeName(t.type(i)); });
            break;
        case RecordColumn::Status:
            sortBy([&](std::uint32_t i) { return StatusName(t.status(i)); });
            break;
        case RecordColumn::FirstTime:
            timeAt(0);
            break;
        case RecordColumn::SecondTime:
            timeAt(1);
            break;
        case RecordColumn::Expires:
            timeAt(2);
            break;
        case RecordColumn::LastChecked:
            timeAt(3);
            break;
        case RecordColumn::Url:
            textBy(&RecordTable::url);
            break;
        case RecordColumn::User:
            textBy(&RecordTable::user);
            break;
        case RecordColumn::CacheFile:
            textBy(&RecordTable::cacheFile);
            break;
        case RecordColumn::Hits:
            sortBy([&](std::uint32_t i) {
                const auto hits = t.at(i).hits;
                // Records without a hit count key as -1, below any count including 0.
                return hits ? std::int64_t{*hits} : std::int64_t{-1};
            });
            break;
        case RecordColumn::Size:
            sortBy([&](std::uint32_t i) {
                const auto size = t.at(i).cachedSize;
                // The pair puts records without a size before those with one, even size 0.
                return std::make_pair(size.has_value(), size.value_or(0));
            });
            break;
        case RecordColumn::Offset:
        case RecordColumn::Count:
            // Offset, and Count as a fallback, order by the record's offset.
            sortBy([&](std::uint32_t i) { return t.offset(i); });
            break;
        case RecordColumn::Damage:
            sortBy([&](std::uint32_t i) { return t.at(i).damage; });
            break;
        case RecordColumn::File: {
            // By the files' names: each file's place among them, found once.
            const auto& sources = t.sources();
            // Sources are ranked by file name once, so each record's key is a small integer rather
            // than a string; equal names keep source order.
            std::vector<std::uint32_t> byName(sources.size());
            std::iota(byName.begin(), byName.end(), 0u);
            std::stable_sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
                return sources[a].file < sources[b].file;
            });
            std::vector<std::uint32_t> rank(sources.size());
            for (std::uint32_t r = 0; r < byName.size(); ++r) rank[byName[r]] = r;
            // With no sources every key is 0, and rank, empty then, is not read.
            sortBy([&](std::uint32_t i) { return sources.empty() ? 0u : rank[t.sourceIndex(i)]; });
            break;
        }
    }
    // filter_ is cleared before setFilter so the old filter never counts as narrower and the
    // filter runs over the whole new order.
    const RecordFilter filter = filter_;
    filter_ = {};
    visible_ = sorted_;
    setFilter(filter);
}

bool RecordList::matches(std::size_t record, const RecordFilter& filter) const {
    const RecordTable& t = *table_;
    if (filter.status && t.status(record) != *filter.status) return false;
    if (filter.type && t.type(record) != *filter.type) return false;
    if (filter.range) {
        const auto seconds = TimelineSeconds(t, record);
        // The range is half-open, [first, second); with a range set, a record with no Unix first
        // time never matches.
        if (!seconds || *seconds < filter.range->first || *seconds >= filter.range->second)
            return false;
    }
    return true;
}

void RecordList::setFilter(const RecordFilter& filter) {
    if (!table_) return;
    // A filter that only adds to the text (a keystroke) looks at the rows
    // shown now; anything else starts again from every record.
    const bool narrower = filter.status == filter_.status && filter.type == filter_.type &&
                          filter.range == filter_.range && !filter_.textUnmatchable &&
                          filter.text.find(filter_.text) != std::string::npos;
    // Holds when only the text changed and the new text contains the old: every row matching
    // "exam" also matches "exa", so only visible_ needs checking. After an unmatchable text
    // visible_ is empty and cannot be narrowed from.
    std::span<const std::uint32_t> from = narrower ? visible_ : sorted_;
    const RecordTable& t = *table_;
    std::vector<std::uint32_t> out;
    // The reserve is a guess: all shown rows when narrowing, a quarter of the records otherwise.
    out.reserve(narrower ? visible_.size() : sorted_.size() / 4);
    const NoCaseFinder finder(filter.text);
    // Without status, type or range, matches is skipped and only the text decides.
    const bool plain = !filter.status && !filter.type && !filter.range;
    // An unmatchable text shows no rows at all.
    if (filter.textUnmatchable) from = {};
    for (const std::uint32_t i : from) {
        if (!plain && !matches(i, filter)) continue;
        if (!filter.text.empty()) {
            const std::string_view location = t.location(i);
            // The URL and the user mostly lie in the location; they are
            // looked at on their own only when they do not.
            auto inside = [&](std::string_view part) {
                // Compares addresses: a url or user whose view lies within the location's bytes
                // was searched along with it; an empty part counts as inside and is never
                // searched.
                return part.empty() ||
                       (part.data() >= location.data() &&
                        part.data() + part.size() <= location.data() + location.size());
            };
            const std::string_view url = t.url(i);
            const std::string_view user = t.user(i);
            // A record is dropped only when no field holds the text: not the location, a url or
            // user outside it, or the cache file name.
            if (!finder.in(location) && (inside(url) || !finder.in(url)) &&
                (inside(user) || !finder.in(user)) && !finder.in(t.cacheFile(i))) {
                continue;
            }
        }
        out.push_back(i);
    }
    visible_ = std::move(out);
    // The filter is stored only after visible_ is rebuilt, so the next call compares against the
    // filter that produced it.
    filter_ = filter;
}

std::optional<std::size_t> RecordList::rowOf(std::size_t record) const {
    // Linear in the shown rows; nullopt when the record is filtered out.
    for (std::size_t row = 0; row < visible_.size(); ++row) {
        if (visible_[row] == record) return row;
    }
    return std::nullopt;
}

// Makes two passes over secondsAt: the first finds the earliest and latest time, the second counts
// each record into its bar. Records without a time are skipped in both, and if none has one the
// default Timeline comes back.
Timeline MakeTimeline(std::size_t count,
                      const std::function<std::optional<std::int64_t>(std::size_t)>& secondsAt) {
    Timeline out;
    std::int64_t first = 0, last = 0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto s = secondsAt(i);
        if (!s) continue;
        if (!any || *s < first) first = *s;
        if (!any || *s > last) last = *s;
        any = true;
    }
    if (!any) return out;
    // Spans up to 14 days get hourly bars, longer ones daily bars.
    out.step = last - first <= kHourlySpan ? kHour : kDay;
    // A file with a stray far-off time would need millions of daily bars:
    // past kMostBars a bar counts several days.
    const std::int64_t bars = (last - first) / out.step + 1;
    // Multiplies the step by a whole number so there are at most kMostBars bars: a span of 146'097
    // days needs 146'098 daily bars, so each bar becomes two days.
    if (bars > kMostBars) out.step *= (bars + kMostBars - 1) / kMostBars;
    // Bars begin on a whole hour or day (floor, also before 1970).
    auto floorTo = [](std::int64_t v, std::int64_t step) {
        const std::int64_t q = v / step;
        // Integer division truncates toward zero, so a negative remainder takes one more step off:
        // v = -1 with step 3'600 gives -3'600.
        return (v % step < 0 ? q - 1 : q) * step;
    };
    // Hourly bars cover whole days, so that a file of one busy hour shows
    // one bar among 24 rather than one bar across the whole width.
    const std::int64_t span = out.step == kHour ? kDay : out.step;
    out.start = floorTo(first, span);
    const std::int64_t end = floorTo(last, span) + span;
    // end - start is a whole number of spans and each span a whole number of steps, so the
    // division is exact and both the earliest and latest times fall inside.
    out.counts.assign(static_cast<std::size_t>((end - out.start) / out.step), 0);
    for (std::size_t i = 0; i < count; ++i) {
        const auto s = secondsAt(i);
        if (!s) continue;
        // The bar index of s from the start; out.highest keeps the tallest bar's count.
        std::uint32_t& c = out.counts[static_cast<std::size_t>((*s - out.start) / out.step)];
        out.highest = std::max(out.highest, ++c);
    }
    return out;
}

Timeline MakeTimeline(const RecordTable& table) {
    // Places each record by TimelineSeconds, its first time as Unix seconds.
    return MakeTimeline(table.size(), [&](std::size_t i) { return TimelineSeconds(table, i); });
}

}  // namespace tessaly
