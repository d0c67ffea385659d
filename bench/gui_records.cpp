// The Records tab with a very large file: writes an index.dat of N records
// (generated, 1,000,000 by default), opens it in the real window (offscreen)
// as a user would, and prints one line per figure. With FILES above 1 the
// records are split over that many index files in folders of their own,
// the folder is searched and File > "Read all found files" reads them all
// into one list:
//
//   all rows shown: N ms     from the extraction's (or the read of all
//                            files') start to the Records tab holding every
//                            record
//   longest stall: N ms      the longest the user-interface thread went
//                            without handling a timer tick while loading
//   filter keystroke: N ms   one character typed in the filter box (every
//                            record looked at) to the repainted table
//   sort by time: N ms       a click on the first time column's header to the
//                            repainted table
//   sort by file: N ms       the same on the File column (FILES above 1)
//   bytes per record: N      the records' peak memory (table, shown order and
//                            the sort's keys) beyond their location bytes
//
//   gui_records [RECORDS [FILES]]
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gui/main_window.h"
#include "gui/records/records_panel.h"
#include "gui/records/records_tab.h"
#include "quiet_services.h"
#include "support/index_dat_writer.h"
#include "support/temp_dir.h"

namespace {

long long Since(const QElapsedTimer& t) { return static_cast<long long>(t.elapsed()); }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const std::size_t files =
        std::max<std::size_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1, 1);

    tessaly::test::TempDir dir;
    const std::string path = dir.file("index.dat");
    if (files == 1) {
        if (!tessaly::test::WriteIndexDat(
                path, tessaly::test::GenerateIndexDatEntries(records, 20130310), {0, 1, false})) {
            std::fprintf(stderr, "Error: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // Many files: each its share of the records, one folder each.
    for (std::size_t f = 0; files > 1 && f < files; ++f) {
        const std::size_t count = records / files + (f < records % files ? 1 : 0);
        const std::string file =
            dir.file("evidence/user" + std::to_string(1000 + f) + "/index.dat");
        dir.write("evidence/user" + std::to_string(1000 + f) + "/index.dat", "");
        if (!tessaly::test::WriteIndexDat(
                file, tessaly::test::GenerateIndexDatEntries(count, 20130310 + f), {0, 1, false})) {
            std::fprintf(stderr, "Error: cannot write %s\n", file.c_str());
            return 1;
        }
    }

    tessaly::bench::QuietWindow quiet(dir.path());
    tessaly::MainWindow& window = quiet.window;
    tessaly::RecordsPanel& panel = window.records().panel();
    tessaly::RecordsModel& model = panel.model();

    qint64 worstGap = 0;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { worstGap = std::max(worstGap, sinceTick.restart()); });

    total.start();
    sinceTick.start();
    ticker.start();
    bool done = false;
    QObject::connect(&window, &tessaly::MainWindow::workFinished, [&] { done = true; });
    if (files == 1) {
        window.ExtractContents(path, tessaly::ExtractFrom::FilesList);
    } else {
        // The search first, outside the figures.
        ticker.stop();
        window.openPath(dir.file("evidence"));
        while (!done) QApplication::processEvents(QEventLoop::AllEvents, 50);
        done = false;
        total.restart();
        sinceTick.restart();
        worstGap = 0;
        ticker.start();
        window.mnuReadAll_Click();
    }
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 50);
    window.lblRecords_Click();
    panel.table().viewport()->repaint();
    const long long shown = Since(total);
    ticker.stop();
    const std::size_t loaded = model.total();

    // One keystroke: every record is looked at.
    QElapsedTimer keystroke;
    keystroke.start();
    panel.filterField().setText(QStringLiteral("e"));
    panel.table().viewport()->repaint();
    const long long filtered = Since(keystroke);
    panel.filterField().clear();

    QElapsedTimer sort;
    sort.start();
    panel.table().header()->setSortIndicator(static_cast<int>(tessaly::RecordColumn::FirstTime),
                                             Qt::AscendingOrder);
    panel.table().viewport()->repaint();
    const long long sorted = Since(sort);

    long long sortedByFile = -1;
    if (files > 1) {
        QElapsedTimer byFile;
        byFile.start();
        panel.table().header()->setSortIndicator(static_cast<int>(tessaly::RecordColumn::File),
                                                 Qt::AscendingOrder);
        panel.table().viewport()->repaint();
        sortedByFile = Since(byFile);
    }

    // The table's bytes, the shown order (two arrays of 4 bytes a record)
    // and, at the sort's peak, its keys (8 bytes) and its merge buffer (4).
    const tessaly::RecordTable& table = model.list().table();
    std::size_t locationBytes = 0;
    for (std::size_t i = 0; i < table.size(); ++i) locationBytes += table.location(i).size();
    const std::size_t peak = table.heldBytes() + loaded * (4 + 4 + 8 + 4);
    const std::size_t perRecord = loaded ? (peak - std::min(peak, locationBytes)) / loaded : 0;

    std::printf("records read: %zu of %zu from %zu files (%zu in the table)\n", loaded, records,
                files, table.sources().size());
    std::printf("all rows shown: %lld ms\n", shown);
    std::printf("longest stall: %lld ms\n", static_cast<long long>(worstGap));
    std::printf("filter keystroke: %lld ms\n", filtered);
    std::printf("sort by time: %lld ms\n", sorted);
    if (files > 1) std::printf("sort by file: %lld ms\n", sortedByFile);
    std::printf("bytes per record: %zu\n", perRecord);
    window.close();
    return loaded == records ? 0 : 1;
}
