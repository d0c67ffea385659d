#pragma once

#include <QObject>
#include <iosfwd>
#include <string>

#include "core/actions/result_writer.h"
#include "core/app/session.h"
#include "gui/window_services.h"

class QPoint;
class QWidget;

namespace tessaly {

class FilesModel;
class ReportList;

// The Files tab: the index files a walk found, in the order it found them.
// It owns its list and model and the commands on the selected file; the
// lists' shared menu opens where it asks (popupRequested), and a file it
// wants read goes to the window (readRequested).
class FilesTab final : public QObject {
    Q_OBJECT
  public:
    FilesTab(QWidget& parent, const MainWindowServices& services);

    ReportList& list() const { return *list_; }
    FilesModel& model() const { return *model_; }

    void show(const ListControls& shown);

    // "View file contents": after the warning, the selected file is read.
    void mnuView_Click();
    // The selected file's location on the clipboard.
    void copySelected();
    // The shell's properties of the selected file; of a file inside a disk
    // image, its own (evidence path, partition, address, times, deleted or
    // not, size and the digests of a read of it).
    void showProperties();
    // The list as Save Results writes it; `contentsFile` heads the HTML page.
    void writeResults(std::ostream& out, SaveLayout layout, const std::string& contentsFile) const;

  signals:
    void popupRequested(const QPoint& globalPos);
    void readRequested(const std::string& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainWindowServices services_;
    FilesModel* model_ = nullptr;
    ReportList* list_ = nullptr;
};

}  // namespace tessaly
