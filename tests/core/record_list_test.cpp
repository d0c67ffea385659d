// The records as the window keeps them (RecordTable) and shows them
// (RecordList): every field back as read, sorting, the filter and the
// timeline.
#include "core/records/record_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/records/record_properties.h"
#include "support/record_collector.h"

namespace tessaly {
namespace {

constexpr std::uint64_t kTicks = 10'000'000;
constexpr std::uint64_t kUnixEpoch = 116'444'736'000'000'000;  // 1970 as a FILETIME

StoredTime Utc(std::int64_t unixSeconds) {
    return {TimeForm::FileTime, kUnixEpoch + static_cast<std::uint64_t>(unixSeconds) * kTicks,
            false};
}

struct Sample {
    Sample(std::string location_, RecordStatus status_ = RecordStatus::Live,
           RecordType type_ = RecordType::Url, std::int64_t time_ = 0, std::string cacheFile_ = {},
           std::string headerUser_ = {})
        : location(std::move(location_)),
          status(status_),
          type(type_),
          time(time_),
          cacheFile(std::move(cacheFile_)),
          headerUser(std::move(headerUser_)) {}
    std::string location;
    RecordStatus status;
    RecordType type;
    std::int64_t time;  // unix seconds; 0: none
    std::string cacheFile;
    std::string headerUser;  // a user that is not part of the location
};

// A table whose records own their texts in `keep`.
std::shared_ptr<RecordTable> Table(const std::vector<Sample>& samples) {
    auto table = std::make_shared<RecordTable>("/ev/index.dat");
    std::uint64_t offset = 0x5000;
    for (const Sample& s : samples) {
        Record r;
        r.file = "/ev/index.dat";
        r.offset = offset;
        offset += 0x100;
        r.blocks = 2;
        r.status = s.status;
        r.type = s.type;
        r.location = s.location;
        const LocationParts parts = SplitLocation(*r.location, {});
        r.user = s.headerUser.empty() ? parts.user : std::string_view(s.headerUser);
        r.url = parts.url;
        r.kind = parts.kind;
        if (s.time != 0) r.primaryTime = Utc(s.time);
        if (!s.cacheFile.empty()) r.cacheFile = s.cacheFile;
        table->append(r);
    }
    return table;
}

std::vector<std::string> Shown(const RecordList& list) {
    std::vector<std::string> out;
    for (std::size_t row = 0; row < list.shown(); ++row)
        out.emplace_back(list.table().location(list.recordAt(row)));
    return out;
}

TEST(RecordTable, GivesBackEveryFieldAsRead) {
    // Every kind of text: inside the location, outside it, absent, empty,
    // and a record with all of them absent.
    static const std::string location = "Visited: jo@http://h/a\x80";
    Record full;
    full.file = "/ev/index.dat";
    full.offset = 0x4000;
    full.type = RecordType::Redirect;
    full.status = RecordStatus::Recovered;
    full.allocated = Allocation::Partly;
    full.blocks = 3;
    full.location = location;
    full.user = std::string_view(location).substr(9, 2);
    full.url = std::string_view(location).substr(12);
    full.kind = RecordKind::History;
    full.primaryTime = Utc(1'400'000'000);
    full.secondaryTime = {TimeForm::FileTime, 5, true};
    full.expiryTime = {TimeForm::FatTime, 0xAC893F2D, false};
    full.lastCheckedTime = {TimeForm::FatTime, 0, false};
    full.hits = 0;
    full.cacheFolder = "ABCD1234";
    full.cacheFile = "";
    full.cachedSize = 1ull << 40;
    full.headers = "HTTP/1.1 200 OK\r\n~U:other\r\n\r\n";
    full.redirectTo = "http://there/";
    full.damage = "cut short";
    Record outside = full;
    outside.user = "someone";  // a user from the headers
    outside.url = "http://elsewhere/";
    Record bare;
    bare.file = "/ev/index.dat";
    bare.type = RecordType::None;
    bare.status = RecordStatus::Fragment;
    // Database rows, between the index file's records: one with every field
    // a row has, one with a table alone.
    Record row = full;
    row.offset = 0;
    row.encoding = TextEncoding::Utf8;
    row.table = "Container_1";
    row.container = "Content";
    row.containerFolder = "C:\\Users\\J\xC3\xB6rg\\INetCache\\";
    row.entryId = 1ull << 40;
    row.creationTime = Utc(1'300'000'000);
    row.postCheckTime = {TimeForm::FileTime, 7, false};
    row.cookieName = "";
    row.cookieValue = "v\x01";
    Record bareRow;
    bareRow.file = "/ev/index.dat";
    bareRow.table = "LeakFiles";
    // Carved from an image: a record in free blocks with its place, one in a
    // live file's blocks, and one of an index file found whole there, named
    // by where it lies and deleted.
    Record carved = bare;
    carved.status = RecordStatus::Carved;
    carved.type = RecordType::Url;
    carved.location = location;
    carved.partition = 2;
    carved.fsBlock = 1ull << 33;
    carved.fsAllocated = false;
    Record inPageFile = carved;
    inPageFile.fsAllocated = true;
    inPageFile.inFile = "pagefile.sys";
    Record wholeFile = full;
    wholeFile.file = "/ev/index.dat@8192";
    wholeFile.sourceDeleted = true;
    wholeFile.partition = 0;
    wholeFile.fsAllocated = false;

    RecordTable table("/ev/index.dat");
    test::CollectingSink expected, got;
    for (const Record* r :
         {&full, &row, &outside, &bareRow, &bare, &carved, &inPageFile, &wholeFile}) {
        table.append(*r);
        expected.take(*r);
    }
    ASSERT_EQ(table.size(), 8u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table.isRow(i), i == 1 || i == 3) << i;
        EXPECT_EQ(table.isCarved(i), i >= 5) << i;
    }
    for (std::size_t i = 0; i < table.size(); ++i) got.take(table.at(i));
    EXPECT_EQ(got.records, expected.records);
    EXPECT_EQ(table.encoding(1), TextEncoding::Utf8);
    EXPECT_EQ(table.encoding(2), TextEncoding::Cp1252);
    EXPECT_EQ(RecordCellText(table, 0, RecordColumn::Offset, false), "0x00004000");
    EXPECT_EQ(RecordCellText(table, 1, RecordColumn::Offset, false), "");
}

TEST(RecordTable, RecordsOfManyFilesKeepTheirOwnFile) {
    // Files in the order read, with how many records each gave: a file that
    // gave none between two others, and one at the end, leave no trace.
    struct Read {
        std::string file;
        bool deleted;
        int records;
    };
    const std::vector<Read> reads{{"/ev/b/index.dat", false, 2},
                                  {"/ev/empty/index.dat", false, 0},
                                  {"img.E01#p2@77/Users/x/index.dat", true, 1},
                                  {"/ev/a/index.dat", false, 3},
                                  {"/ev/last/index.dat", false, 0}};
    auto table = std::make_shared<RecordTable>();
    std::vector<std::pair<std::string, bool>> expected;  // file and deleted, per record
    for (const Read& read : reads) {
        table->beginSource(read.file, read.deleted);
        for (int i = 0; i < read.records; ++i) {
            Record r;
            r.file = "ignored: the table names the file";
            const std::string location = "http://h/" + std::to_string(expected.size());
            r.location = location;
            r.url = location;
            table->append(r);
            expected.emplace_back(read.file, read.deleted);
        }
    }
    ASSERT_EQ(table->size(), expected.size());
    for (std::size_t i = 0; i < table->size(); ++i) {
        SCOPED_TRACE(i);
        const Record r = table->at(i);
        EXPECT_EQ(r.file, expected[i].first);
        EXPECT_EQ(r.sourceDeleted, expected[i].second);
        EXPECT_EQ(table->fileOf(i), expected[i].first);
        EXPECT_EQ(RecordCellText(*table, i, RecordColumn::File, false), expected[i].first);
    }
    // Only the files that gave records, the last one read kept as begun.
    std::vector<std::string> files;
    for (const auto& source : table->sources()) files.push_back(source.file);
    EXPECT_EQ(files, (std::vector<std::string>{"/ev/b/index.dat", "img.E01#p2@77/Users/x/index.dat",
                                               "/ev/a/index.dat", "/ev/last/index.dat"}));
    EXPECT_EQ(table->file(), "/ev/b/index.dat");

    // Sorted by file: by the files' names, each file's records in their order.
    RecordList list;
    list.setTable(table);
    list.sort(RecordColumn::File, true);
    std::vector<std::size_t> order;
    for (std::size_t row = 0; row < list.shown(); ++row) order.push_back(list.recordAt(row));
    EXPECT_EQ(order, (std::vector<std::size_t>{3, 4, 5, 0, 1, 2}));
    list.sort(RecordColumn::File, false);
    order.clear();
    for (std::size_t row = 0; row < list.shown(); ++row) order.push_back(list.recordAt(row));
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 0, 1, 3, 4, 5}));

    // A table of one file and one of none.
    RecordTable one("/ev/index.dat", true);
    Record r;
    one.append(r);
    EXPECT_EQ(one.at(0).file, "/ev/index.dat");
    EXPECT_TRUE(one.at(0).sourceDeleted);
    RecordTable none;
    none.append(r);
    EXPECT_EQ(none.at(0).file, "");
    EXPECT_EQ(none.fileOf(0), "");
}

TEST(RecordTable, NamesTheTimeColumnsByTheKindMostRecordsHave) {
    const auto history = Table({{"Visited: a@http://x/"},
                                {"Visited: a@http://y/"},
                                {"http://cached/"},
                                {"userdata:x"},
                                {"userdata:y"}});
    EXPECT_EQ(history->mainKind(), RecordKind::History);
    EXPECT_EQ(RecordColumnName(RecordColumn::FirstTime, RecordKind::History), "Last visited");
    EXPECT_EQ(RecordColumnName(RecordColumn::SecondTime, RecordKind::History), "");
    EXPECT_EQ(RecordColumnName(RecordColumn::FirstTime, RecordKind::Cache), "Last accessed");
    EXPECT_EQ(RecordColumnName(RecordColumn::SecondTime, RecordKind::Cache), "Last modified");
    EXPECT_EQ(RecordColumnName(RecordColumn::FirstTime, RecordKind::DailyHistory), "Visited (UTC)");
    EXPECT_EQ(RecordColumnName(RecordColumn::SecondTime, RecordKind::DailyHistory),
              "Visited (local)");
    EXPECT_EQ(Table({})->mainKind(), RecordKind::Cache);
}

TEST(RecordList, SortsStablyBothWaysAndKeepsTheFilter) {
    RecordList list;
    list.setTable(Table({{"http://b/", RecordStatus::Live, RecordType::Url, 300},
                         {"http://a/", RecordStatus::Live, RecordType::Url, 100},
                         {"http://c/", RecordStatus::Live, RecordType::Url, 300},
                         {"http://d/", RecordStatus::Live, RecordType::Url, 0},
                         {"http://e/", RecordStatus::Live, RecordType::Url, 200}}));
    list.sort(RecordColumn::FirstTime, true);
    // No time first; equal times in file order, both ways.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"http://d/", "http://a/", "http://e/",
                                                     "http://b/", "http://c/"}));
    list.sort(RecordColumn::FirstTime, false);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"http://b/", "http://c/", "http://e/",
                                                     "http://a/", "http://d/"}));
    RecordFilter filter;
    filter.range = std::make_pair(std::int64_t{200}, std::int64_t{301});
    list.setFilter(filter);
    list.sort(RecordColumn::Url, true);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"http://b/", "http://c/", "http://e/"}));
    // The rows stand for their records whatever the order.
    for (std::size_t row = 0; row < list.shown(); ++row)
        EXPECT_EQ(list.rowOf(list.recordAt(row)), row);
    EXPECT_EQ(list.rowOf(1), std::nullopt);  // http://a/ is filtered out
}

RecordFilter Filter(std::string text, std::optional<RecordStatus> status = {},
                    std::optional<RecordType> type = {},
                    std::optional<std::pair<std::int64_t, std::int64_t>> range = {}) {
    RecordFilter f;
    f.text = std::move(text);
    f.status = status;
    f.type = type;
    f.range = range;
    return f;
}

RecordFilter Unmatchable() {
    RecordFilter f;
    f.textUnmatchable = true;
    return f;
}

RecordFilter Range(std::int64_t from, std::int64_t to) {
    return Filter({}, {}, {}, std::make_pair(from, to));
}

struct FilterCase {
    const char* name;
    RecordFilter filter;
    std::vector<std::string> shown;
};

TEST(RecordList, FiltersByTextStatusTypeAndTimeRange) {
    const auto table = Table({
        {"Visited: Alice@http://news.example/", RecordStatus::Live, RecordType::Url, 3600},
        {"http://shop.example/CART", RecordStatus::Recovered, RecordType::Url, 7200, "cart[1].htm"},
        {"http://other/", RecordStatus::Listed, RecordType::Leak, 7300, "", "bob"},
        {"http://fourth/", RecordStatus::Live, RecordType::Redirect, 0},
    });
    const FilterCase cases[] = {
        {"Everything",
         {},
         {"Visited: Alice@http://news.example/", "http://shop.example/CART", "http://other/",
          "http://fourth/"}},
        {"LocationIgnoringCase", Filter("cart"), {"http://shop.example/CART"}},
        {"UserInTheLocation", Filter("ALICE"), {"Visited: Alice@http://news.example/"}},
        {"UserFromTheHeaders", Filter("BOB"), {"http://other/"}},
        {"CacheFile", Filter("[1].htm"), {"http://shop.example/CART"}},
        {"NoMatch", Filter("nowhere"), {}},
        {"Unmatchable", Unmatchable(), {}},
        {"Status", Filter({}, RecordStatus::Listed), {"http://other/"}},
        {"Type", Filter({}, {}, RecordType::Redirect), {"http://fourth/"}},
        {"TextAndStatus", Filter("example", RecordStatus::Recovered), {"http://shop.example/CART"}},
        // End excluded; a record without a time is in no range.
        {"Range",
         Range(3600, 7300),
         {"Visited: Alice@http://news.example/", "http://shop.example/CART"}},
    };
    for (const FilterCase& c : cases) {
        RecordList list;
        list.setTable(table);
        list.setFilter(c.filter);
        EXPECT_EQ(Shown(list), c.shown) << c.name;
    }
}

TEST(RecordList, TypingAndDeletingShowsWhatTheTextAloneWould) {
    // Each keystroke narrows from the rows shown; a deleted character, a
    // changed choice or a new table starts from every record again.
    RecordList list;
    list.setTable(Table({{"http://ab/"}, {"http://abc/"}, {"http://b/"}}));
    for (const char* text : {"a", "ab", "abc", "ab", "", "b", "bc"}) {
        list.setFilter(Filter(text));
        RecordList fresh;
        fresh.setTable(Table({{"http://ab/"}, {"http://abc/"}, {"http://b/"}}));
        fresh.setFilter(Filter(text));
        EXPECT_EQ(Shown(list), Shown(fresh)) << text;
    }
    list.setFilter(Filter("ab", RecordStatus::Recovered));
    EXPECT_EQ(list.shown(), 0u);
    list.setFilter(Filter("abc"));
    EXPECT_EQ(Shown(list), std::vector<std::string>{"http://abc/"});
}

TEST(Timeline, CountsPerHourOverShortSpansAndPerDayOverLongOnes) {
    // 10:30 and 10:59 share a bar; 13:00 is three bars on; the bars cover the day.
    const std::int64_t day = 19000 * 86400;
    const auto hours = Table({{"http://a/", RecordStatus::Live, RecordType::Url, day + 37800},
                              {"http://b/", RecordStatus::Live, RecordType::Url, day + 39540},
                              {"http://c/", RecordStatus::Live, RecordType::Url, day + 46800},
                              {"http://none/"}});
    const Timeline t = MakeTimeline(*hours);
    EXPECT_EQ(t.step, 3600);
    EXPECT_EQ(t.start, day);
    std::vector<std::uint32_t> expected(24, 0);
    expected[10] = 2;
    expected[13] = 1;
    EXPECT_EQ(t.counts, expected);
    EXPECT_EQ(t.highest, 2u);

    const auto days = Table({{"http://a/", RecordStatus::Live, RecordType::Url, day + 100},
                             {"http://b/", RecordStatus::Live, RecordType::Url, day + 30 * 86400}});
    const Timeline d = MakeTimeline(*days);
    EXPECT_EQ(d.step, 86400);
    EXPECT_EQ(d.start, day);
    EXPECT_EQ(d.counts.size(), 31u);

    // One stray time centuries away makes no millions of bars.
    const auto stray = Table({{"http://a/", RecordStatus::Live, RecordType::Url, day},
                              {"http://b/", RecordStatus::Live, RecordType::Url, -11'000'000'000}});
    EXPECT_LE(MakeTimeline(*stray).counts.size(), 100'000u);
    EXPECT_TRUE(MakeTimeline(*Table({{"http://none/"}})).counts.empty());
}

TEST(ShownTime, UtcOrThisComputersZoneAndLocalTimesAsStored) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1);  // two hours east of UTC
    tzset();
    const StoredTime utc = Utc(1'400'000'000);  // 2014-05-13 16:53:20 UTC
    EXPECT_EQ(ShownTime(utc, false), "2014-05-13 16:53:20");
    EXPECT_EQ(ShownTime(utc, true), "2014-05-13 18:53:20");
    StoredTime local = utc;
    local.local = true;
    EXPECT_EQ(ShownTime(local, true), "2014-05-13 16:53:20");
    EXPECT_EQ(ShownTime({}, true), "");
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// The daily history's host records ("-@:Host: NAME") show as hosts: their
// type, the host in the URL column and no user; other records as stored.
TEST(RecordCellText, HostRecordsShowAsHosts) {
    const auto table = Table({{":2013031020130311: -@:Host: www.bing.com"},
                              {":2013031020130311: alice@http://www.bing.com/"},
                              {":2013031020130311: -@http://dash.example/"},
                              {"http://x.example/:Host: y"}});
    const struct {
        std::size_t record;
        const char *type, *url, *user;
    } cases[] = {
        {0, "host", "www.bing.com", ""},
        {1, "URL", "http://www.bing.com/", "alice"},
        {2, "URL", "http://dash.example/", "-"},  // only a host's "-" means no user
        {3, "URL", "http://x.example/:Host: y", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordCellText(*table, c.record, RecordColumn::Type, false), c.type) << c.record;
        EXPECT_EQ(RecordCellText(*table, c.record, RecordColumn::Url, false), c.url) << c.record;
        EXPECT_EQ(RecordCellText(*table, c.record, RecordColumn::User, false), c.user) << c.record;
    }
}

// A record's properties under the list's names, with its values as the list
// shows them: the kind names the times, the offset is hexadecimal, a host
// record is a host; texts stored in Windows-1252 come out as UTF-8.
TEST(RecordProperties, TheListsNamesAndValues) {
    const auto table = Table({{":2013031020130311: -@:Host: www.bing.com", RecordStatus::Live,
                               RecordType::Url, 1362908331},
                              {"Visited: b\xE9"
                               "a@http://caf\xE9"
                               ".example/"}});
    const auto value = [](const std::vector<PropertyRow>& rows, std::string_view name) {
        for (const PropertyRow& row : rows) {
            if (row.name == name) return row.present ? row.value : std::string("(none)");
        }
        return std::string("(no row)");
    };
    const std::vector<PropertyRow> host = RecordProperties(table->at(0), std::nullopt);
    EXPECT_EQ(value(host, "Offset"), "0x00005000");
    EXPECT_EQ(value(host, "Type"), "host");
    EXPECT_EQ(value(host, "URL"), "www.bing.com");
    EXPECT_EQ(value(host, "User"), "");
    EXPECT_EQ(value(host, "Visited (UTC)"),
              RecordCellText(*table, 0, RecordColumn::FirstTime, false));
    EXPECT_EQ(value(host, "Visited (recording machine's local time)"), "(none)");
    EXPECT_EQ(value(host, "Status"), "live");
    EXPECT_EQ(value(host, "primary_time"), "(no row)");
    const std::vector<PropertyRow> visit = RecordProperties(table->at(1), std::nullopt);
    EXPECT_EQ(value(visit, "Offset"), "0x00005100");
    EXPECT_EQ(value(visit, "User"),
              "b\xC3\xA9"
              "a");
    EXPECT_EQ(value(visit, "URL"), "http://caf\xC3\xA9.example/");
    EXPECT_EQ(value(visit, "Last visited (UTC)"), "(none)");
    // History has one time: no second time row.
    EXPECT_EQ(value(visit, "Last modified"), "(no row)");
    EXPECT_EQ(value(visit, "Table"), "(no row)");  // an index file's record has no row fields

    // A database row: no offset, its UTF-8 texts as they are, its own fields
    // and times; a carved record: where it lies.
    Record row;
    row.file = "/ev/WebCacheV01.dat";
    row.user = "J\xC3\xB6rg";
    row.url = "https://ex.org/";
    row.encoding = TextEncoding::Utf8;
    row.table = "Container_2";
    row.entryId = 22;
    row.creationTime = {TimeForm::FileTime, 130073739099991434, false};
    row.offset = 0;
    const std::vector<PropertyRow> database = RecordProperties(row, 3600);
    EXPECT_EQ(value(database, "Offset"), "(none)");
    EXPECT_EQ(value(database, "User"), "J\xC3\xB6rg");
    EXPECT_EQ(value(database, "Table"), "Container_2");
    EXPECT_EQ(value(database, "Entry id"), "22");
    EXPECT_EQ(value(database, "Created (UTC+01:00)"), ShownTime(row.creationTime, true));
    EXPECT_EQ(value(database, "Cookie name"), "(no row)");
    Record carved;
    carved.status = RecordStatus::Carved;
    carved.partition = 1;
    carved.fsBlock = 2071;
    carved.fsAllocated = false;
    const std::vector<PropertyRow> place = RecordProperties(carved, std::nullopt);
    EXPECT_EQ(value(place, "Partition"), "1");
    EXPECT_EQ(value(place, "File system block"), "2071");
    EXPECT_EQ(value(place, "Block allocated"), "no");
    EXPECT_EQ(value(place, "In file"), "(no row)");
}

// Headers name the zone their times are shown in; the recording machine's
// local time is named as such whatever zone is shown.
TEST(ColumnHeader, NamesTheZoneShown) {
    EXPECT_EQ(ZoneName(std::nullopt), "UTC");
    EXPECT_EQ(ZoneName(0), "UTC+00:00");
    EXPECT_EQ(ZoneName(3600), "UTC+01:00");
    EXPECT_EQ(ZoneName(-(5 * 3600 + 30 * 60)), "UTC-05:30");
    EXPECT_EQ(ZoneName(13 * 3600 + 45 * 60), "UTC+13:45");
    const std::string kStored = "(recording machine's local time)";
    const struct {
        RecordColumn column;
        RecordKind kind;
        std::optional<std::int64_t> zone;
        std::string header;
    } cases[] = {
        {RecordColumn::FirstTime, RecordKind::History, std::nullopt, "Last visited (UTC)"},
        {RecordColumn::FirstTime, RecordKind::History, 3600, "Last visited (UTC+01:00)"},
        {RecordColumn::FirstTime, RecordKind::DailyHistory, std::nullopt, "Visited (UTC)"},
        {RecordColumn::FirstTime, RecordKind::DailyHistory, -7200, "Visited (UTC-02:00)"},
        {RecordColumn::SecondTime, RecordKind::DailyHistory, std::nullopt, "Visited " + kStored},
        {RecordColumn::SecondTime, RecordKind::DailyHistory, 3600, "Visited " + kStored},
        {RecordColumn::SecondTime, RecordKind::WeeklyHistory, 3600, "Last visited " + kStored},
        {RecordColumn::SecondTime, RecordKind::Cache, 3600, "Last modified (UTC+01:00)"},
        {RecordColumn::SecondTime, RecordKind::History, 3600, ""},  // no such time
        {RecordColumn::Expires, RecordKind::Cache, std::nullopt, "Expires (UTC)"},
        {RecordColumn::LastChecked, RecordKind::Cookie, 0, "Last checked (UTC+00:00)"},
        {RecordColumn::Url, RecordKind::Cache, 3600, "URL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnHeader(c.column, c.kind, c.zone), c.header) << c.header;
}

// This computer's offset, the zone named as POSIX names it (TZ "UTC-2" is
// two hours ahead).
TEST(LocalZoneOffset, FollowsThisComputersZone) {
    const char* before = std::getenv("TZ");
    const std::string kept = before ? before : "";
    setenv("TZ", "UTC-2", 1);
    tzset();
    EXPECT_EQ(LocalZoneOffset(1362908331), 7200);
    setenv("TZ", "UTC+5:30", 1);
    tzset();
    EXPECT_EQ(LocalZoneOffset(1362908331), -(5 * 3600 + 30 * 60));
    if (before) {
        setenv("TZ", kept.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace tessaly
