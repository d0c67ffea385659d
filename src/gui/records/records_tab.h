#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/app/session.h"
#include "core/evidence/source_table.h"
#include "core/records/record.h"
#include "gui/window_services.h"

class QAction;
class QMenu;
class QPoint;
class QStatusBar;
class QWidget;

namespace tessaly {

class ElidedLabel;
class EntryActions;
class RecordsPanel;
struct RecordExportFormat;
struct RecordsRead;

// The Records tab: the records of the file read, with their filter row and
// timeline (the RecordsPanel), the count of rows shown in the status line,
// its own popup menu and the commands on the selected records. Look-ups and
// launches go through the entry actions; "Show raw entry" reads the record's
// blocks from its file again and shows them in hex.
class RecordsTab final : public QObject {
    Q_OBJECT
  public:
    RecordsTab(QWidget& parent, QStatusBar& status, const MainWindowServices& services,
               EntryActions& entries);

    RecordsPanel& panel() const { return *panel_; }
    QMenu* menu() const { return menu_; }
    // Every record read, shown or not.
    std::size_t total() const;

    // File > "Export records..." and "Export cached files..." (on while
    // records are shown) and View >
    // "Show times in local time".
    void addFileItems(QMenu& file);
    void addViewItems(QMenu& view);
    // Takes the time zone switch from the settings.
    void load();
    void show(const ListControls& shown);
    // The records a read delivered (none: an empty list), logged.
    void take(const RecordsRead& records);

    // The commands act on the records of the selected rows, found through
    // RecordsPanel::selectedRecords() and currentRecord().
    void mnuLocalTime_Click();
    // View > "Show cookies as rows": on, the cookies of the cookie files of
    // the file read (ReadCookiesOfIndex) are read and listed in place of its
    // records; Export records writes them; off, the records show again.
    void mnuCookieRows_Click();
    void mnuExportRecords_Click();
    // Export cached files: of the records shown (File menu), of the selected
    // records (the records list's menu).
    void mnuExportCachedFiles_Click();
    void mnuRecordExportCached_Click();
    void mnuCopyRows_Click();
    void mnuShowRawEntry_Click();
    void mnuRecordProperties_Click();
    void mnuRecordCopy_Click();
    void mnuRecordLaunch_Click();

  signals:
    // The number of records changed (a read, or none after Back).
    void countChanged(std::size_t records);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenu();
    void popup(const QPoint& globalPos);
    void showCount();
    // Reads the cookie rows of the file read when they are asked for.
    void showCookieRows();
    // Writes the cookie rows (every one, or those shown) to `name`.
    bool exportCookies(const std::string& name, const RecordExportFormat& format, bool all);
    // Remembers the folder exported to for the next export.
    void keepExportFolder(const std::string& name);
    // The address a look-up or a launch takes from the current record.
    void withCurrentEntry(const std::function<void(std::string_view entry)>& run);

    MainWindowServices services_;
    EntryActions& entries_;
    RecordsPanel* panel_ = nullptr;
    ElidedLabel* count_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* servicesMenu_ = nullptr;
    std::vector<QAction*> serviceActions_;
    std::vector<QAction*> addressActions_;
    QAction* showRawEntry_ = nullptr;  // an index file's record only: a database row has no blocks
    QAction* localTime_ = nullptr;
    QAction* cookieRows_ = nullptr;
    QString cookieNotes_;  // what the read of the cookie files said
    // What the last read said of its file as a whole, after the count.
    QString notes_;
    // The file the records were read from, as the case database's sources
    // table lists it: its size, and its digests when the read went to its end.
    SourceRead source_;
};

}  // namespace tessaly
