// The files the records name, in the window: a cookie record's properties
// list its cookies, a cache record's show its cached file (found or why
// not, its hash, types and a preview that never renders), and Export cached
// files copies the selected or shown records' files out. The fixture is a
// user's cache and cookie folders (test::WriteIeProfile).
#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cache/cached_file.h"
#include "core/ui/texts.h"
#include "gui/records/cookies_model.h"
#include "gui/records/records_panel.h"
#include "support/fakes.h"
#include "support/ie_profile.h"
#include "support/index_dat_writer.h"
#include "support/test_images.h"
#include "support/tree_listing.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

namespace fs = std::filesystem;

// A window with one of the profile's index files read, the Records tab in
// front: from a folder, or from the same folders in a disk image.
struct Profile {
    // Declared first, so the harness and its folder exist before the constructor body writes the
    // profile into h.dir and builds base from it.
    Harness h;
    std::string base;  // the profile's folder, ending in '/'
    // The profile's cache and cookie folders are written into the test folder in both cases;
    // inImage only changes base, so the same relative indexFile names a file either on disk or at
    // the matching place inside the shared profile image.
    explicit Profile(const std::string& indexFile, bool inImage = false) {
        WriteIeProfile(h.dir.file("profile"));
        if (inImage) {
            base = SharedTestImages().profile;
            // The image's path, then "#/" and the profile's folder inside it, then '/' so that
            // indexFile can follow with no separator added.
            base += "#/";
            base += kProfileInImage;
            base += '/';
        } else {
            base = h.dir.file("profile/");
        }
        // The Ok queued here answers the warning the window shows before a read.
        h.toolkit.answers = {MsgAnswer::Ok};
        // Built by appending: GCC 12 at -O3 takes "literal" + std::string for
        // an overlapping copy (-Wrestrict).
        std::string quoted(1, '"');
        quoted += base;
        quoted += indexFile;
        quoted += '"';
        // The path goes in double quotes, as on a command line. qFatal ends the whole run, so a
        // profile that cannot be read stops every test instead of leaving checks to run against an
        // empty Records tab.
        if (!h.startUpShown(quoted)) qFatal("the profile was not read");
        // Puts the Records tab in front, so panel() and the record commands act on the table the
        // tests look at.
        h.window().lblRecords_Click();
    }
    RecordsPanel& panel() { return h.window().records().panel(); }
    // Selects the rows whose URL ends in one of `urls`, the first current.
    void select(const QStringList& urls) {
        RecordsModel& model = panel().model();
        auto* selection = panel().table().selectionModel();
        // Cleared first so rows picked by an earlier select call are not kept alongside the new
        // ones.
        selection->clearSelection();
        bool first = true;
        // Rows are visited in the model's current order, so after a sort or filter only shown rows
        // can be picked; each is compared with every wanted suffix.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString url =
                model.index(row, static_cast<int>(RecordColumn::Url)).data().toString();
            for (const QString& wanted : urls) {
                if (!url.endsWith(wanted)) continue;
                // The first match replaces the selection with ClearAndSelect, and each later one
                // adds to it with Select; the Rows flag widens each pick from column 0 to the
                // whole row.
                selection->setCurrentIndex(
                    model.index(row, 0),
                    (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                        QItemSelectionModel::Rows);
                first = false;
            }
        }
        // first still true means no shown row matched any suffix, and the run stops rather than a
        // test acting on an empty selection.
        if (first) qFatal("no such record");
    }
    // Opens the properties of the record whose URL ends in `url`.
    QDialog* properties(const QString& url) {
        select({url});
        // Acts on the row just selected; the dialog is then looked up by its object name under the
        // window.
        h.window().records().mnuRecordProperties_Click();
        auto* dialog = h.window().findChild<QDialog*>(QStringLiteral("dlgRecordProperties"));
        if (dialog == nullptr) qFatal("no properties");
        return dialog;
    }
};

std::string ReadFile(const std::string& path) {
    // Opened in binary mode so bytes are compared as written; a file that cannot be opened gives
    // an empty string, which then fails the comparison.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Plant(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t LineCount(const std::string& text) {
    // Counts newline characters: a text whose every line ends in '\n' gives its number of lines,
    // so a header and three rows give 4.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The value of the row `field` of a two-column table.
QString Value(QTableWidget& table, const QString& field) {
    // Scans column 0 for the field's name and returns column 1 of the first match.
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, 0)->text() == field) return table.item(row, 1)->text();
    }
    // A missing row gives a placeholder naming the field, so a failed startsWith or QCOMPARE
    // prints which row was absent instead of an empty value.
    return QStringLiteral("<no row %1>").arg(field);
}

QStringList Row(QTableWidget& table, int row) {
    // Every cell of the row, left to right; it is compared whole and, in failure messages, joined
    // with '|'.
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) cells << table.item(row, c)->text();
    return cells;
}

}  // namespace

class TestRecordFiles : public QObject {
    Q_OBJECT

  private slots:
    void cookieRecordListsItsCookies_data();
    void cookieRecordListsItsCookies();
    void cookieTimesFollowTheZoneShown();
    void binaryCookieFileSaysSo();
    void cacheRecordShowsItsFile_data();
    void cacheRecordShowsItsFile();
    void htmlPreviewIsPlainText();
    void exportOfSelectedRecordsNeverReplacesAFile();
    void exportOfTheShownRecords();
    void exportRefusesAFolderInsideTheFolderRead();
    void cookiesAsRowsFilterSortAndExport();
};

void TestRecordFiles::cookieRecordListsItsCookies_data() {
    // Each newRow below runs cookieRecordListsItsCookies once, with these five values fetched by
    // QFETCH.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("file");  // what the title says after "Cookies in PATH"
    QTest::addColumn<int>("cookies");
    QTest::addColumn<QString>("damage");  // in the first cookie's Damage cell
    QTest::addColumn<bool>("inImage");

    // An empty file value means the title must hold no ': ' at all; an empty damage value means
    // the first cookie's Damage cell must be exactly empty.
    QTest::newRow("whole") << "www.example.com/"
                           << "" << 2 << "" << false;
    // The cookie file this record names is absent: the title carries ': missing: ' and the table
    // has no rows, so damage is never looked at.
    QTest::newRow("missing") << "ads.example.biz/"
                             << ": missing: " << 0 << "" << false;
    // A cookie file cut short: one cookie is still read, and its Damage cell says where the file
    // ends.
    QTest::newRow("cut") << "cut.example.org/"
                         << "" << 1 << "the file ends" << false;
    // The same two records read from the disk image must give the same titles and counts as from
    // the folder.
    QTest::newRow("whole in an image") << "www.example.com/"
                                       << "" << 2 << "" << true;
    QTest::newRow("missing in an image") << "ads.example.biz/"
                                         << ": missing: " << 0 << "" << true;
}

void TestRecordFiles::cookieRecordListsItsCookies() {
    QFETCH(QString, url);
    QFETCH(QString, file);
    QFETCH(int, cookies);
    QFETCH(QString, damage);
    QFETCH(bool, inImage);
    // The image rows need the shared image; when it is absent, missing holds the reason given for
    // the skip.
    if (inImage && SharedTestImages().profile.empty()) {
        QSKIP(SharedTestImages().missing.c_str());
    }
    Profile p("Cookies/index.dat", inImage);
    QDialog* dialog = p.properties(url);
    const QString title = dialog->findChild<QLabel*>("lblRecordCookieFile")->text();
    // The title's path is built from the same base, so for an image row it includes the image's
    // path and the place inside it.
    QVERIFY2(title.startsWith(QStringLiteral("Cookies in ") +
                              QString::fromStdString(p.base + "Cookies/john@")),
             qPrintable(title));
    if (file.isEmpty()) {
        QVERIFY2(!title.contains(QStringLiteral(": ")), qPrintable(title));
    } else {
        QVERIFY2(title.contains(file), qPrintable(title));
    }
    auto* table = dialog->findChild<QTableWidget*>("tblRecordCookies");
    QCOMPARE(table->rowCount(), cookies);
    // Row(...).last() is the Damage column. contains() with an empty damage is true for any text,
    // so for whole files the exact check on the next line is what holds the cell empty.
    if (cookies > 0) {
        QVERIFY2(Row(*table, 0).last().contains(damage), qPrintable(Row(*table, 0).join('|')));
    }
    if (damage.isEmpty() && cookies > 0) QCOMPARE(Row(*table, 0).last(), QString());
}

void TestRecordFiles::cookieTimesFollowTheZoneShown() {
    // In POSIX TZ notation UTC-2 is two hours east of UTC, so local time is UTC+02:00; tzset makes
    // the C library take the new zone before the window formats any time.
    qputenv("TZ", "UTC-2");
    tzset();
    Profile p("Cookies/index.dat");
    QDialog* dialog = p.properties("www.example.com/");
    auto* table = dialog->findChild<QTableWidget*>("tblRecordCookies");
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    // Before the switch every time column is headed (UTC).
    QCOMPARE(headers, (QStringList{"Name", "Value", "Host", "Path", "Flags", "Expires (UTC)",
                                   "Created (UTC)", "Damage"}));
    QCOMPARE(Row(*table, 0),
             (QStringList{"SID", "a1b2c3", "www.example.com", "/", "secure ie6 httponly",
                          "2019-03-21 00:00:00", "2013-03-10 07:29:02", ""}));
    QCOMPARE(Row(*table, 1).mid(0, 5),
             (QStringList{"prefs", "lang=en", "www.example.com", "/shop/", "ie6"}));
    // Deleted so that the findChild after reopening finds the new dialog and not this one.
    delete dialog;

    Child<QAction>(p.h.window(), "mnuLocalTime")->trigger();
    dialog = p.properties("www.example.com/");
    table = dialog->findChild<QTableWidget*>("tblRecordCookies");
    // Each time moves by two hours: expiry 00:00:00 becomes 02:00:00 and creation 07:29:02 becomes
    // 09:29:02, and the header names the offset.
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Expires (UTC+02:00)"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("2019-03-21 02:00:00"));
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("2013-03-10 09:29:02"));
    // TZ is unset and tzset run again so later tests format times in the default zone.
    qunsetenv("TZ");
    tzset();
}

void TestRecordFiles::binaryCookieFileSaysSo() {
    // The index file is read here, before its cookie file is overwritten below; the length 12
    // given to std::string keeps the embedded NUL bytes, where a plain literal would end at the
    // first one.
    Profile p("Cookies/index.dat");
    // The file turns binary after the index file was read.
    std::ofstream(p.h.dir.file("profile/Cookies/john@www.example[1].txt"),
                  std::ios::binary | std::ios::trunc)
        << std::string("MZ\0\0\x90\0binary\n", 12);
    // The dialog opens after the overwrite, so its notes describe the cookie file as it now is.
    QDialog* dialog = p.properties("www.example.com/");
    auto* notes = dialog->findChild<QLabel*>("lblRecordCookieNotes");
    // The notes label must be shown at all before its text is checked for NUL.
    QVERIFY(!notes->isHidden());
    QVERIFY2(notes->text().contains(QStringLiteral("NUL")), qPrintable(notes->text()));
}

void TestRecordFiles::cacheRecordShowsItsFile_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("state");      // the State row begins with it
    QTest::addColumn<QString>("check");      // the Type check row begins with it
    QTest::addColumn<QString>("noPreview");  // the note when there is no preview

    // A cached page that exists and whose sniffed type matches its claim; an empty noPreview means
    // there is no lblNoPreview label, or it is blank.
    QTest::newRow("found") << "www.example.com/"
                           << "found"
                           << "match"
                           << "";
    // No file in the cache folder: nothing to check the type of, so (none), and no preview.
    QTest::newRow("missing") << "cdn.example.net/app.js"
                             << "missing: "
                             << "(none)"
                             << "No preview: the file is not there";
    // The file exists but its bytes do not sniff as the image/gif it claims, and it is neither
    // image nor text, so there is no preview.
    QTest::newRow("mismatch") << "ads.example.biz/banner.gif"
                              << "found"
                              << "mismatch: "
                              << "No preview: not an image or text file";
    // Names that are never looked up: the state gives the reason, and the file counts as not
    // there.
    QTest::newRow("device name") << "evil.example/con"
                                 << "unsafe name: a device name"
                                 << "(none)"
                                 << "No preview: the file is not there";
    QTest::newRow("leaves its folder") << "evil.example/escape"
                                       << "unsafe name: "
                                       << "(none)"
                                       << "No preview: the file is not there";
}

void TestRecordFiles::cacheRecordShowsItsFile() {
    QFETCH(QString, url);
    QFETCH(QString, state);
    QFETCH(QString, check);
    QFETCH(QString, noPreview);
    Profile p("Content.IE5/index.dat");
    QDialog* dialog = p.properties(url);
    auto& table = *dialog->findChild<QTableWidget*>("tblCachedFile");
    QVERIFY2(Value(table, "State").startsWith(state), qPrintable(Value(table, "State")));
    QVERIFY2(Value(table, "Type check").startsWith(check), qPrintable(Value(table, "Type check")));
    auto* note = dialog->findChild<QLabel*>("lblNoPreview");
    // A missing label counts as empty text, so the found row passes whether the label is absent or
    // blank.
    QCOMPARE(note ? note->text() : QString(), noPreview);
    // Only the mismatch row checks the claimed and sniffed types side by side.
    if (check == "mismatch: ") {
        QCOMPARE(Value(table, "Claimed type"), QStringLiteral("image/gif"));
        QVERIFY(!Value(table, "Sniffed type").startsWith("image/"));
    }
    // A missing file has neither size nor digest.
    if (state.startsWith("missing")) {
        QCOMPARE(Value(table, "Size"), QStringLiteral("(none)"));
        QCOMPARE(Value(table, "SHA-256"), QStringLiteral("(none)"));
    }
}

void TestRecordFiles::htmlPreviewIsPlainText() {
    Profile p("Content.IE5/index.dat");
    QDialog* dialog = p.properties("www.example.com/");
    auto& table = *dialog->findChild<QTableWidget*>("tblCachedFile");
    // 50 bytes: "<!DOCTYPE html>\n" is 16 and "<html><body>Welcome</body></html>\n" is 34, the
    // same text the preview shows below.
    QCOMPARE(Value(table, "Size"), QStringLiteral("50"));
    // The digest is compared as fixed text, so any change to the fixture's page changes this value
    // too.
    QCOMPARE(Value(table, "SHA-256"),
             QStringLiteral("c2c3694445378239bdfc347381b00810ab01ad67b3d3f4d91da414a75081d812"));
    QCOMPARE(Value(table, "Sniffed type"), QStringLiteral("text/html"));
    // A plain text editor, not a rich text view: the comparison below finds the tags as
    // characters, so the page was never rendered.
    auto* preview = dialog->findChild<QPlainTextEdit*>("txtPreview");
    QVERIFY(preview != nullptr);
    QCOMPARE(preview->toPlainText(),
             QStringLiteral("<!DOCTYPE html>\n<html><body>Welcome</body></html>\n"));
}

void TestRecordFiles::exportOfSelectedRecordsNeverReplacesAFile() {
    Profile p("Content.IE5/index.dat");
    const std::string out = p.h.dir.file("out");
    // What lies in the folder beforehand stays as it is.
    Plant(out + "/manifest.csv", "planted manifest");
    Plant(out + "/www.example.com/index.htm", "planted page");
    // Three records, one of them the app.js record whose file is missing, so the report counts one
    // missing and the manifest still lists it.
    p.select({"www.example.com/", "logo.gif", "app.js"});
    // Answers the folder dialog with out and the closing message with Ok; prompts are cleared so
    // prompts[0] is this export's report.
    p.h.toolkit.folders = {out};
    p.h.toolkit.answers = {MsgAnswer::Ok};
    p.h.toolkit.prompts.clear();
    p.h.window().records().mnuRecordExportCached_Click();

    QCOMPARE(p.h.toolkit.folderTitles, std::vector<std::string>{"Export cached files"});
    QCOMPARE(p.h.toolkit.prompts.size(), std::size_t{1});
    // 2 copied plus 1 missing makes the three selected; the manifest becomes manifest_2.csv
    // because manifest.csv was already there.
    QCOMPARE(p.h.toolkit.prompts[0].text,
             "2 cached files copied to " + out +
                 "\r\n\r\nMissing: 1; not looked up (unsafe names): 0; not copied: 0\r\n"
                 "Manifest: " +
                 out + "/manifest_2.csv");
    // The page is copied as index_2.htm beside the planted index.htm; logo.gif meets no clash and
    // keeps its name.
    QCOMPARE(TreeListing(out),
             (std::vector<std::string>{"manifest.csv", "manifest_2.csv", "www.example.com",
                                       "www.example.com/index.htm", "www.example.com/index_2.htm",
                                       "www.example.com/logo.gif"}));
    QCOMPARE(ReadFile(out + "/manifest.csv"), std::string("planted manifest"));
    QCOMPARE(ReadFile(out + "/www.example.com/index.htm"), std::string("planted page"));
    QCOMPARE(ReadFile(out + "/www.example.com/index_2.htm"),
             std::string("<!DOCTYPE html>\n<html><body>Welcome</body></html>\n"));
    // A header and a row per selected record, the missing one too.
    const std::string manifest = ReadFile(out + "/manifest_2.csv");
    // 4 lines: the header and the three selected records.
    QCOMPARE(LineCount(manifest), std::size_t{4});
    QVERIFY(manifest.find("http://cdn.example.net/app.js") != std::string::npos);
}

void TestRecordFiles::exportOfTheShownRecords() {
    Profile p("Content.IE5/index.dat");
    const std::string out = p.h.dir.file("out");
    // The filter leaves the three evil.example records, all with names that are never looked up.
    p.panel().filterField().setText(QStringLiteral("evil.example"));
    p.h.toolkit.folders = {out};
    p.h.toolkit.answers = {MsgAnswer::Ok};
    p.h.toolkit.prompts.clear();
    // This command exports the records shown, not the selection.
    p.h.window().records().mnuExportCachedFiles_Click();
    QCOMPARE(p.h.toolkit.prompts.size(), std::size_t{1});
    QVERIFY2(p.h.toolkit.prompts[0].text.find("0 cached files copied") == 0 &&
                 p.h.toolkit.prompts[0].text.find("not looked up (unsafe names): 3") !=
                     std::string::npos,
             p.h.toolkit.prompts[0].text.c_str());
    // Only the manifest: the hostile names reach nothing.
    QCOMPARE(TreeListing(out), std::vector<std::string>{"manifest.csv"});
    // The manifest still has a header and a row for each of the three records.
    QCOMPARE(LineCount(ReadFile(out + "/manifest.csv")), std::size_t{4});
}

void TestRecordFiles::exportRefusesAFolderInsideTheFolderRead() {
    Profile p("Content.IE5/index.dat");
    // The Content.IE5 folder the profile was read from; the chosen output folder lies inside it.
    const std::string read = p.h.dir.file("profile/Content.IE5");
    p.select({"www.example.com/"});
    p.h.toolkit.folders = {read + "/out"};
    p.h.toolkit.answers = {MsgAnswer::Ok};
    p.h.toolkit.prompts.clear();
    p.h.window().records().mnuRecordExportCached_Click();
    QCOMPARE(p.h.toolkit.prompts.size(), std::size_t{1});
    // The message names both the chosen folder and the folder it lies in.
    QCOMPARE(p.h.toolkit.prompts[0].text,
             "Cannot write " + read + "/out: it lies inside the folder being read (" + read + ")");
    QCOMPARE(p.h.toolkit.prompts[0].icon, MsgIcon::Exclamation);
    // Refused before anything is made: the out folder does not exist afterwards.
    QVERIFY(!fs::exists(read + "/out"));
}

void TestRecordFiles::cookiesAsRowsFilterSortAndExport() {
    Profile p("Cookies/index.dat");
    RecordsPanel& panel = p.panel();
    auto* count = Child<QLabel>(p.h.window(), "lblRecordCount");
    // Turns cookie rows on: the cookies table takes the records table's place in the panel.
    Child<QAction>(p.h.window(), "mnuCookieRows")->trigger();
    QVERIFY(panel.cookieTable().isVisibleTo(&panel));
    QVERIFY(!panel.table().isVisibleTo(&panel));
    // Every cookie of the named files and of the file no record names; the
    // missing file is said beside the count.
    QVERIFY2(count->text().startsWith(QStringLiteral("4 of 4 cookies; ")),
             qPrintable(count->text()));
    QVERIFY2(count->text().contains(QStringLiteral("john@ads.example[1].txt: missing")),
             qPrintable(count->text()));
    CookiesModel& model = panel.cookies();
    const auto cell = [&](int row, int column) {
        return model.index(row, column).data().toString();
    };
    // Row 0 is SID from a file a record names: yes, and no tint. Row 3 is visited on
    // old.example.org, from the file no record names: no, and a background tint.
    QCOMPARE(cell(0, 0), QStringLiteral("SID"));
    QCOMPARE(cell(3, 0), QStringLiteral("visited"));
    QCOMPARE(cell(3, 2), QStringLiteral("old.example.org"));
    QCOMPARE(cell(3, 8), QStringLiteral("no"));  // no record names its file
    QVERIFY(model.index(3, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(cell(0, 8), QStringLiteral("yes"));
    QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());

    // Sorted by name, descending; ties keep file order.
    model.sort(0, Qt::DescendingOrder);
    // Descending in code point order, "SID" sorts below "prefs" because 'S' comes before 'p', so
    // it is last; the two visited cookies keep their file order.
    QCOMPARE((QStringList{cell(0, 0), cell(1, 0), cell(2, 0), cell(3, 0)}),
             (QStringList{"visited", "visited", "prefs", "SID"}));
    // Column 9 is the cookie's file: the first visited comes from the cut file, which lies before
    // old.example.org's file in file order.
    QCOMPARE(cell(0, 9),
             QString::fromStdString(p.h.dir.file("profile/Cookies/john@cut.example[1].txt")));

    // The filter's text finds hosts and files; the export writes the rows shown.
    panel.filterField().setText(QStringLiteral("OLD.example"));
    // Upper case in the filter's text still matches the lower case host.
    QCOMPARE(model.rowCount(), 1);
    QVERIFY2(count->text().startsWith(QStringLiteral("1 of 4 cookies")), qPrintable(count->text()));
    const std::string saved = p.h.dir.file("cookies.csv");
    p.h.toolkit.saveNames = {saved};
    // Yes answers the shown-or-all question with the rows shown; Ok answers the closing message.
    p.h.toolkit.answers = {MsgAnswer::Yes, MsgAnswer::Ok};
    Child<QAction>(p.h.window(), "mnuExportRecords")->trigger();
    const std::string csv = ReadFile(saved);
    // 2 lines: the header and the one old.example.org row.
    QCOMPARE(LineCount(csv), std::size_t{2});
    QVERIFY2(csv.find("visited") != std::string::npos &&
                 csv.find("old.example.org") != std::string::npos &&
                 csv.find("SID") == std::string::npos,
             csv.c_str());

    // Cookie rows have no case database: nothing is written.
    const std::string db = p.h.dir.file("cookies.db");
    p.h.toolkit.saveNames = {db};
    p.h.toolkit.answers = {MsgAnswer::Yes, MsgAnswer::Ok};
    Child<QAction>(p.h.window(), "mnuExportRecords")->trigger();
    // The refusal is given in the last message, and no file is made.
    QVERIFY(p.h.toolkit.prompts.back().text.find("not as a SQLite case database") !=
            std::string::npos);
    QVERIFY(!std::filesystem::exists(db));

    // Off: the records again, with the filter's text still in force.
    Child<QAction>(p.h.window(), "mnuCookieRows")->trigger();
    QVERIFY(panel.table().isVisibleTo(&panel));
    // The records' filter still holds OLD.example, which none of the three records' URLs contain:
    // 0 of 3.
    QVERIFY2(count->text().startsWith(QStringLiteral("0 of 3 records")), qPrintable(count->text()));
}

QTEST_MAIN(TestRecordFiles)
#include "tst_record_files.moc"
