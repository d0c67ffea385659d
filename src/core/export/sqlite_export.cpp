// The case database, written by SQLite.
#include "core/export/sqlite_export.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/evidence/source_table.h"

namespace tessaly {
namespace {

using Kind = RecordField::Kind;

// The record fields held as integers.
bool IsNumberField(std::string_view name) {
    // Only these seven names get INTEGER columns. Every other field, the time fields included, is
    // declared TEXT.
    for (const std::string_view number :
         {"offset", "blocks", "hits", "cached_size", "entry_id", "partition", "fs_block"}) {
        if (name == number) return true;
    }
    return false;
}

// Each field whose name ends in "_time" also gets a NAME_us integer column. That column is added
// in RecordsTableSql, in the insert built by open(), and when binding in write().
bool IsTimeField(std::string_view name) { return name.ends_with("_time"); }

// `name` quoted for SQL ("offset" and "table" are words of SQL's own).
std::string Quoted(std::string_view name) { return std::string("\"").append(name).append("\""); }

// Columns come in this order: id, source_id, each field of kRecordFieldNames, then the NAME_us
// columns in that same order. The insert statement built in open() and the column numbers in
// write() follow this order, so all three must change together.
std::string RecordsTableSql() {
    std::string sql =
        "CREATE TABLE records(id INTEGER PRIMARY KEY, source_id INTEGER REFERENCES sources(id)";
    for (const std::string_view name : kRecordFieldNames) {
        sql.append(", ").append(Quoted(name)).append(IsNumberField(name) ? " INTEGER" : " TEXT");
    }
    for (const std::string_view name : kRecordFieldNames) {
        if (IsTimeField(name))
            sql.append(", ").append(Quoted(std::string(name) + "_us")).append(" INTEGER");
    }
    return sql + ")";
}

constexpr const char* kSourcesTableSql =
    "CREATE TABLE sources(id INTEGER PRIMARY KEY, evidence_path TEXT, size INTEGER, md5 TEXT, "
    "sha256 TEXT, deleted TEXT, records INTEGER, outcome TEXT)";

// Fills a temporary SQLite file inside one transaction and copies the whole file to the stream at
// end(). The destructor unlinks the temporary file in every case.
class SqliteWriter final : public RecordWriter {
  public:
    explicit SqliteWriter(std::ostream& out) : out_(out) {}
    ~SqliteWriter() override { close(); }
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    void begin() override { open(); }

    // Binds the fields to columns 1 onwards, then one extra column for each time field. fields[i]
    // is paired with kRecordFieldNames[i], so RecordFields must return fields in that order. A
    // field whose kind is not Time, or a time UnixMicroseconds cannot place, gets NULL in its _us
    // column.
    void write(const Record& record) override {
        if (!open()) return;
        const auto fields = RecordFields(record);
        int column = 1;
        for (const RecordField& field : fields) bind(insertRecord_, column++, field);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!IsTimeField(kRecordFieldNames[i])) continue;
            const std::optional<std::int64_t> micros =
                fields[i].kind == Kind::Time ? UnixMicroseconds(fields[i].time) : std::nullopt;
            if (micros) {
                sqlite3_bind_int64(insertRecord_, column++, *micros);
            } else {
                sqlite3_bind_null(insertRecord_, column++);
            }
        }
        step(insertRecord_);
    }

    // sources_ counts rows across every call, so end() can tell whether exactly one source was
    // given in total. The statement is prepared and finalized anew on each call, and ids come from
    // INTEGER PRIMARY KEY in insertion order.
    void sources(std::span<const SourceRead> reads) override {
        if (!open()) return;
        sources_ += reads.size();
        sqlite3_stmt* insert = prepare(
            "INSERT INTO sources(evidence_path, size, md5, sha256, deleted, records, outcome) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)");
        for (const SourceRead& read : reads) {
            int column = 1;
            for (const RecordField& field : SourceReadFields(read)) bind(insert, column++, field);
            step(insert);
        }
        sqlite3_finalize(insert);
    }

    void end() override {
        if (!open()) return;
        // min(id) picks the first source when several share a path; a record whose file matches no
        // source gets NULL.
        run("UPDATE records SET source_id = (SELECT min(id) FROM sources WHERE "
            "sources.evidence_path = records.file)");
        // With exactly one source, each unmatched record is tied to id 1, the id that the only row
        // of the new table receives.
        if (sources_ == 1) run("UPDATE records SET source_id = 1 WHERE source_id IS NULL");
        // The indexes are built once, after every row is in, so no insert has to maintain them.
        run("CREATE INDEX records_primary_time ON records(primary_time_us)");
        run("CREATE INDEX records_url ON records(url)");
        run("CREATE INDEX records_source ON records(source_id)");
        run("COMMIT");
        sqlite3_finalize(insertRecord_);
        insertRecord_ = nullptr;
        // Closing can itself fail. That failure is then recorded and stops the copy below.
        if (failure_.empty() && sqlite3_close(db_) != SQLITE_OK) fail();
        db_ = nullptr;
        if (!failure_.empty()) return;
        // The finished file is reopened by its path and streamed whole into out_; the temporary
        // file is unlinked later by close().
        std::ifstream built(path_, std::ios::binary);
        if (!built) {
            failure_ = "cannot read the SQLite database built in " + path_;
            return;
        }
        out_ << built.rdbuf();
        out_.flush();
    }

    std::string failure() const override { return failure_; }

  private:
    // Makes the database and its tables on first use; false once anything
    // has failed.
    bool open() {
        // opened_ is set before any step, so a failed open is never retried. Every later call just
        // reports whether a failure has been recorded.
        if (opened_) return failure_.empty();
        opened_ = true;
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        if (ec) {
            failure_ = std::string("cannot find the temporary folder: ").append(ec.message());
            return false;
        }
        // mkstemp replaces the six X's in place, which needs a writable buffer, and creates the
        // file. Its descriptor is closed because SQLite opens the file by path, and READWRITE
        // without CREATE works because the empty file already exists.
        std::string temporary = folder / "tessaly-case-XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            failure_ = std::string("cannot make a temporary file in ")
                           .append(folder.string())
                           .append(": ")
                           .append(std::strerror(errno));
            return false;
        }
        ::close(fd);
        path_ = temporary;
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            fail();
            return false;
        }
        // A file of our own until it is complete: no journal, no syncs.
        run("PRAGMA journal_mode = OFF");
        run("PRAGMA synchronous = OFF");
        run("PRAGMA locking_mode = EXCLUSIVE");
        run("PRAGMA user_version = 1");
        // Every table, index and insert up to the COMMIT in end() belongs to this one transaction.
        run("BEGIN");
        run(kSourcesTableSql);
        run(RecordsTableSql().c_str());
        run("CREATE INDEX sources_path ON sources(evidence_path)");
        // values starts empty, so the first column gets no separator. For example, fields a and
        // b_time give INSERT INTO records("a", "b_time", "b_time_us") VALUES(?, ?, ?).
        std::string insert = "INSERT INTO records(";
        std::string values;
        for (const std::string_view name : kRecordFieldNames) {
            insert.append(values.empty() ? "" : ", ").append(Quoted(name));
            values += values.empty() ? "?" : ", ?";
        }
        for (const std::string_view name : kRecordFieldNames) {
            if (!IsTimeField(name)) continue;
            insert.append(", ").append(Quoted(std::string(name) + "_us"));
            values += ", ?";
        }
        insertRecord_ = prepare((insert + ") VALUES(" + values + ")").c_str());
        return failure_.empty();
    }

    // Called by the destructor. sqlite3_finalize accepts a null statement, and the file is
    // unlinked even after a successful end(), by which point it has already been copied out.
    void close() {
        sqlite3_finalize(insertRecord_);
        if (db_ != nullptr) sqlite3_close(db_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // Only the first failure is kept. A null handle means sqlite3_open_v2 could not allocate one.
    void fail() {
        if (failure_.empty()) {
            failure_ = std::string("cannot build the SQLite database: ") +
                       (db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
        }
    }

    // Once a failure is recorded, run, prepare and step all do nothing, so the calls after it fall
    // through without touching the database.
    void run(const char* sql) {
        if (failure_.empty() && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail();
        }
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (failure_.empty() &&
            sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            fail();
        }
        return statement;
    }

    // A null statement, left by a failed prepare, is skipped. Numbers above the int64 maximum,
    // such as 9223372036854775808, are bound as text. SQLITE_TRANSIENT makes SQLite copy text_, so
    // the buffer can be reused for the next column.
    void bind(sqlite3_stmt* statement, int column, const RecordField& field) {
        if (statement == nullptr) return;
        constexpr auto kLargest =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (field.kind == Kind::Null) {
            sqlite3_bind_null(statement, column);
        } else if (field.kind == Kind::Number && field.number <= kLargest) {
            sqlite3_bind_int64(statement, column, static_cast<sqlite3_int64>(field.number));
        } else {
            text_.clear();
            AppendRecordFieldValue(text_, field);
            sqlite3_bind_text(statement, column, text_.data(), static_cast<int>(text_.size()),
                              SQLITE_TRANSIENT);
        }
    }

    // The statement is reset after every step so it can be bound and run again for the next row.
    void step(sqlite3_stmt* statement) {
        if (statement == nullptr || !failure_.empty()) return;
        if (sqlite3_step(statement) != SQLITE_DONE) fail();
        sqlite3_reset(statement);
    }

    std::ostream& out_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertRecord_ = nullptr;
    std::string path_;  // the temporary file
    std::string failure_;
    std::string text_;
    std::size_t sources_ = 0;
    bool opened_ = false;
};

}  // namespace

// This build has SQLite, so it returns true.
bool WritesSqlite() { return true; }

// The source name and the options are not used; each call makes a new writer on out.
std::unique_ptr<RecordWriter> MakeSqliteWriter(std::ostream& out, std::string_view,
                                               const RecordExportOptions&) {
    return std::make_unique<SqliteWriter>(out);
}

}  // namespace tessaly
