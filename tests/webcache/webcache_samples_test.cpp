// The WebCache reader on the real samples, against the ESE library's Python
// binding (Debian's python3-libesedb) run as a black box through
// tests/oracle/esedb_rows.py: every table that holds rows of ours (a Url, an
// RDomain, or a LeakId with a Filename) gives as many records as the library
// counts rows, in its order, and each record's fields are the library's
// values of the columns they come from. A table the library cannot read is
// named in a note, with its page. The dirty sample is read past the tables
// Debian's esedbexport stops at.
#include "support/webcache_samples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/extract/codepage.h"
#include "core/extract/contents_rows.h"
#include "support/oracle_script.h"
#include "support/record_collector.h"
#include "support/temp_dir.h"
#include "webcache/webcache_mapping.h"
#include "webcache/webcache_reader.h"

namespace tessaly::webcache {
namespace {

using test::CollectedRecord;
using Row = std::map<std::string, std::string>;

struct OracleTable {
    std::string name;
    std::string error;  // the library could not count its rows
    std::vector<Row> rows;
};

// What the oracle script prints for `path`; false (with `why`) when it
// cannot run.
bool RunOracle(const std::string& path, std::vector<OracleTable>& tables, std::string& why) {
    const test::OracleOutput run =
        test::RunOracleScript(TESSALY_ESEDB_ORACLE, {path}, "python3-libesedb (pyesedb)");
    EXPECT_FALSE(run.failed) << run.why;
    why = run.why;
    for (const auto& cells : run.lines) {
        if (cells.size() >= 3 && cells[0] == "table") {
            tables.push_back({cells[1], cells[2] == "error" ? cells.at(3) : "", {}});
        } else if (!cells.empty() && cells[0] == "row" && !tables.empty()) {
            Row row;
            for (std::size_t i = 1; i < cells.size(); ++i) {
                const auto eq = cells[i].find('=');
                row[cells[i].substr(0, eq)] = cells[i].substr(eq + 1);
            }
            tables.back().rows.push_back(std::move(row));
        } else if (!cells.empty() && cells[0] == "error") {
            ADD_FAILURE() << "the library cannot open " << path << ": " << cells.back();
        }
    }
    return run.ran;
}

std::string Unhex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

// The first of `names` that the row has, "" when none.
std::string ValueOf(const Row& row, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const auto v = row.find(name); v != row.end()) return v->second;
    }
    return "";
}

bool HoldsRecords(const Row& row) {
    return row.contains("Url") || row.contains("RDomain") ||
           (row.contains("LeakId") && row.contains("Filename"));
}

struct Compared {
    std::size_t tables = 0, records = 0, values = 0;
};

// A text column: absent ("-"), unreadable ("!": the record has none and its
// damage names it) or the text.
void CheckText(const std::string& oracle, const std::optional<std::string>& ours,
               const CollectedRecord& r, const char* column, Compared& compared) {
    SCOPED_TRACE(column);
    if (oracle.empty()) return;
    if (oracle == "!") {
        EXPECT_EQ(ours, std::nullopt);
        EXPECT_NE(r.damage.find(std::string("its ") + column), std::string::npos) << r.damage;
    } else if (oracle == "-") {
        EXPECT_EQ(ours, std::nullopt);
    } else {
        EXPECT_EQ(ours, Unhex(oracle));
    }
    ++compared.values;
}

// A number column, its bits as stored.
void CheckNumber(const std::string& oracle, std::optional<std::uint64_t> ours, const char* column,
                 Compared& compared) {
    SCOPED_TRACE(column);
    if (oracle.empty()) return;
    if (oracle == "-") {
        EXPECT_EQ(ours, std::nullopt);
    } else {
        EXPECT_EQ(ours, std::stoull(oracle));
    }
    ++compared.values;
}

void CheckTime(const std::string& oracle, const StoredTime& ours, const char* column,
               Compared& compared) {
    CheckNumber(
        oracle,
        ours.form == TimeForm::FileTime ? std::optional<std::uint64_t>(ours.raw) : std::nullopt,
        column, compared);
    if (!oracle.empty() && oracle != "-") {
        EXPECT_EQ(ours.form, TimeForm::FileTime) << column;
    }
}

void CheckRow(const Row& row, const CollectedRecord& r,
              const std::map<std::string, Row>& containers, Compared& compared) {
    CheckNumber(ValueOf(row, {"EntryId", "LeakId", "AppCacheId"}), r.entryId, "EntryId", compared);
    if (row.contains("Url")) {
        CheckText(row.at("Url"), r.location, r, "Url", compared);
    } else if (row.contains("RDomain")) {
        std::string location = DomainOfReversed(Unhex(row.at("RDomain")));
        const std::string path = ValueOf(row, {"Path"});
        if (!path.empty() && path != "-") location += Unhex(path);
        EXPECT_EQ(r.location, location);
        ++compared.values;
    }
    CheckTime(ValueOf(row, {"AccessedTime", "AccessTime", "LastTimeUsed"}), r.primaryTime,
              "accessed", compared);
    CheckTime(ValueOf(row, {"ModifiedTime", "LastModified"}), r.secondaryTime, "modified",
              compared);
    CheckTime(ValueOf(row, {"ExpiryTime", "Expires"}), r.expiryTime, "expiry", compared);
    CheckTime(ValueOf(row, {"SyncTime"}), r.lastCheckedTime, "SyncTime", compared);
    CheckTime(ValueOf(row, {"CreationTime"}), r.creationTime, "CreationTime", compared);
    CheckTime(ValueOf(row, {"PostCheckTime"}), r.postCheckTime, "PostCheckTime", compared);
    CheckNumber(ValueOf(row, {"AccessCount"}), r.hits, "AccessCount", compared);
    CheckNumber(ValueOf(row, {"FileSize", "Size"}), r.cachedSize, "FileSize", compared);
    CheckText(ValueOf(row, {"Filename"}), r.cacheFile, r, "Filename", compared);
    CheckText(ValueOf(row, {"RedirectUrl"}), r.redirectTo, r, "RedirectUrl", compared);
    if (const std::string headers = ValueOf(row, {"ResponseHeaders"});
        !headers.empty() && headers != "!") {
        const std::string text = headers == "-" ? "" : HeadersText(Unhex(headers));
        EXPECT_EQ(r.headers, text.empty() ? std::nullopt : std::optional<std::string>(text));
        ++compared.values;
    }
    if (row.contains("RDomain") && row.contains("Name") && row.contains("Value")) {
        for (const auto& [column, ours] :
             {std::pair{"Name", &r.cookieName}, std::pair{"Value", &r.cookieValue}}) {
            const std::string v = row.at(column);
            EXPECT_EQ(*ours, v == "-" ? std::nullopt
                                      : std::optional<std::string>(Cp1252ToUtf8(UpToNul(Unhex(v)))))
                << column;
            ++compared.values;
        }
    }
    if (const std::string id = ValueOf(row, {"ContainerId"}); !id.empty() && id != "-") {
        const auto container = containers.find(id);
        ASSERT_NE(container, containers.end()) << id;
        EXPECT_EQ(r.container, Unhex(container->second.at("Name")));
        EXPECT_EQ(r.containerFolder, Unhex(container->second.at("Directory")));
        const std::string folders = ValueOf(container->second, {"SecureDirectories"});
        const std::string names = folders == "-" ? "" : Unhex(folders);
        const std::string number = ValueOf(row, {"SecureDirectory"});
        const auto folder = number.empty() || number == "-"
                                ? std::nullopt
                                : SecureFolder(names, std::stoull(number));
        EXPECT_EQ(r.cacheFolder,
                  folder ? std::optional<std::string>(std::string(*folder)) : std::nullopt);
        compared.values += 3;
    }
    EXPECT_EQ(r.type, row.contains("LeakId") ? RecordType::Leak : RecordType::Url);
    EXPECT_EQ(r.status, RecordStatus::Live);
    EXPECT_EQ(r.encoding, TextEncoding::Utf8);
}

struct OurRead {
    RecordsOutcome outcome;
    std::vector<CollectedRecord> records;
};

OurRead ReadOurs(const std::string& path) {
    OurRead read;
    auto source = OpenFileSource(path);
    if (!source) {
        ADD_FAILURE() << path << ": " << source.error().description;
        return read;
    }
    test::CollectingSink sink;
    read.outcome = ReadWebCache(**source, sink, {path, false});
    read.records = std::move(sink.records);
    return read;
}

// Compares our read of `path` with the library's; the tables the library
// cannot count rows of come back.
std::vector<std::string> Compare(const std::string& path, const OurRead& ours, Compared& compared) {
    std::vector<OracleTable> tables;
    std::string why;
    if (!RunOracle(path, tables, why)) {
        ADD_FAILURE() << why;
        return {};
    }
    std::map<std::string, Row> containers;
    for (const OracleTable& t : tables) {
        for (const Row& row : t.rows) {
            if (!HoldsRecords(row) && row.contains("ContainerId") && row.contains("Name")) {
                containers[row.at("ContainerId")] = row;
            }
        }
    }
    std::map<std::string, std::vector<const CollectedRecord*>> byTable;
    for (const CollectedRecord& r : ours.records) byTable[r.table.value_or("")].push_back(&r);

    std::vector<std::string> unreadable;
    for (const OracleTable& t : tables) {
        SCOPED_TRACE(t.name);
        const auto& mine = byTable[t.name];
        if (!t.error.empty()) {
            unreadable.push_back(t.name);
            EXPECT_TRUE(mine.empty());
            continue;
        }
        const bool holds = !t.rows.empty() && HoldsRecords(t.rows.front());
        EXPECT_EQ(mine.size(), holds ? t.rows.size() : 0u);
        if (mine.size() != (holds ? t.rows.size() : 0u)) continue;
        ++compared.tables;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            CheckRow(t.rows[i], *mine[i], containers, compared);
            ++compared.records;
        }
    }
    return unreadable;
}

TEST(WebCacheSamples, EveryRowAsTheLibraryReadsIt) {
    const std::string clean = test::WebCacheSample("clean");
    if (clean.empty()) GTEST_SKIP() << "the WebCache samples are missing";
    const OurRead read = ReadOurs(clean);
    ASSERT_TRUE(read.outcome.ok()) << read.outcome.failureText();
    EXPECT_FALSE(read.outcome.partial);
    EXPECT_TRUE(read.outcome.warnings.empty());
    EXPECT_EQ(read.outcome.records, read.records.size());
    Compared compared;
    EXPECT_TRUE(Compare(clean, read, compared).empty());
    EXPECT_EQ(compared.records, 684u);
    std::printf("[ compared  ] %zu tables, %zu records, %zu values\n", compared.tables,
                compared.records, compared.values);

    // Each container names its records' kind; the history of a day has its
    // second time in the writer's local time, as an index file's has.
    std::map<std::string, std::map<RecordKind, int>> kinds;
    for (const CollectedRecord& r : read.records) {
        ++kinds[r.container.value_or(r.table->substr(0, r.table->find('_')))][r.kind];
        EXPECT_EQ(r.secondaryTime.local,
                  r.kind == RecordKind::DailyHistory || r.kind == RecordKind::WeeklyHistory);
    }
    using K = std::map<RecordKind, int>;
    EXPECT_EQ(kinds["History"], (K{{RecordKind::History, 41}}));
    EXPECT_EQ(kinds["MSHist012023022420230225"], (K{{RecordKind::DailyHistory, 18}}));
    EXPECT_EQ(kinds["CookieEntryEx"], (K{{RecordKind::Cookie, 35}}));
    EXPECT_EQ(kinds["LeakFiles"], (K{{RecordKind::Cache, 53}}));
    EXPECT_EQ(kinds["iedownload"], (K{{RecordKind::Other, 1}}));
}

// A copy of the database at `path` in which each page of `pages` holds no
// entries: its entry count (offset 34) 1 and that entry (its last 4 bytes)
// empty. What the library reads of it is what it reads of the rest of the
// page's table.
std::string WithoutPages(const std::string& path, std::initializer_list<std::uint64_t> pages,
                         const std::string& copy) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    constexpr std::size_t kPage = 32768;
    for (const std::uint64_t page : pages) {
        const std::size_t start = (page + 1) * kPage;
        bytes.replace(start + 34, 2, "\x01\x00", 2);
        bytes.replace(start + kPage - 4, 4, 4, '\0');
    }
    std::ofstream(copy, std::ios::binary) << bytes;
    return copy;
}

TEST(WebCacheSamples, DirtyDatabaseIsReadPastItsDamage) {
    const std::string dirty = test::WebCacheSample("dirty");
    if (dirty.empty()) GTEST_SKIP() << "the WebCache samples are missing";
    const OurRead read = ReadOurs(dirty);
    ASSERT_TRUE(read.outcome.ok()) << read.outcome.failureText();
    EXPECT_TRUE(read.outcome.partial);
    EXPECT_EQ(
        read.outcome.warnings,
        (std::vector<std::string>{
            "database state: dirty shutdown (read as it lies, without replaying its logs)",
            "table BlobEntry_1: page 170: its entries point outside the page (written only in "
            "part); what it holds is left out, the rest of the table read",
            "table Container_11: page 202: its entries point outside the page (written only in "
            "part); what it holds is left out, the rest of the table read",
            "table Container_4: page 426: its entries point outside the page (written only in "
            "part); what it holds is left out, the rest of the table read",
            "pages 487, 499: their entries point outside their pages (written only in part); no "
            "table owns them",
            "pages 74, 266, 298, 362, 394, 483, 484, 485, 486, 488, 489, 490, 491, 492, 493, 494, "
            "495, 496, 497, 498 and 11 more: hold data but no page header"}));

    // The library alone reads nothing of Container_4 and Container_11 (nor
    // does Debian's esedbexport, which stops at Container_4); their other
    // pages hold 3297 and 4112 rows, every one as the library reads it from
    // a copy without the pages written in part.
    Compared compared;
    test::TempDir folder;
    const std::string copy = WithoutPages(dirty, {170, 202, 426}, folder.file("WebCacheV01.dat"));
    EXPECT_TRUE(Compare(copy, read, compared).empty());
    std::map<std::string, std::size_t> rows;
    for (const CollectedRecord& r : read.records) ++rows[*r.table];
    EXPECT_EQ(rows["Container_4"], 3297u);
    EXPECT_EQ(rows["Container_11"], 4112u);
    for (const char* after : {"Container_5", "Container_16", "Container_20", "LeakFiles",
                              "CookieEntryEx_4", "DependencyEntryEx_6"}) {
        EXPECT_TRUE(rows.contains(after)) << after;
    }
    EXPECT_EQ(read.records.size(), 7586u);
}

}  // namespace
}  // namespace tessaly::webcache
