#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/record_table.h"

namespace tessaly {

// The records list's columns, in the order they show.
enum class RecordColumn : std::size_t {
    Type,
    Status,
    FirstTime,   // named by the file's kind: "Last accessed", "Last visited", ...
    SecondTime,  // "Last modified", "Visited (local)", ...; hidden when the kind has none
    Url,
    User,
    Hits,
    CacheFile,
    Size,
    Expires,
    LastChecked,
    Offset,
    Damage,
    File,  // the file a record was read from; shown when the records are of more than one
    Count
};
inline constexpr std::size_t kRecordColumns = static_cast<std::size_t>(RecordColumn::Count);

// A column's header for a file whose records are mostly of `kind`; empty for
// a time column that kind does not have.
std::string_view RecordColumnName(RecordColumn column, RecordKind kind);

// How a time shows in the list: "2015-08-25 11:05:18", in UTC or in this
// computer's zone (`localZone`). A time stored in the writer's local time
// shows as stored in either case (its zone is unknown). Empty when unset.
std::string ShownTime(const StoredTime& time, bool localZone);

// The zone times are shown in: "UTC", or this computer's zone by its offset
// from UTC, "UTC+01:00", "UTC-05:30" (seconds ahead of UTC).
std::string ZoneName(std::optional<std::int64_t> secondsAheadOfUtc);
// This computer's offset from UTC at `t` (seconds ahead); 0 when the system
// cannot say.
std::int64_t LocalZoneOffset(std::int64_t t);
// A column's header naming the zone its times are shown in: a time column
// converted to the zone shown gets its name ("Last visited (UTC)", "Last
// visited (UTC+01:00)"); a time stored in the recording machine's local
// time is never converted and says so ("Visited (recording machine's local
// time)"); other columns keep RecordColumnName.
std::string ColumnHeader(RecordColumn column, RecordKind kind,
                         std::optional<std::int64_t> zoneShown);

// How an offset in the file shows: "0x00004000".
std::string OffsetText(std::uint64_t offset);

// A host record: the entry the daily history keeps for each site visited,
// stored as the URL ":Host: NAME" with the user "-". The list shows it as
// such: "host" in the Type column, NAME in the URL column and no user.
std::optional<std::string_view> HostOf(std::string_view url);
// The Type, URL and User columns' texts of a record, host records as above.
std::string_view ShownType(RecordType type, std::string_view url);
std::string_view ShownUrl(std::string_view url);
std::string_view ShownUser(std::string_view user, std::string_view url);

// The text of a cell.
std::string RecordCellText(const RecordTable& table, std::size_t record, RecordColumn column,
                           bool localZone);

// What the list shows of the records: the filter box's text (a substring,
// ASCII case ignored, of the location, the URL, the user or the cache file),
// one status, one type, and a time range of the timeline (UTC seconds, end
// excluded) over the records' first time.
struct RecordFilter {
    std::string text;
    bool textUnmatchable = false;  // the typed text has no Windows-1252 bytes: nothing matches
    std::optional<RecordStatus> status;
    std::optional<RecordType> type;
    std::optional<std::pair<std::int64_t, std::int64_t>> range;
    bool operator==(const RecordFilter&) const = default;
};

// The seconds since 1970 (UTC) the timeline and its range use for a record;
// nullopt when its first time is unset or local.
std::optional<std::int64_t> TimelineSeconds(const RecordTable& table, std::size_t record);

// The records in the order the list shows them: sorted by one column (file
// order until sorted; ties keep file order) and filtered.
class RecordList {
  public:
    void setTable(std::shared_ptr<const RecordTable> table);
    const RecordTable& table() const { return *table_; }
    // The table shared, for work that outlives a change of table.
    std::shared_ptr<const RecordTable> sharedTable() const { return table_; }
    bool hasTable() const { return table_ != nullptr; }

    // Sorts every record by `column`; the filter stays.
    void sort(RecordColumn column, bool ascending);
    void setFilter(const RecordFilter& filter);
    const RecordFilter& filter() const { return filter_; }

    std::size_t shown() const { return visible_.size(); }
    std::size_t total() const { return table_ ? table_->size() : 0; }
    // The record a shown row stands for, and back (nullopt when not shown).
    std::size_t recordAt(std::size_t row) const { return visible_[row]; }
    std::optional<std::size_t> rowOf(std::size_t record) const;

  private:
    bool matches(std::size_t record, const RecordFilter& filter) const;

    std::shared_ptr<const RecordTable> table_;
    std::vector<std::uint32_t> sorted_;
    std::vector<std::uint32_t> visible_;
    RecordFilter filter_;
};

// Records per hour (whole days of them) when the records' times span at most
// two weeks, else per day; a stray far-off time makes a bar count several
// days rather than make millions of bars.
struct Timeline {
    std::int64_t start = 0;    // UTC seconds of the first bar
    std::int64_t step = 3600;  // seconds per bar
    std::vector<std::uint32_t> counts;
    std::uint32_t highest = 0;
};
Timeline MakeTimeline(const RecordTable& table);
// The same over `count` records of any source, `secondsAt(i)` giving the
// i-th record's TimelineSeconds.
Timeline MakeTimeline(std::size_t count,
                      const std::function<std::optional<std::int64_t>(std::size_t)>& secondsAt);

}  // namespace tessaly
