// The window under faults: a file to extract that is a FIFO or unreadable, a
// settings file of garbage, of nearly 1 MiB or one that cannot be read, a
// full disk under the settings, the log and a save, a save onto a disk. Every
// time the window starts, works and closes, and the settings, saved files and
// disks are never lost.
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "core/settings/ini_file.h"
#include "gui/contents/contents_model.h"
#include "gui/files/files_model.h"
#include "support/fakes.h"
#include "support/file_rights.h"
#include "support/index_dat_writer.h"
#include "support/loop_device.h"
#include "support/small_disk.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

void SearchIn(Harness& h, const std::string& folder) {
    Child<QLineEdit>(h.window(), "txtSearchIn")->setText(QString::fromStdString(folder));
    h.window().lblSearch_Click();
    h.waitIdle();
}

void ExpectEverythingEnabled(Harness& h) {
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblBrowse")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblSearch")->isEnabled());
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("Search"));
}

std::string Garbage(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// As large as a settings file is read, with room for the window's keys.
std::string NearlyOneMebibyte() {
    std::string text = "[Junk]\r\n";
    for (int i = 0; text.size() < ini::kMaxFileBytes - 4096; ++i) {
        text += "key" + std::to_string(i) + "=" + std::string(60, 'v') + "\r\n";
    }
    return text;
}

}  // namespace

class TestFaults : public QObject {
    Q_OBJECT

  private slots:
    void extractionOfWhatCannotBeReadEndsWithTheReport_data();
    void extractionOfWhatCannotBeReadEndsWithTheReport();
    void hostileSettingsFileIsKeptAndUpdated_data();
    void hostileSettingsFileIsKeptAndUpdated();
    void fullDiskLosesNothing();
    void listsStopAtTheRowBudgetWithTheReport();
    void settingsFileThatIsAFifoIsLeftAlone();
    void unreadableSettingsFileIsSaidAndLeftAsItIs_data();
    void unreadableSettingsFileIsSaidAndLeftAsItIs();
    void saveOntoADiskIsRefused_data();
    void saveOntoADiskIsRefused();
    void folderThatCannotBeListedIsLoggedAndTheSearchGoesOn();
};

void TestFaults::extractionOfWhatCannotBeReadEndsWithTheReport_data() {
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("report");
    QTest::newRow("FIFO") << true << QStringLiteral("Error: 22 Not a regular file Tessaly");
    QTest::newRow("no read permission")
        << false << QStringLiteral("Error: 13 Permission denied Tessaly");
}

void TestFaults::extractionOfWhatCannotBeReadEndsWithTheReport() {
    QFETCH(bool, fifo);
    QFETCH(QString, report);
    if (!fifo && ::geteuid() == 0) QSKIP("root reads files without read rights");
    Harness h;
    const std::string file = h.dir.file("t/index.dat");
    h.dir.write("t/other.txt", "");
    if (fifo) {
        QCOMPARE(::mkfifo(file.c_str(), 0644), 0);
    } else {
        h.dir.write("t/index.dat", "http://a/");
        QCOMPARE(::chmod(file.c_str(), 0), 0);
    }
    h.window().startUp("");
    h.window().show();
    SearchIn(h, h.dir.file("t"));
    QCOMPARE(h.window().files().model().rowCount(), 1);

    h.toolkit.answers = {MsgAnswer::Ok, MsgAnswer::Ok};
    h.toolkit.choose = "mnuView";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    QVERIFY(h.waitIdle());
    QCOMPARE(QString::fromStdString(h.toolkit.prompts.back().text), report);
    QCOMPARE(h.window().currentView(), 1);
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->isHidden());
    ExpectEverythingEnabled(h);
    QVERIFY(h.toolkit.unexpected.empty());
    // The window still works: the same search again.
    SearchIn(h, h.dir.file("t"));
    QCOMPARE(h.window().files().model().rowCount(), 1);
}

void TestFaults::hostileSettingsFileIsKeptAndUpdated_data() {
    QTest::addColumn<QByteArray>("content");
    const std::string garbage = Garbage(64 * 1024);
    const std::string big = NearlyOneMebibyte();
    QTest::newRow("garbage") << QByteArray(garbage.data(), static_cast<qsizetype>(garbage.size()));
    QTest::newRow("nearly 1 MiB") << QByteArray(big.data(), static_cast<qsizetype>(big.size()));
    QTest::newRow("log in a missing folder")
        << QByteArray("[Settings]\r\nAppLog=/nonexistent/tessaly/applog.log\r\n");
}

void TestFaults::hostileSettingsFileIsKeptAndUpdated() {
    QFETCH(QByteArray, content);
    const std::string before(content.constData(), static_cast<std::size_t>(content.size()));
    Harness h;
    h.dir.write("Tessaly.ini", before);
    h.dir.write("t/index.dat", "x");
    h.window().startUp("");
    h.window().show();
    SearchIn(h, h.dir.file("t"));
    QCOMPARE(h.window().files().model().rowCount(), 1);
    h.window().close();
    QVERIFY(!h.window().busy());
    // Every byte stays; the window's keys are added and read back.
    const std::string after = h.settingsText();
    QVERIFY(after.size() > before.size());
    QVERIFY(after.compare(0, before.size(), before) == 0);
    QCOMPARE(h.settings.read("Search", "Path", ""), h.dir.file("t"));
    QCOMPARE(h.settings.read("Main", "Ver", ""), std::string("1.0.8"));
}

void TestFaults::fullDiskLosesNothing() {
    TempDir elsewhere;
    elsewhere.write("t/index.dat", std::string(300, 'x') + "http://a.example/");
    Harness h;
    SmallDisk disk(h.dir.path(), 64);
    if (!disk.mounted()) QSKIP("cannot mount a small tmpfs here");
    const std::string settings = "[Search]\r\nPath=/srv/kept\r\n";
    h.dir.write("Tessaly.ini", settings);
    h.dir.write("results.txt", "old results");
    QVERIFY(disk.fill());

    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(elsewhere.file("t/index.dat")));
    QCOMPARE(h.window().contents().model().rowCount(), 1);

    // A save that cannot be written names the file and the reason, and keeps the old file.
    h.toolkit.saveNames = {h.dir.file("results.txt")};
    h.window().listsMenu().mnuSaveResults_Click();
    const Prompt& p = h.toolkit.prompts.back();
    QVERIFY(p.icon == MsgIcon::Exclamation);
    QVERIFY2(p.text.find(h.dir.file("results.txt")) != std::string::npos, p.text.c_str());
    QVERIFY2(p.text.find("No space left on device") != std::string::npos, p.text.c_str());
    QCOMPARE(h.dir.read("results.txt"), std::string("old results"));

    h.window().close();
    QVERIFY(!h.window().busy());
    QCOMPARE(h.settingsText(), settings);
    QVERIFY(h.toolkit.unexpected.empty());
}

// Past its row budget a list stops: the walk or the scan ends with the
// system's out-of-memory report and where the list stops, the rows found so
// far stay, and the window goes on as after any failed scan.
void TestFaults::listsStopAtTheRowBudgetWithTheReport() {
    Harness h;
    h.window().setRowBudget(3);
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
        std::string entry = "http://host" + std::to_string(i) + ".example/";
        entry.resize(150, '\0');
        bytes += entry;
    }
    h.dir.write("index.dat", bytes);
    for (int i = 0; i < 5; ++i) h.dir.write("tree/d" + std::to_string(i) + "/index.dat", "x");
    const std::string report =
        "Error: 12 Cannot allocate memory Tessaly\r\n\r\nThe list stops at 3 rows: more would "
        "not fit safely in this computer's memory. The rows found so far are kept.";

    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    QCOMPARE(h.toolkit.prompts.back().text, report);
    QVERIFY(h.toolkit.prompts.back().icon == MsgIcon::None);
    auto& contents = h.window().contents().model();
    QCOMPARE(contents.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(contents.data(contents.index(i, 0), Qt::DisplayRole).toString(),
                 QString::fromStdString("http://host" + std::to_string(i) + ".example/"));
    }
    QCOMPARE(h.window().currentView(), 2);
    const auto lines = h.logLines();
    QVERIFY(std::find(lines.begin(), lines.end(), "Error: 12 Cannot allocate memory Tessaly") !=
            lines.end());

    h.window().lblSearch_Click();  // << Back
    SearchIn(h, h.dir.file("tree"));
    QCOMPARE(h.toolkit.prompts.back().text, report);
    QCOMPARE(h.window().files().model().rowCount(), 3);
    ExpectEverythingEnabled(h);

    // The stop raised at the budget does not linger.
    h.window().setRowBudget(100);
    SearchIn(h, h.dir.file("tree"));
    QCOMPARE(h.window().files().model().rowCount(), 5);
    QCOMPARE(h.toolkit.prompts.back().text, report);  // nothing new said
}

// A FIFO named as the settings file is neither waited on nor replaced: the
// window starts with its defaults, works, and closes. A watchdog ends the
// test should the window wait on the FIFO.
void TestFaults::settingsFileThatIsAFifoIsLeftAlone() {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
            std::fputs("the window waits on a FIFO named as its settings file\n", stderr);
            std::_Exit(1);
        }
    });
    {
        Harness h;
        const std::string ini = h.settings.settingsFilePath();
        QCOMPARE(::mkfifo(ini.c_str(), 0644), 0);
        h.dir.write("t/index.dat", "x");
        h.window().startUp("");
        h.window().show();
        QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(), QStringLiteral("/"));
        SearchIn(h, h.dir.file("t"));
        QCOMPARE(h.window().files().model().rowCount(), 1);
        h.window().close();
        struct stat st {};
        QCOMPARE(::lstat(ini.c_str(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QVERIFY(!h.logLines().empty());
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
}

// A settings file that exists and cannot be read is said when the window
// loads; the close then logs that the settings were not saved, and why,
// instead of saying they were; the file stays exactly as it was.
void TestFaults::unreadableSettingsFileIsSaidAndLeftAsItIs_data() { AddUnreadableRows(); }

void TestFaults::unreadableSettingsFileIsSaidAndLeftAsItIs() {
    QFETCH(Unreadable, kind);
    Harness h;
    const std::string ini = h.settings.settingsFilePath();
    if (!MakeUnreadable(kind, ini, "[Search]\r\nPath=/srv/\r\n")) {
        QCOMPARE(kind, Unreadable::Device);
        QSKIP("no device nodes here");
    }
    struct stat before {};
    QCOMPARE(::lstat(ini.c_str(), &before), 0);
    const std::string why = UnreadableReason(kind);
    const std::string unreadable = UnreadableRefusal(kind, ini);

    h.window().startUp("");
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    QCOMPARE(h.toolkit.prompts[0].text,
             unreadable + "\r\n\r\nTessaly starts with its defaults and leaves the file as it is.");
    QVERIFY(h.toolkit.prompts[0].icon == MsgIcon::Exclamation);
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(), QStringLiteral("/"));
    h.window().close();

    const auto lines = h.logLines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    QVERIFY(has(unreadable));
    QVERIFY(has("Search path: / not saved: " + why));
    QVERIFY(has("Settings not saved to " + ini + ": " + why + "; preparing to close"));
    QVERIFY(!has("Search path: / saved"));
    QVERIFY(!has("Settings saved, preparing to close"));
    struct stat after {};
    QCOMPARE(::lstat(ini.c_str(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::filesystem::remove(ini);
}

void TestFaults::saveOntoADiskIsRefused_data() {
    QTest::addColumn<bool>("records");
    QTest::newRow("Save Results") << false;
    QTest::newRow("Export records") << true;
}

// A save whose name is a disk's node is refused with the reason, and the disk
// keeps every byte. The disk is a loop device over a file of the test's own.
void TestFaults::saveOntoADiskIsRefused() {
    QFETCH(bool, records);
    Harness h;
    const std::string image(256 << 10, 'd');
    h.dir.write("disk.img", image);
    LoopDevice disk(h.dir.file("disk.img"), h.dir.file("disk"));
    if (!disk.attached()) QSKIP(disk.why().c_str());
    IndexDatEntry entry;
    entry.location = "http://a.example/";
    QVERIFY(WriteIndexDat(h.dir.file("index.dat"), {entry}));
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));

    h.toolkit.saveNames = {disk.node()};
    if (records) {
        h.window().lblRecords_Click();
        h.window().records().mnuExportRecords_Click();
    } else {
        h.window().listsMenu().mnuSaveResults_Click();
    }
    QVERIFY(h.toolkit.saveNames.empty());
    const Prompt& p = h.toolkit.prompts.back();
    QVERIFY(p.icon == MsgIcon::Exclamation);
    QCOMPARE(p.text, "Could not save " + disk.node() +
                         "\r\n\r\nIt is a block device (a disk); Tessaly never writes a "
                         "disk\r\n\r\nNothing was changed.");
    QVERIFY(disk.bytes() == image);
    QVERIFY(h.dir.read("disk.img") == image);
    h.window().close();
    QVERIFY(h.toolkit.unexpected.empty());
}

// The search keeps quiet about a folder it could not list (no prompt, the
// rest is listed) but logs it. The search's thread is held to the folder's
// permissions, also when the tests run as root.
void TestFaults::folderThatCannotBeListedIsLoggedAndTheSearchGoesOn() {
    Harness h;
    h.dir.write("t/open/index.dat", "x");
    h.dir.write("t/locked/index.dat", "x");
    const std::string locked = h.dir.file("t/locked");
    QCOMPARE(::chmod(locked.c_str(), 0), 0);
    h.window().startUp("");
    h.window().show();
    {
        const WithoutFileRights held;
        if (!held.held()) QSKIP("cannot give up the rights that pass file permissions by");
        SearchIn(h, h.dir.file("t"));
    }
    QCOMPARE(h.window().files().model().rowCount(), 1);
    QCOMPARE(h.window().files().model().row(0).location, h.dir.file("t/open/index.dat"));
    QVERIFY(h.toolkit.prompts.empty());
    const auto lines = h.logLines();
    const std::string told = "Could not list folder " + locked + ": Permission denied";
    QVERIFY(std::find(lines.begin(), lines.end(), told) != lines.end());
    ExpectEverythingEnabled(h);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
