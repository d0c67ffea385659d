/*
 * Test doubles and a harness for the GUI tests. FakeToolkit records every message box, file
 * dialog, folder picker, clipboard text and popup menu, and answers them from queues that tests
 * fill beforehand. Harness builds a MainWindow over a temp folder with that fake toolkit, drives
 * start-up and search, and polls until the window is no longer busy. On destruction it fails the
 * test for any prompt that had no scripted answer. Free helpers build index-like entry bytes and
 * send mouse presses to list views.
 */
#include "support/fakes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <fstream>
#include <sstream>

namespace tessaly::test {

// An Ok-only box consumes no scripted answer. Any other box takes the front answer, or, when none
// is queued, is recorded as unexpected and answered No for YesNo and Cancel otherwise.
MsgAnswer FakeToolkit::messageBox(const std::string& text, MsgIcon icon, MsgButtons buttons) {
    prompts.push_back({text, icon, buttons});
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    if (answers.empty()) {
        unexpected.push_back(text);
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
}

namespace {

// The next scripted answer of a dialog; a dialog the script has no answer
// for is recorded as unexpected and cancelled.
std::string NextName(std::deque<std::string>& names, std::vector<std::string>& unexpected,
                     const std::string& dialog) {
    // The empty string returned here is what the window receives as a cancelled dialog.
    if (names.empty()) {
        unexpected.push_back(dialog);
        return {};
    }
    std::string name = names.front();
    names.pop_front();
    return name;
}

}  // namespace

// The call is recorded before the name is taken, so tests can check title, filter and folder even
// for an unscripted dialog.
std::string FakeToolkit::saveFileName(const std::string& title, const std::string& filter,
                                      const std::string& initialFolder) {
    saveCalls.push_back({title, filter, initialFolder});
    return NextName(saveNames, unexpected, "save dialog: " + title);
}

std::string FakeToolkit::openFileName(const std::string& title) {
    openTitles.push_back(title);
    return NextName(openNames, unexpected, "open dialog: " + title);
}

std::string FakeToolkit::pickFolder(const std::string& title) {
    folderTitles.push_back(title);
    return NextName(folders, unexpected, "folder picker: " + title);
}

void FakeToolkit::setClipboardText(const std::string& text) { clipboard.push_back(text); }

// Snapshots every named action, recursing into submenus, and then triggers the action whose name
// equals `choose` if it is enabled. A submenu is stored under its own object name, with the state
// of the action that opens it.
void FakeToolkit::popup(QMenu& menu, const QPoint&) {
    MenuSnapshot snap;
    QAction* chosen = nullptr;
    // The lambda takes itself as `self` so that it can recurse.
    const auto record = [&](const auto& self, QMenu& m) -> void {
        for (QAction* a : m.actions()) {
            if (!a->objectName().isEmpty()) {
                snap[a->objectName()] = {a->isEnabled(), a->text(), a->toolTip(), a->isVisible()};
            }
            // If several enabled actions share the name, the last one visited is triggered.
            if (a->objectName() == choose && a->isEnabled()) chosen = a;
            if (a->menu()) {
                snap[a->menu()->objectName()] = {a->isEnabled(), a->text(), a->toolTip(),
                                                 a->isVisible()};
                self(self, *a->menu());
            }
        }
    };
    record(record, menu);
    popups.push_back(snap);
    // `choose` is cleared, so a later popup triggers nothing unless a test sets it again. The
    // trigger comes after the snapshot, so the snapshot shows the menu as it was offered.
    choose.clear();
    if (chosen) chosen->trigger();
}

// Adds one QTest data row per Unreadable kind, named by NameOf, under the column "kind".
void AddUnreadableRows() {
    QTest::addColumn<Unreadable>("kind");
    for (const Unreadable kind : AllUnreadable()) QTest::newRow(NameOf(kind)) << kind;
}

// Settings and log live in the temp folder. The fake toolkit fills two of the window's service
// slots.
Harness::Harness() : settings(dir.path()), log(settings) {
    window_ = std::make_unique<MainWindow>(
        MainWindowServices{settings, log, toolkit, shell, toolkit, dir.path()});
}

// The window is closed and destroyed first, so prompts raised while it closes are also reported.
Harness::~Harness() {
    if (window_) {
        window_->close();
        window_.reset();
    }
    // A prompt no test asked for is a failure of the test that met it.
    for (const std::string& text : toolkit.unexpected) {
        QTest::qFail(("unexpected prompt: " + text).c_str(), __FILE__, __LINE__);
    }
}

std::vector<std::string> Harness::logLines() const {
    std::ifstream in(log.defaultPath(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    // Carriage returns are stripped so files with CRLF line ends compare like LF ones. Lines
    // shorter than the timestamp are kept whole.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "dd-mm-yyyy hh:mm:ss " is twenty characters.
        lines.push_back(line.size() >= 20 ? line.substr(20) : line);
    }
    return lines;
}

std::string Harness::settingsText() const {
    std::ifstream in(settings.settingsFilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls `busy()`, processing events in 20 ms slices with 5 ms waits, and returns false once
// `timeoutMs` has passed. The last processEvents flushes work queued as the window went idle.
bool Harness::waitIdle(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (window_->busy()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    QCoreApplication::processEvents();
    return true;
}

bool Harness::startUpShown(const std::string& commandLineText, int timeoutMs) {
    window_->startUp(commandLineText);
    window_->show();
    return waitIdle(timeoutMs);
}

// Starts with an empty command line, types the root into the search box and calls the click
// handler directly, then waits until idle.
bool Harness::searchShown(const std::string& root) {
    window_->startUp("");
    window_->show();
    Child<QLineEdit>(*window_, "txtSearchIn")->setText(QString::fromStdString(root));
    window_->lblSearch_Click();
    return waitIdle();
}

// Builds a 64-byte header of 0x01, then each entry padded or cut to 150 bytes with NULs, then 200
// NULs. For example, two entries give 64 + 300 + 200 = 564 bytes.
std::string EntriesFile(const std::vector<std::string>& entries) {
    std::string bytes(64, '\x01');
    for (std::string entry : entries) {
        entry.resize(150, '\0');
        bytes += entry;
    }
    return bytes + std::string(200, '\0');
}

// Presses at the centre of `row` when `list` is a ReportList and the row exists, otherwise at
// (5,5). Item views take mouse events on their viewport. Only a press is sent, no release.
void PressOnList(QWidget* list, Qt::MouseButton button, Qt::MouseButtons buttons, int row) {
    auto* view = qobject_cast<ReportList*>(list);
    QPoint pos(5, 5);
    if (view && row >= 0 && row < view->model()->rowCount()) {
        pos = view->visualRect(view->model()->index(row, 0)).center();
    }
    QWidget* target = view ? view->viewport() : list;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), target->mapToGlobal(QPointF(pos)),
                      button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace tessaly::test
