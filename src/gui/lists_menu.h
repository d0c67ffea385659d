#pragma once

#include <QObject>
#include <memory>

#include "core/ui/list_kind.h"
#include "gui/window_services.h"

class QMenu;
class QPoint;
class QWidget;

namespace tessaly {

class ContentsTab;
class ContextMenu;
class EntryActions;
class FilesTab;
class Session;
struct MenuRow;

// The Files and Contents lists' shared popup menu (mnuMain, never in the menu
// bar): built from ContextMenuRows(), its items set for the list it opens on,
// the look-up services of the settings in its submenu. Its commands act on
// the list the session shows, as they always have: Copy on either, Launch on
// the contents list only, the file's properties on the files list only, Save
// Results on the list showing; each list does the work.
class ListsMenu final : public QObject {
    Q_OBJECT
  public:
    ListsMenu(QWidget& owner, const MainWindowServices& services, const Session& session,
              EntryActions& entries, FilesTab& files, ContentsTab& contents);
    ~ListsMenu() override;

    QMenu* menu() const;
    // Opens the menu for `list` (with rows) at a screen position, its items
    // set for that list, the switches and its selection.
    void popupOn(ListKind list, const QPoint& globalPos);

    void mnuSaveResults_Click();
    void mnuCopy_Click();
    void mnuOpen_Click();
    void mnuProperties_Click();

  private:
    void run(const MenuRow& row);

    MainWindowServices services_;
    const Session& session_;
    EntryActions& entries_;
    FilesTab& files_;
    ContentsTab& contents_;
    std::unique_ptr<ContextMenu> menu_;
};

}  // namespace tessaly
