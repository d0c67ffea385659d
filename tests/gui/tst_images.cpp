// The window on disk images: a search of an image lists the index files
// inside it (deleted ones among them, with their partitions), a file inside
// the image is read through it (records of a deleted one marked so, its
// digests made by the read), its properties are the image's own, and nothing
// is ever saved onto the image.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "core/records/record_table.h"
#include "gui/contents/contents_model.h"
#include "gui/files/files_model.h"
#include "gui/records/records_model.h"
#include "gui/records/records_panel.h"
#include "support/carve_image.h"
#include "support/fakes.h"
#include "support/test_images.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// The part of a location that picks out the deleted index file inside the FAT test image; RowWith
// and the sort check both look for it.
constexpr std::string_view kDeletedName = "_NDEX.DAT";
// A live index file's path inside the image, relative to its root; evidence paths name it after
// "#/".
constexpr std::string_view kCookies = "Documents and Settings/alice/Cookies/index.dat";

// The row of the files list whose location holds `part`, or -1.
int RowWith(const FilesModel& model, std::string_view part) {
    // Rows are scanned in model order, so when several locations hold `part` the first one wins.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.row(row).location.find(part) != std::string::npos) return row;
    }
    // Callers check for -1 with QVERIFY before they use the row.
    return -1;
}

QString Cell(const FilesModel& model, int row, int column) {
    // data() with no role asks for the display text, so a column left empty compares equal to an
    // empty QString.
    return model.index(row, column).data().toString();
}

// The first word `tool` (md5sum, sha256sum) prints for `file`.
std::string DigestBy(const char* tool, const std::string& file) {
    QProcess process;
    // The tool runs with the file as its only argument and prints the digest, a space and the file
    // name.
    process.start(QString::fromLatin1(tool), {QString::fromStdString(file)});
    // On a timeout the result is empty, so a comparison against a logged digest then fails rather
    // than hanging.
    if (!process.waitForFinished(20000)) return {};
    // Only the text before the first space is kept: the hex digest without the file name.
    return process.readAllStandardOutput().split(' ').value(0).toStdString();
}

// Makes `row` the current and only selected row of the files list, which is what the View and
// Properties commands act on.
void Select(Harness& h, int row) {
    ReportList& list = h.window().files().list();
    // ClearAndSelect with Rows drops any earlier selection and selects every column of the row.
    list.selectionModel()->setCurrentIndex(
        list.model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

// Qt Test runs each private slot as a test, calling init before each one.
class TestWindowImages : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void searchListsTheFilesInsideTheImage();
    void partitionColumnNamesEachFilesPartition();
    void partsThatCannotBeReadAreSaidAndTheRestListed();
    void deletedFileIsReadThroughTheImage();
    void propertiesShowTheReadsDigests();
    void evidencePathTypedIsReadAsAFile_data();
    void evidencePathTypedIsReadAsAFile();
    void openImageSearchesOnlyAnImage();
    void savesNeverLandOnTheImage();
    void imageMissingASegmentIsSaid();
    void carveFillsTheRecordsTabWithWhatOnlyCarvingFinds();

  private:
    // Set by init before every test. It points at images shared by the whole run, so a test that
    // could damage an image works on a copy.
    const tessaly::test::TestImages* images_ = nullptr;
};

void TestWindowImages::init() {
    images_ = &SharedTestImages();
    // Every test needs the FAT image, so without it each test is skipped with the reason the
    // shared images give.
    if (images_->fat.empty()) QSKIP(images_->missing.c_str());
}

// A search of the FAT image lists each sample of the profile once, with the Deleted and Partition
// columns shown.
void TestWindowImages::searchListsTheFilesInsideTheImage() {
    Harness h;
    QVERIFY(h.searchShown(images_->fat));
    const FilesModel& model = h.window().files().model();
    // Together with the status text checked below, this pins the profile at 4 index files.
    QCOMPARE(model.rowCount(), static_cast<int>(std::size(kXpProfile)));
    for (const PlacedSample& placed : kXpProfile) {
        const int row = RowWith(model, placed.path);
        QVERIFY2(row >= 0, std::string(placed.path).c_str());
        // Named by evidence paths, a deleted file by its address too.
        QVERIFY(model.row(row).location.rfind(images_->fat + (placed.deleted ? "#@" : "#/"), 0) ==
                0);
        // Column 2 is Deleted, holding "Yes" only for the deleted file. Column 3 is Partition,
        // empty for every row because this image is a bare file system.
        QCOMPARE(Cell(model, row, 2), placed.deleted ? QStringLiteral("Yes") : QString());
        QCOMPARE(Cell(model, row, 3), QString());  // no partition table
    }
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Deleted"));
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Partition"));
    ReportList& list = h.window().files().list();
    QVERIFY(!list.isColumnHidden(2) && !list.isColumnHidden(3));
    // The status line counts the rows the search found.
    QCOMPARE(h.window().statusText(), QStringLiteral("4 files found"));

    // Sorting by Deleted puts the deleted file first, descending.
    h.window().files().model().sort(2, Qt::DescendingOrder);
    // In descending order "Yes" sorts before the empty cells, so the single deleted file ends up
    // in row 0.
    QVERIFY(model.row(0).location.find(kDeletedName) != std::string::npos);

    // A folder search after it hides the image's columns again.
    h.dir.write("profile/index.dat", std::string(100, 'x'));
    Child<QLineEdit>(h.window(), "txtSearchIn")
        ->setText(QString::fromStdString(h.dir.file("profile")));
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(model.rowCount(), 1);
    // Columns 2 and 3 apply only to image searches, so a plain folder search hides them again.
    QVERIFY(list.isColumnHidden(2) && list.isColumnHidden(3));
}

void TestWindowImages::partitionColumnNamesEachFilesPartition() {
    // Needs a second image that has a partition table.
    if (images_->dos.empty()) QSKIP("no partitioned test image");
    Harness h;
    QVERIFY(h.searchShown(images_->dos));
    const FilesModel& model = h.window().files().model();
    QVERIFY(model.rowCount() > 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::string& location = model.row(row).location;
        const std::size_t at = location.find("#p");
        QVERIFY2(at != std::string::npos, location.c_str());
        // The Partition cell holds the single character after "#p" in the location. For example,
        // ".../img#p1/x/index.dat" shows "1".
        QCOMPARE(Cell(model, row, 3), QString(QChar(location[at + 2])));
    }
    QVERIFY(RowWith(model, "#p1/") >= 0);
}

void TestWindowImages::partsThatCannotBeReadAreSaidAndTheRestListed() {
    // A DOS table of three: p1 noise, p2 the FAT image, p3 past the image's
    // end.
    Harness h;
    const std::string fat = ReadWholeFile(images_->fat);
    std::string disk(2048 * 512, '\0');
    // Writes the i-th 16-byte slot from byte 446, as the table lays them out: the type byte at
    // offset 4, then the start sector at 8 and the sector count at 12, each as 4 little-endian
    // bytes.
    const auto entry = [&](int i, unsigned char type, std::uint32_t start, std::uint32_t sectors) {
        char* e = disk.data() + 446 + 16 * i;
        e[4] = static_cast<char>(type);
        for (int b = 0; b < 4; ++b) {
            e[8 + b] = static_cast<char>(start >> (8 * b));
            e[12 + b] = static_cast<char>(sectors >> (8 * b));
        }
    };
    // p1 covers sectors 8 to 107, inside the zeroed head, so it holds only the filler written
    // below.
    entry(0, 0x06, 8, 100);
    // p2 starts at sector 2048, which is byte 2048 × 512 = 1048576, exactly the size of `disk`.
    // The FAT image appended after it therefore lies in p2, and the sector count spans its whole
    // size.
    entry(1, 0x01, 2048, static_cast<std::uint32_t>(fat.size() / 512));
    // p3 starts at sector 100000, which is byte 51200000 and far past the end of the file. The log
    // line checked below gives that byte.
    entry(2, 0x06, 100000, 100);
    // Fills p1's 100 sectors with the same byte, so no file system can be opened there.
    std::fill_n(disk.begin() + 8 * 512, 100 * 512, '\x5a');
    // The two signature bytes that end the first sector, so the head is taken as a partition
    // table.
    disk[510] = '\x55';
    disk[511] = '\xaa';
    h.dir.write("table.raw", disk + fat);
    const std::string image = h.dir.file("table.raw");

    QVERIFY(h.searchShown(image));
    const FilesModel& model = h.window().files().model();
    QCOMPARE(model.rowCount(), static_cast<int>(std::size(kXpProfile)));
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(Cell(model, row, 3), QStringLiteral("2"));
    // p1 and p3 make the 2 parts not read, counted in the status text while the rest is still
    // listed.
    QCOMPARE(h.window().statusText(),
             QStringLiteral("4 files found; parts of the image not read: 2 (see the log)"));
    const auto lines = h.logLines();
    for (const std::string& said :
         {"Could not read " + image + "#p1: cannot open the file system",
          "Could not read " + image + "#p3: the partition starts at byte 51200000"}) {
        // rfind at position 0 checks that a log line starts with the expected text, so the line
        // may add more after it.
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(said, 0) == 0; }),
                 said.c_str());
    }
}

// Viewing the deleted file reads it out of the image by its evidence path, and every record it
// yields is marked as coming from a deleted source.
void TestWindowImages::deletedFileIsReadThroughTheImage() {
    Harness h;
    QVERIFY(h.searchShown(images_->fat));
    const int row = RowWith(h.window().files().model(), kDeletedName);
    QVERIFY(row >= 0);
    const std::string location = h.window().files().model().row(row).location;
    Select(h, row);
    // The one Ok answers the prompt the read raises before it starts.
    h.toolkit.answers = {MsgAnswer::Ok};
    h.window().files().mnuView_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().contentsFile(), location);
    QVERIFY(h.window().contents().model().rowCount() > 0);

    const RecordList& records = h.window().records().panel().model().list();
    QVERIFY(records.total() > 0);
    QCOMPARE(records.table().file(), location);
    for (std::size_t i = 0; i < records.total(); ++i) QVERIFY(records.table().at(i).sourceDeleted);

    // The read hashed the file on its way: the sample's own digests.
    h.dir.write("sample.dat", SampleBytes("nfury-index.dat"));
    const std::string md5 = DigestBy("md5sum", h.dir.file("sample.dat"));
    // 32 hex characters for MD5. This also fails when DigestBy returned nothing.
    QCOMPARE(md5.size(), std::size_t{32});
    const auto lines = h.logLines();
    QVERIFY(std::find(lines.begin(), lines.end(),
                      "Digests of " + location + ": MD5 " + md5 + ", SHA-256 " +
                          DigestBy("sha256sum", h.dir.file("sample.dat"))) != lines.end());
}

// Properties for a file inside an image come from the image itself: evidence path, partition,
// deleted flag, file system, size and the read's digests.
void TestWindowImages::propertiesShowTheReadsDigests() {
    Harness h;
    QVERIFY(h.searchShown(images_->fat));
    h.dir.write("sample.dat", SampleBytes("nfury-index.dat"));
    const int row = RowWith(h.window().files().model(), kDeletedName);
    QVERIFY(row >= 0);
    const std::string location = h.window().files().model().row(row).location;
    Select(h, row);
    h.window().listsMenu().mnuProperties_Click();
    // The shell's properties were never asked for.
    QVERIFY(h.shell.properties.empty());  // not the shell's: the image's own
    const std::string& text = h.toolkit.prompts.back().text;
    // "partition: " is followed at once by CRLF because the FAT image has no partition table.
    for (const std::string& line :
         {"evidence_path: " + location, std::string("partition: \r\n"), std::string("deleted: yes"),
          std::string("file_system: fat12"),
          "size: " + std::to_string(SampleBytes("nfury-index.dat").size()),
          "md5: " + DigestBy("md5sum", h.dir.file("sample.dat")),
          "sha256: " + DigestBy("sha256sum", h.dir.file("sample.dat"))}) {
        QVERIFY2(text.find(line) != std::string::npos, (line + " in\n" + text).c_str());
    }
    // The address line must be there and carry a value, because a deleted file is named by its
    // address.
    QVERIFY(text.find("\r\naddress: ") != std::string::npos);
    QVERIFY(text.find("\r\naddress: \r\n") == std::string::npos);
}

void TestWindowImages::evidencePathTypedIsReadAsAFile_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("said");
    // Names the live Cookies index file inside the image, so it is read directly as a file.
    QTest::newRow("live file") << QString::fromUtf8("#/") + QString::fromUtf8(kCookies.data())
                               << true << QString();
    // An evidence path that names no file is said with the reason, nothing
    // read or walked.
    QTest::newRow("no such file") << QStringLiteral("#/Documents and Settings/nobody/index.dat")
                                  << false << QStringLiteral("no such file");
    // The FAT image has no partition table, so "#p3" names no partition.
    QTest::newRow("no such partition")
        << QStringLiteral("#p3/index.dat") << false << QStringLiteral("partition");
}

void TestWindowImages::evidencePathTypedIsReadAsAFile() {
    QFETCH(QString, suffix);
    QFETCH(bool, read);
    QFETCH(QString, said);
    Harness h;
    // An evidence path is the image's own path with the suffix appended.
    const std::string path = images_->fat + suffix.toStdString();
    h.toolkit.answers = {MsgAnswer::Ok};
    // The search of an evidence path reads it as one file and walks nothing, so the files list
    // stays empty in every row of this test.
    QVERIFY(h.searchShown(path));
    QCOMPARE(h.window().files().model().rowCount(), 0);
    if (read) {
        QCOMPARE(h.window().contentsFile(), path);
        QVERIFY(h.window().records().panel().model().list().total() > 0);
        // A live file's records are not marked as coming from a deleted source.
        QVERIFY(!h.window().records().panel().model().list().table().at(0).sourceDeleted);
        return;
    }
    h.toolkit.answers.clear();
    QVERIFY(h.window().contentsFile().empty());
    QVERIFY(!h.toolkit.prompts.empty());
    const Prompt& prompt = h.toolkit.prompts.back();
    QVERIFY(prompt.icon == MsgIcon::Exclamation);
    QVERIFY2(QString::fromStdString(prompt.text).contains(said), prompt.text.c_str());
    const auto lines = h.logLines();
    // The refusal shown is also written word for word to the log.
    QVERIFY(std::find(lines.begin(), lines.end(), prompt.text) != lines.end());
}

void TestWindowImages::openImageSearchesOnlyAnImage() {
    Harness h;
    h.window().startUp("");
    h.window().show();
    // File > Open image... on an image searches it and shows it in "Search in".
    h.toolkit.openNames = {images_->fat};
    // Takes the next name from openNames as the file chosen in the open dialog.
    h.window().mnuOpenImage_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(h.toolkit.openTitles.back(), std::string("Open image"));
    QCOMPARE(h.window().files().model().rowCount(), static_cast<int>(std::size(kXpProfile)));
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text().toStdString(), images_->fat);

    // A file that holds no image is said so, and not read as an index file.
    h.dir.write("notes.txt", "no image here");
    h.toolkit.openNames = {h.dir.file("notes.txt")};
    h.window().mnuOpenImage_Click();
    // A file that holds no image starts no job.
    QVERIFY(!h.window().busy());
    QCOMPARE(h.toolkit.prompts.back().text,
             h.dir.file("notes.txt") +
                 " is no disk image: it holds neither a partition table nor a file system.");
    // The rows from the earlier image search stay.
    QCOMPARE(h.window().files().model().rowCount(), static_cast<int>(std::size(kXpProfile)));
}

// Saving the files list or exporting records onto the searched image is refused, and the image
// stays byte for byte as it was.
void TestWindowImages::savesNeverLandOnTheImage() {
    // A copy: a save that went wrong must not damage the shared image.
    Harness h;
    const std::string image = h.dir.file("disk.img");
    // A copy, so a save that went wrong cannot touch the shared image.
    std::filesystem::copy_file(images_->fat, image);
    const std::string before = ReadWholeFile(image);
    QVERIFY(h.searchShown(image));
    QVERIFY(h.window().files().model().rowCount() > 0);

    // The files list saved onto the image searched.
    h.toolkit.saveNames = {image};
    h.window().listsMenu().mnuSaveResults_Click();
    // The refusal starts with the target's name; the reason follows, that it is the file being
    // read.
    QVERIFY2(h.toolkit.prompts.back().text.rfind("Could not save " + image, 0) == 0,
             h.toolkit.prompts.back().text.c_str());
    QVERIFY(h.toolkit.prompts.back().text.find("It is the file being read") != std::string::npos);

    // The records of a file inside it exported onto the image.
    Select(h, RowWith(h.window().files().model(), kCookies));
    h.toolkit.answers = {MsgAnswer::Ok};
    h.window().files().mnuView_Click();
    QVERIFY(h.waitIdle());
    QVERIFY(h.window().records().total() > 0);
    h.toolkit.saveNames = {image};
    h.window().records().mnuExportRecords_Click();
    QVERIFY2(h.toolkit.prompts.back().text.rfind("Could not save " + image, 0) == 0,
             h.toolkit.prompts.back().text.c_str());
    // Neither refused save changed a byte of the image.
    QVERIFY(ReadWholeFile(image) == before);
}

// An E01 whose other segments are missing is reported by name, both in a prompt and in the log,
// and nothing is listed.
void TestWindowImages::imageMissingASegmentIsSaid() {
    if (images_->e01.empty()) QSKIP("no E01 test image");
    // The first segment alone, its others left behind.
    Harness h;
    const std::string first = h.dir.file("disk.E01");
    std::filesystem::copy_file(images_->e01, first);
    QVERIFY(h.searchShown(first));
    // Without its other segments the image yields no files.
    QCOMPARE(h.window().files().model().rowCount(), 0);
    QVERIFY(!h.toolkit.prompts.empty());
    const Prompt& prompt = h.toolkit.prompts.back();
    QVERIFY(prompt.icon == MsgIcon::Exclamation);
    QVERIFY2(prompt.text.find("disk.E01") != std::string::npos, prompt.text.c_str());
    const auto lines = h.logLines();
    QVERIFY(std::find(lines.begin(), lines.end(), prompt.text) != lines.end());
}

// Generates main, which runs every slot declared in the class, including the carve test defined
// below.
QTEST_MAIN(TestWindowImages)
void TestWindowImages::carveFillsTheRecordsTabWithWhatOnlyCarvingFinds() {
    Harness h;
    // Built in the test's own folder. An empty path means it could not be made, and `missing`
    // gives the reason.
    const CarveImage image = MakeCarveImage(h.dir.file(""));
    if (image.path.empty()) QSKIP(image.missing.c_str());
    // A folder searched offers no carve.
    h.dir.write("profile/index.dat", std::string(100, 'x'));
    QVERIFY(h.searchShown(h.dir.file("profile")));
    // The first menu on the menu bar, whose opening decides whether Carve is enabled.
    QMenu* file = h.window().menuBar()->actions().value(0)->menu();
    QAction* carve = h.window().findChild<QAction*>("mnuCarve");
    QVERIFY(file && carve);
    // Sends the signal that opening the menu would send, so Carve's enabled state is worked out
    // for the current search.
    emit file->aboutToShow();
    QVERIFY(!carve->isEnabled());

    Child<QLineEdit>(h.window(), "txtSearchIn")->setText(QString::fromStdString(image.path));
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    emit file->aboutToShow();
    QVERIFY(carve->isEnabled());
    h.toolkit.answers = {MsgAnswer::Ok};
    h.window().mnuCarve_Click();
    // The only prompt is the carve's report, which starts with the image's path.
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    QVERIFY2(h.toolkit.prompts[0].text.find(image.path + ": carved ") == 0,
             h.toolkit.prompts[0].text.c_str());

    // The records in free clusters, each once with its place, and those of
    // the deleted index file found whole there, named by where it lies; the
    // live index file a search finds is not carved again.
    RecordsPanel& panel = h.window().records().panel();
    QVERIFY(panel.isVisible());
    const RecordTable& table = panel.model().list().table();
    // The deleted index file found whole is named by the image path, "@" and the byte where it
    // lies.
    const std::string lostName = image.path + "@" + std::to_string(image.lostIndexAt);
    std::map<std::string, std::uint64_t> carved;
    std::size_t ofLostIndex = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Record r = table.at(i);
        // After a carve every row of the records tab is a carved one.
        QVERIFY(table.isCarved(i));
        if (r.file == lostName) {
            ++ofLostIndex;
            QVERIFY(r.sourceDeleted);
        } else if (r.status == RecordStatus::Carved) {
            QCOMPARE(std::string(r.file), image.path);
            QCOMPARE(r.fsAllocated, std::optional<bool>(false));
            // Records from free clusters are keyed by location, keeping their byte offset in the
            // image, so they can be matched against what was planted.
            carved.emplace(std::string(*r.location), r.offset);
        }
    }
    QVERIFY(ofLostIndex > 0);
    for (const PlantedRecord& planted : image.freeRecords) {
        QVERIFY2(carved.count(planted.location), planted.location.c_str());
        QCOMPARE(carved.at(planted.location), planted.offset);
    }
    // Equal sizes mean no location was carved beyond the planted free-cluster records.
    QCOMPARE(carved.size(), image.freeRecords.size());
    // The carved rows are tinted as a status of their own, and chosen by it.
    auto* status = Child<QComboBox>(h.window(), "cboStatus");
    const int carvedChoice = status->findText(QStringLiteral("carved"));
    // findText returns -1 when there is no "carved" choice; this test also requires that it is not
    // the first choice.
    QVERIFY(carvedChoice > 0);
    status->setCurrentIndex(carvedChoice);
    // Choosing "carved" leaves only the free-cluster rows; the lost index file's rows have a
    // different status.
    QCOMPARE(panel.model().rowCount(), static_cast<int>(carved.size()));
    // A valid background role means the carved rows are tinted.
    QVERIFY(panel.model().data(panel.model().index(0, 0), Qt::BackgroundRole).isValid());
}

#include "tst_images.moc"
