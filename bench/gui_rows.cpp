// How the window copes with a very large extraction: writes a file holding
// N entries back to back, scans it in the real window (offscreen) and reports
// the total time, the longest the user-interface thread went without
// handling a timer tick (a stall the user would feel), and the rows shown.
// Then it opens the find bar and types into it, a key at a time, and reports
// each keystroke's time to the repainted list with the rows it shows (the
// first keys match every row, the last one row, and the Backspaces widen
// the filter back from rows spread over the list to every row).
//
//   gui_rows [ROWS]      (default 1,500,000)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/contents/contents_model.h"
#include "gui/contents/contents_tab.h"
#include "gui/main_window.h"
#include "gui/widgets.h"
#include "quiet_services.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1500000;

    tessaly::test::TempDir dir;
    {
        std::ofstream out(dir.file("index.dat"), std::ios::binary);
        std::string entry(150, '\0');
        for (long i = 0; i < rows; ++i) {
            const std::string url =
                "http://host" + std::to_string(i % 9973) + ".example/p/" + std::to_string(i);
            std::fill(entry.begin(), entry.end(), '\0');
            entry.replace(0, url.size(), url);
            out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
        }
    }

    tessaly::bench::QuietWindow quiet(dir.path());
    tessaly::MainWindow& window = quiet.window;

    qint64 worstGap = 0;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap > 200)
            std::printf("  stall of %lld ms at %.2f s, %d rows\n", static_cast<long long>(gap),
                        static_cast<double>(total.elapsed()) / 1000.0,
                        window.contents().model().rowCount());
        worstGap = std::max(worstGap, gap);
    });

    total.start();
    sinceTick.start();
    ticker.start();
    bool done = false;
    QObject::connect(&window, &tessaly::MainWindow::workFinished, [&] { done = true; });
    window.ExtractContents(dir.file("index.dat"));
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ticker.stop();

    std::printf("rows shown: %d of %ld\n", window.contents().model().rowCount(), rows);
    std::printf("total: %.2f s\n", static_cast<double>(total.elapsed()) / 1000.0);
    std::printf("longest user-interface stall: %lld ms\n", static_cast<long long>(worstGap));

    // The find bar: opened as by Ctrl+F on the list, then the keys of a row's address,
    // each to the repainted list; then Backspace, which widens the filter
    // again, down to the first key that matched a tenth of the rows and
    // past it, from rows spread all over the list back to every row.
    tessaly::ReportList& list = window.contents().list();
    list.setFocus();
    // A row selected, as a user reading the list has one.
    list.selectRow(static_cast<int>(rows / 2));
    emit window.contents().findBarOpenAsked();  // Ctrl+F, also in a window not active
    auto* bar = window.findChild<QLineEdit*>(QStringLiteral("txtFindContents"));
    if (!bar || !bar->isVisible()) {
        std::fprintf(stderr, "Error: the find bar did not open\n");
        return 1;
    }
    const std::string last =
        "host" + std::to_string((rows - 1) % 9973) + ".example/p/" + std::to_string(rows - 1);
    std::vector<std::pair<std::string, Qt::Key>> keys;
    for (const char c : last) keys.emplace_back(std::string(1, c), Qt::Key_unknown);
    for (std::size_t i = 0; i + 4 < last.size(); ++i)
        keys.emplace_back("(backspace)", Qt::Key_Backspace);
    qint64 worstKey = 0;
    for (const auto& [text, key] : keys) {
        QElapsedTimer keystroke;
        keystroke.start();
        if (key == Qt::Key_Backspace) {
            QTest::keyClick(bar, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(bar, QString::fromStdString(text));
        }
        // What the key left queued (the view's layout, its header) runs
        // before the list is drawn, as the event loop would run it.
        QApplication::processEvents();
        list.viewport()->repaint();
        const qint64 took = keystroke.elapsed();
        worstKey = std::max(worstKey, took);
        std::printf("  find key %-12s %5lld ms, %d rows shown\n", text.c_str(),
                    static_cast<long long>(took), list.model()->rowCount());
    }
    std::printf("longest find keystroke: %lld ms\n", static_cast<long long>(worstKey));
    window.close();
    return window.contents().model().rowCount() == rows ? 0 : 1;
}
