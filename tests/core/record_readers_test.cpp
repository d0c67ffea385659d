// Which reader reads a file: picked by what the file begins with, and what a
// file no reader takes, or a database in a build without the WebCache
// reader, is told.
#include "core/records/record_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/failing_source.h"
#include "support/index_dat_writer.h"
#include "support/record_collector.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using namespace std::string_literals;

// A stand-in for the WebCache reader: it says it ran and finishes its sink,
// as a reader does.
RecordsOutcome FakeDatabaseRead(ByteSource& /*source*/, RecordSink& sink,
                                const RecordsOptions& /*options*/) {
    // The warning is how the tests tell that this reader ran: the cases that go to the index
    // reader expect no warnings, so a non-empty list means the file went to the database reader.
    RecordsOutcome outcome;
    outcome.warnings.push_back("read as a database");
    // RowsAndRecordsOfAnyFile expects exactly one 'F', and that it comes last, so the reader
    // finishes the sink itself before it returns.
    sink.finish(outcome);
    return outcome;
}
// Pairs the real LooksLikeEseDatabase check with this read, so which bytes reach the database slot
// is decided by the same check in every case below.
const RecordReader kFakeDatabase{"WebCache", &LooksLikeEseDatabase, &FakeDatabaseRead};

// The s suffix keeps the embedded NUL bytes, which a plain literal would end at. The case "a
// signature cut short" keeps only the first 7 bytes and expects no reader to take them.
const std::string kEseHead = "\x12\x34\x56\x78\xEF\xCD\xAB\x89\x20\x06\0\0"s;

TEST(RecordReaders, PickedByContentThenByName) {
    const std::string indexFile = test::BuildIndexDat(test::GenerateIndexDatEntries(3, 1));
    // The database reader comes first in both lists. An index file named WebCacheV01.dat still
    // goes to kIndexFileReader, which shows that content picks the reader, not position or name.
    const RecordReader withDatabase[] = {kFakeDatabase, kIndexFileReader};
    // kWebCacheNotBuilt takes the database slot, as a build without the WebCache reader has it. A
    // database then fails with NotInThisBuild, while index files read as before.
    const RecordReader withoutDatabase[] = {kWebCacheNotBuilt, kIndexFileReader};
    using Failure = RecordsOutcome::Failure;
    struct Case {
        const char* what;
        std::string bytes;
        const char* file;
        bool databaseReader;
        Failure failure;
        bool readAsDatabase;
    };
    // The name matters only for a file that no reader takes. A name like WebCacheV01.dat gives
    // NotDatabase, also in lower case, with other digits, an upper-case extension or a Windows
    // path; any other name gives NotCacheFile. An empty file follows the same rule.
    const Case cases[] = {
        {"a database", kEseHead, "/ev/WebCacheV01.dat", true, Failure::None, true},
        {"a database under any name", kEseHead, "/ev/x.bin", true, Failure::None, true},
        {"an index file named like a database", indexFile, "/ev/WebCacheV01.dat", true,
         Failure::None, false},
        {"an index file", indexFile, "/ev/index.dat", true, Failure::None, false},
        {"garbage named like a database", "GIF89a", "C:\\ev\\webcachev24.DAT", true,
         Failure::NotDatabase, false},
        {"an empty file named like a database", "", "WebCacheV01.dat", true, Failure::NotDatabase,
         false},
        {"garbage", "GIF89a", "/ev/index.dat", true, Failure::NotCacheFile, false},
        {"a database without the reader", kEseHead, "/ev/WebCacheV01.dat", false,
         Failure::NotInThisBuild, false},
        {"an index file without the reader", indexFile, "/ev/index.dat", false, Failure::None,
         false},
        {"a signature cut short", kEseHead.substr(0, 7), "/ev/WebCacheV01.dat", true,
         Failure::NotDatabase, false},
    };
    for (const Case& c : cases) {
        BufferSource source(c.bytes);
        test::CollectingSink sink;
        // The second option is the fragments flag. It is off here, so an index file gives only its
        // records.
        const RecordsOutcome outcome =
            ReadRecordsWith(c.databaseReader ? std::span<const RecordReader>(withDatabase)
                                             : std::span<const RecordReader>(withoutDatabase),
                            source, sink, {c.file, false});
        EXPECT_EQ(outcome.failure, c.failure) << c.what;
        EXPECT_EQ(!outcome.warnings.empty(), c.readAsDatabase) << c.what;
        // Records reach the sink only when the index reader read the file. The database read hands
        // over none, and the failed cases hand over none either.
        EXPECT_EQ(!sink.records.empty(), c.failure == Failure::None && !c.readAsDatabase) << c.what;
    }
}

TEST(RecordReaders, FailuresSayWhat) {
    RecordsOutcome outcome;
    outcome.failure = RecordsOutcome::Failure::NotDatabase;
    EXPECT_EQ(outcome.failureText(), "not an ESE database");
    outcome.failure = RecordsOutcome::Failure::DamagedDatabase;
    outcome.reason = "page 4: bad";
    EXPECT_EQ(outcome.failureText(), "cannot read the ESE database: page 4: bad");
    outcome.failure = RecordsOutcome::Failure::NotInThisBuild;
    EXPECT_EQ(outcome.failureText(),
              "an ESE database (WebCache): WebCache reading is not in this build");

    // The first bytes cannot be read: the system's reason, no reader runs.
    test::FailingSource failing(kEseHead, 0, EIO);
    // The source fails from offset 0, so not even the first bytes, which pick the reader, can be
    // read. The empty warnings show the database reader never ran.
    test::CollectingSink sink;
    const RecordReader readers[] = {kFakeDatabase, kIndexFileReader};
    const RecordsOutcome unreadable =
        ReadRecordsWith(readers, failing, sink, {"WebCacheV01.dat", false});
    EXPECT_EQ(unreadable.failure, RecordsOutcome::Failure::Unreadable);
    EXPECT_EQ(unreadable.error.number, EIO);
    EXPECT_TRUE(unreadable.warnings.empty());

    // A file that cannot be opened.
    test::TempDir dir;
    // ReadRecordsFileWith opens the path itself. The temporary directory holds no such file, so
    // the open fails and the outcome keeps ENOENT as its error number.
    const RecordsOutcome missing = ReadRecordsFileWith(readers, dir.file("WebCacheV01.dat"), sink);
    EXPECT_EQ(missing.failure, RecordsOutcome::Failure::Unreadable);
    EXPECT_EQ(missing.error.number, ENOENT);
}

// Both lists of one file: what reached which sink, in order ('r' a row, 'R'
// a record, 'f' and 'F' their finishes).
struct BothLists {
    // Logs each row as 'r'. With stop set, take answers false on the first row, which ends the
    // scan there.
    class Rows final : public RowSink {
      public:
        Rows(std::string& events, bool stop) : events_(events), stop_(stop) {}
        // The comma operator appends the event first, then yields !stop_ as the answer.
        bool take(const ScanRow&) override { return events_ += 'r', !stop_; }
        void finish(const ScanOutcome&) override { events_ += 'f'; }

      private:
        std::string& events_;
        bool stop_;
    };
    class Records final : public RecordSink {
      public:
        explicit Records(std::string& events) : events_(events) {}
        bool take(const Record&) override { return events_ += 'R', true; }
        void finish(const RecordsOutcome&) override { events_ += 'F'; }

      private:
        std::string& events_;
    };
    // Both sinks append to this one string, so its order is the order in which the reader called
    // them across the two lists.
    std::string events;
    IndexFileRead read;
};

TEST(RecordReaders, RowsAndRecordsOfAnyFile) {
    // The ESE head followed by a NUL-ended address gives the row scan one row to find. The
    // database check still takes the same bytes as a database.
    const std::string database = kEseHead + "  http://a.example/\0"s;
    const std::string indexFile = test::BuildIndexDat(test::GenerateIndexDatEntries(1, 1));
    const RecordReader readers[] = {kFakeDatabase, kIndexFileReader};
    struct Case {
        const char* what;
        std::string bytes;
        bool stopRows;
        bool readAsDatabase;
        bool recordsStopped;
    };
    const Case cases[] = {
        {"a database: scanned, then read", database, false, true, false},
        {"a database whose scan is stopped: not read", database, true, false, true},
        {"an index file: both in one read", indexFile, false, false, false},
    };
    for (const Case& c : cases) {
        BufferSource source(c.bytes);
        BothLists both;
        BothLists::Rows rows(both.events, c.stopRows);
        BothLists::Records records(both.events);
        both.read = ReadRowsAndRecordsWith(readers, source, rows, records, {"x.dat", false});
        EXPECT_EQ(!both.read.records.warnings.empty(), c.readAsDatabase) << c.what;
        EXPECT_EQ(both.read.records.stopped, c.recordsStopped) << c.what;
        // Each sink is finished exactly once on every path, the stopped scan included, and the
        // records sink is finished last.
        EXPECT_EQ(std::count(both.events.begin(), both.events.end(), 'f'), 1) << c.what;
        EXPECT_EQ(std::count(both.events.begin(), both.events.end(), 'F'), 1) << c.what;
        EXPECT_EQ(both.events.back(), 'F') << c.what << ": " << both.events;
        // For a database, a row comes before anything else, and the database read hands over no
        // records, so no 'R' appears.
        if (c.bytes == database) {
            EXPECT_EQ(both.events.front(), 'r') << c.what;
            EXPECT_EQ(both.events.find('R'), std::string::npos) << c.what;
        } else {
            EXPECT_NE(both.events.find('R'), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace tessaly
