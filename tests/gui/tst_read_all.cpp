// Read all: every file the Files tab found read into one Records list, each
// record with its own file, the list of the files read with how each went,
// and Stop keeping what was read.
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "core/records/record_list.h"
#include "core/records/record_readers.h"
#include "core/ui/count_text.h"
#include "gui/background_work.h"
#include "gui/files/files_model.h"
#include "gui/records/records_panel.h"
#include "gui/records/records_tab.h"
#include "support/fakes.h"
#include "support/record_collector.h"
#include "support/test_images.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

constexpr const char* kSamples[] = {"content-ie5-index.dat", "history-2013-index.dat",
                                    "history-ie5-index.dat", "mshist-daily-index.dat",
                                    "nfury-index.dat"};

std::vector<std::string> Listed(Harness& h) {
    std::vector<std::string> out;
    const FilesModel& model = h.window().files().model();
    for (int row = 0; row < model.rowCount(); ++row) out.push_back(model.row(row).location);
    return out;
}

std::vector<CollectedRecord> Shown(const RecordTable& table) {
    CollectingSink sink;
    for (std::size_t i = 0; i < table.size(); ++i) sink.take(table.at(i));
    return sink.records;
}

const RecordTable& TableOf(Harness& h) {
    return h.window().records().panel().model().list().table();
}

}  // namespace

class TestReadAll : public QObject {
    Q_OBJECT
  private slots:
    void folderOfTheSamples();
    void diskImage();
    void stopKeepsWhatWasRead();
};

void TestReadAll::folderOfTheSamples() {
    Harness h;
    for (const char* name : kSamples) {
        const std::string bytes = SampleBytes(name);
        if (bytes.empty()) QSKIP("the shared samples are missing");
        h.dir.write(std::string("evidence/") + name + "/index.dat", bytes);
    }
    // Named as an index file, but none: said so, and the others still read.
    h.dir.write("evidence/zz-not-one/index.dat", std::string(600, 'x'));
    QVERIFY(h.searchShown(h.dir.file("evidence")));
    const std::vector<std::string> listed = Listed(h);
    QCOMPARE(listed.size(), std::size(kSamples) + 1);

    h.window().mnuReadAll_Click();
    QVERIFY(h.waitIdle());

    // Every record once, in the files' order, each with its own file: as
    // each file read alone gives them.
    std::vector<CollectedRecord> expected;
    for (const std::string& path : listed) {
        CollectingSink sink;
        ReadAnyRecordsFile(path, sink, {.file = path});
        expected.insert(expected.end(), sink.records.begin(), sink.records.end());
    }
    QVERIFY(expected.size() > 1000);
    QVERIFY(Shown(TableOf(h)) == expected);

    // The list of the files read, in the order read.
    const std::vector<SourceOutcome>& sources = h.window().records().sources();
    QCOMPARE(sources.size(), listed.size());
    std::size_t notRead = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SourceOutcome& source = sources[i];
        QCOMPARE(source.read.name, listed[i]);
        if (listed[i].find("zz-not-one") != std::string::npos) {
            ++notRead;
            QCOMPARE(source.failure, RecordsOutcome::Failure::NotCacheFile);
            QVERIFY(source.read.outcome.starts_with("not an MSIE cache file"));
            QCOMPARE(source.read.records, std::uint64_t{0});
            continue;
        }
        QCOMPARE(source.read.outcome, std::string("ok"));
        QVERIFY(source.read.records > 0);
        QVERIFY(source.read.provenance.has_value());
        QCOMPARE(source.read.provenance->digests.sha256.size(), std::size_t{64});
    }
    QCOMPARE(notRead, std::size_t{1});
    QCOMPARE(h.window().statusText().toStdString(),
             GroupedCount(expected.size()) + " records from 6 files, 1 not read");

    // The File column shows, with each record's file.
    RecordsPanel& panel = h.window().records().panel();
    const int file = static_cast<int>(RecordColumn::File);
    QVERIFY(!panel.table().isColumnHidden(file));
    const int last = panel.model().rowCount() - 1;
    QCOMPARE(panel.model().index(last, file).data().toString(),
             QString::fromStdString(TableOf(h).fileOf(panel.model().list().recordAt(last))));
    // Copy of rows from two files: each row names its own.
    panel.table().selectAll();
    h.window().records().mnuCopyRows_Click();
    QCOMPARE(h.toolkit.clipboard.size(), std::size_t{1});
    for (const char* name : kSamples) {
        QVERIFY2(
            h.toolkit.clipboard.back().find(std::string(name) + "/index.dat") != std::string::npos,
            name);
    }

    // The sources list as a window: a row per file, the not-an-index-file
    // one saying so.
    h.window().records().mnuSourcesRead_Click();
    auto* table = h.window().findChild<QTableWidget*>("tblSourcesRead");
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), static_cast<int>(listed.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool none =
            listed[static_cast<std::size_t>(row)].find("zz-not-one") != std::string::npos;
        QCOMPARE(table->item(row, 6)->text().startsWith(QStringLiteral("not an MSIE cache file")),
                 none);
        QCOMPARE(table->item(row, 8)->text().size(), 64);  // SHA-256, of every file read
    }

    // A single file read afterwards is one file's records again, no File
    // column.
    h.window().ExtractContents(listed[0], ExtractFrom::FilesList);
    QVERIFY(h.waitIdle());
    QCOMPARE(TableOf(h).sources().size(), std::size_t{1});
    QVERIFY(panel.table().isColumnHidden(file));
    QVERIFY(h.window().records().sources().empty());
}

void TestReadAll::diskImage() {
    const TestImages& images = SharedTestImages();
    if (images.fat.empty()) QSKIP(images.missing.c_str());
    Harness h;
    QVERIFY(h.searchShown(images.fat));
    const std::vector<std::string> listed = Listed(h);
    QCOMPARE(listed.size(), std::size(kXpProfile));
    h.window().mnuReadAll_Click();
    QVERIFY(h.waitIdle());

    // Each record's file is the evidence path listed, its deleted flag that
    // of its file, and each file's count what the list of sources says.
    const RecordTable& table = TableOf(h);
    const std::vector<SourceOutcome>& sources = h.window().records().sources();
    QCOMPARE(sources.size(), listed.size());
    std::size_t first = 0;
    for (const SourceOutcome& source : sources) {
        QCOMPARE(source.read.outcome, std::string("ok"));
        const bool deleted = source.read.name.find("_NDEX.DAT") != std::string::npos;
        QCOMPARE(source.read.deleted, deleted);
        for (std::size_t i = first; i < first + source.read.records; ++i) {
            const Record r = table.at(i);
            QCOMPARE(std::string(r.file), source.read.name);
            QCOMPARE(r.sourceDeleted, deleted);
        }
        first += source.read.records;
        // As many records as the sample placed there gives.
        for (const PlacedSample& placed : kXpProfile) {
            if (deleted ? placed.deleted : source.read.name.ends_with(placed.path)) {
                h.dir.write("sample.dat", SampleBytes(placed.sample));
                CollectingSink sink;
                ReadAnyRecordsFile(h.dir.file("sample.dat"), sink);
                QCOMPARE(source.read.records, std::uint64_t{sink.records.size()});
                break;
            }
        }
    }
    QCOMPARE(first, table.size());
    QVERIFY(
        !h.window().records().panel().table().isColumnHidden(static_cast<int>(RecordColumn::File)));
}

void TestReadAll::stopKeepsWhatWasRead() {
    Harness h;
    const std::string bytes = SampleBytes("nfury-index.dat");
    if (bytes.empty()) QSKIP("the shared samples are missing");
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        h.dir.write("evidence/u" + std::to_string(1000 + i) + "/index.dat", bytes);
    QVERIFY(h.searchShown(h.dir.file("evidence")));
    QCOMPARE(h.window().files().model().rowCount(), kFiles);

    h.window().mnuReadAll_Click();
    QVERIFY(h.window().busy());
    h.toolkit.answers = {MsgAnswer::Ok};  // the message of a stop before any record
    h.window().lblSearch_Click();         // reads "Stop"
    QVERIFY(h.waitIdle());

    // What was read stays, the file the stop came in included, and the
    // status says it stopped.
    const std::vector<SourceOutcome>& sources = h.window().records().sources();
    QVERIFY(sources.size() < static_cast<std::size_t>(kFiles));
    std::uint64_t records = 0;
    for (const SourceOutcome& source : sources) records += source.read.records;
    QCOMPARE(TableOf(h).size(), records);
    const auto lines = h.logLines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Read all stopped: ");
    }));
    QVERIFY(h.window().records().total() == records);
    QCOMPARE(h.window().searchRow().searchButton().text(), QStringLiteral("Search"));
}

QTEST_MAIN(TestReadAll)
#include "tst_read_all.moc"
