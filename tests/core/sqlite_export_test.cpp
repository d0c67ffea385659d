// The case database: what SQLite finds in the file the writer hands over.
#include "core/export/sqlite_export.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/evidence/source_table.h"

namespace tessaly {
namespace {

// The database whose bytes `file` holds, opened in memory.
class Database {
  public:
    explicit Database(const std::string& file) {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(file.size()));
        std::memcpy(bytes, file.data(), file.size());
        EXPECT_EQ(sqlite3_deserialize(db_, "main", bytes, static_cast<sqlite3_int64>(file.size()),
                                      static_cast<sqlite3_int64>(file.size()),
                                      SQLITE_DESERIALIZE_FREEONCLOSE),
                  SQLITE_OK);
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Each row of `sql`'s answer, its values separated by '|' (NULL for null).
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i != 0) row += '|';
                const auto* text = sqlite3_column_text(statement, i);
                row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

  private:
    sqlite3* db_ = nullptr;
};

Record RecordOf(std::string_view file, std::uint64_t offset, RecordKind kind) {
    Record r;
    r.file = file;
    r.offset = offset;
    r.blocks = 2;
    r.location = "Visited: jo@http://h/\x80";
    r.user = "jo";
    r.url = "http://h/\x80";
    r.kind = kind;
    r.primaryTime = {TimeForm::FileTime, 130850012185120004, false};
    return r;
}

// Writes `records` and hands over `sources`; the file made.
std::string CaseFile(const std::vector<Record>& records, const std::vector<SourceRead>& sources) {
    std::ostringstream out;
    const auto writer = MakeSqliteWriter(out, "", {});
    writer->begin();
    for (const Record& r : records) writer->write(r);
    writer->sources(sources);
    writer->end();
    EXPECT_EQ(writer->failure(), "");
    return out.str();
}

TEST(SqliteExport, RecordsAreTypedAndKnowTheirSource) {
    Record daily = RecordOf("/ev/b\xff.dat", 20480, RecordKind::DailyHistory);
    daily.secondaryTime = {TimeForm::FileTime, 130850192185120000, true};
    daily.expiryTime = {TimeForm::FatTime, 0xAC893F2D, false};
    std::vector<SourceRead> sources(2);
    sources[0] = {.name = "/ev/a.dat",
                  .deleted = false,
                  .size = 32768,
                  .provenance = Provenance{32768, {"m5", "s256"}},
                  .records = 1,
                  .outcome = "ok"};
    sources[1] = {.name = "/ev/b\xff.dat",
                  .deleted = true,
                  .size = 4096,
                  .provenance = std::nullopt,
                  .records = 1,
                  .outcome = "cannot read"};
    Database db(CaseFile({RecordOf("/ev/a.dat", 24576, RecordKind::History), daily,
                          RecordOf("/elsewhere", 0, RecordKind::Cache)},
                         sources));
    EXPECT_EQ(db.rows("select * from sources"),
              (std::vector<std::string>{"1|/ev/a.dat|32768|m5|s256|no|1|ok",
                                        "2|/ev/b\\xff.dat|4096|NULL|NULL|yes|1|cannot read"}));
    // Numbers are integers; texts are UTF-8; a local time has its text and
    // no instant; a record of no source read has none.
    EXPECT_EQ(
        db.rows("select source_id, typeof(\"offset\"), \"offset\", url, kind, "
                "primary_time, primary_time_us, secondary_time, secondary_time_us, "
                "expiry_time, expiry_time_us, \"table\" from records order by id"),
        (std::vector<std::string>{
            "1|integer|24576|http://h/\xE2\x82\xAC|history|2015-08-25T18:33:38.5120004Z|"
            "1440527618512000|NULL|NULL|NULL|NULL|NULL",
            "2|integer|20480|http://h/\xE2\x82\xAC|daily history|2015-08-25T18:33:38.5120004Z|"
            "1440527618512000|2015-08-25T23:33:38.5120000|NULL|2011-09-13T21:36:18Z|"
            "1315949778000000|NULL",
            "NULL|integer|0|http://h/\xE2\x82\xAC|cache|2015-08-25T18:33:38.5120004Z|"
            "1440527618512000|NULL|NULL|NULL|NULL|NULL"}));
    // Time and URL questions are answered from indexes.
    EXPECT_EQ(db.rows("select name from sqlite_master where type = 'index' order by name"),
              (std::vector<std::string>{"records_primary_time", "records_source", "records_url",
                                        "sources_path"}));
}

// With one source every record is its: a carve's rows are named by where
// they were found in it.
TEST(SqliteExport, TheOneSourceHoldsEveryRecord) {
    Database db(CaseFile({RecordOf("disk.raw@512", 0, RecordKind::Cache)},
                         {SourceRead{.name = "disk.raw",
                                     .deleted = false,
                                     .size = 1024,
                                     .provenance = std::nullopt,
                                     .records = 1,
                                     .outcome = "ok"}}));
    EXPECT_EQ(db.rows("select source_id, file from records"),
              std::vector<std::string>{"1|disk.raw@512"});
}

// A database that cannot be built says why and hands over nothing; the
// temporary file goes with the writer.
TEST(SqliteExport, AFailedBuildSaysWhyAndWritesNothing) {
    const char* before = ::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("TMPDIR", "/nonexistent-tessaly-folder", 1);
    std::ostringstream out;
    const auto writer = MakeSqliteWriter(out, "", {});
    writer->begin();
    writer->write(RecordOf("a", 0, RecordKind::Cache));
    writer->end();
    if (before != nullptr) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_NE(writer->failure(), "");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace tessaly
