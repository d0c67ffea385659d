#pragma once

#include <QObject>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/actions/result_writer.h"
#include "core/actions/url_command.h"
#include "core/app/session.h"
#include "core/ui/layout.h"
#include "gui/window_services.h"

class QLineEdit;
class QPoint;
class QWidget;

namespace tessaly {

class ContentsFindProxy;
class ContentsModel;
class ElidedLabel;
class EntryActions;
class ReportList;
class WindowPlacement;
struct LookupService;

// The Contents tab: the raw entries of the file read, with the find bar
// under the list (Ctrl+F opens it, Escape closes it) that filters its rows
// and says beside it how many rows it shows.
// It owns its list, model and find bar and the commands on the selected
// entry; look-ups and launches go through the entry actions, and the lists'
// shared menu opens where it asks (popupRequested).
class ContentsTab final : public QObject {
    Q_OBJECT
  public:
    ContentsTab(QWidget& parent, const MainWindowServices& services, EntryActions& entries);
    ~ContentsTab() override;

    ReportList& list() const { return *list_; }
    ContentsModel& model() const { return *model_; }

    // Shows the list and its find bar as the session says. The bar opened
    // filters the list; closed, it is emptied and every row shows again, the
    // row selected through it still selected.
    void show(const ListControls& shown, bool findBarOpen, bool findBarVisible);
    // Places the list in `rect`, with the find bar under it while that is open.
    void place(const WindowPlacement& placement, TwipRect rect) const;
    // The cursor into the find bar, its text selected.
    void focusFindBar();
    QLineEdit& findBar() const { return *findBar_; }
    // "17 of 200,000 rows" beside the find bar.
    QString findCountText() const;

    // The selected entry on the clipboard, launched, or looked up.
    void copySelected();
    void launchSelected();
    // Wendel, or a default look-up service as the settings now give it
    // (nothing when they hide it); Launch launches.
    void mnuUrlCommand_Click(UrlCommand command);
    void lookUpSelected(const LookupService& service);
    // Selects the row `row` of the model (every row shown) and scrolls it to
    // the middle of the list.
    void selectRow(std::size_t row);
    // The list as Save Results writes it; `contentsFile` heads the HTML page.
    void writeResults(std::ostream& out, SaveLayout layout, const std::string& contentsFile) const;

  signals:
    void popupRequested(const QPoint& globalPos);
    // Ctrl+F on the list, Escape in the find bar.
    void findBarOpenAsked();
    void findBarCloseAsked();
    // The find bar opened or closed: the list's place changes.
    void findBarToggled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void openFindBar();
    void closeFindBar();
    // The selected entry's bytes, if a row is selected.
    std::optional<std::string_view> selectedEntry() const;

    MainWindowServices services_;
    EntryActions& entries_;
    ContentsModel* model_ = nullptr;
    ReportList* list_ = nullptr;
    QLineEdit* findBar_ = nullptr;
    ElidedLabel* findCount_ = nullptr;
    ContentsFindProxy* findProxy_ = nullptr;
    bool findOpen_ = false;
};

}  // namespace tessaly
