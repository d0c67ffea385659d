#include "gui/lists_menu.h"

#include <QMenu>

#include "core/app/session.h"
#include "core/settings/app_log.h"
#include "core/ui/menu_state.h"
#include "core/ui/texts.h"
#include "gui/contents/contents_tab.h"
#include "gui/context_menu.h"
#include "gui/entry_actions.h"
#include "gui/files/files_tab.h"
#include "gui/save_file.h"
#include "gui/widgets.h"

namespace tessaly {

ListsMenu::ListsMenu(QWidget& owner, const MainWindowServices& services, const Session& session,
                     EntryActions& entries, FilesTab& files, ContentsTab& contents)
    : QObject(&owner),
      services_(services),
      session_(session),
      entries_(entries),
      files_(files),
      contents_(contents),
      menu_(std::make_unique<ContextMenu>(
          owner, [this](const MenuRow& row) { run(row); },
          [this](const LookupService& service) { contents_.lookUpSelected(service); })) {
    connect(&entries_, &EntryActions::servicesChanged, this,
            [this](const std::vector<LookupService>& read) { menu_->setServices(read); });
    connect(&files_, &FilesTab::popupRequested, this,
            [this](const QPoint& at) { popupOn(ListKind::Files, at); });
    connect(&contents_, &ContentsTab::popupRequested, this,
            [this](const QPoint& at) { popupOn(ListKind::Contents, at); });
}

ListsMenu::~ListsMenu() = default;

QMenu* ListsMenu::menu() const { return menu_->menu(); }

void ListsMenu::popupOn(ListKind list, const QPoint& globalPos) {
    const ReportList& view = list == ListKind::Files ? files_.list() : contents_.list();
    if (!OpensPopup(true, static_cast<std::size_t>(view.model()->rowCount()))) return;
    entries_.refreshLookups();
    menu_->prepareFor(list, entries_.refusal(), SelectedSourceRow(view) >= 0);
    services_.popper.popup(*menu_->menu(), globalPos);
}

void ListsMenu::run(const MenuRow& row) {
    switch (row.command) {
        case MenuCommand::ViewFileContents:
            files_.mnuView_Click();
            break;
        case MenuCommand::LookUp:
            contents_.mnuUrlCommand_Click(row.url);
            break;
        case MenuCommand::SaveResults:
            mnuSaveResults_Click();
            break;
        case MenuCommand::Copy:
            mnuCopy_Click();
            break;
        case MenuCommand::Launch:
            mnuOpen_Click();
            break;
        case MenuCommand::Properties:
            mnuProperties_Click();
            break;
        case MenuCommand::None:
            break;
    }
}

void ListsMenu::mnuSaveResults_Click() {
    const View view = session_.view();
    if (view != View::Files && view != View::Contents) {
        services_.toolkit.messageBox(std::string(texts::kSaveInvalidView), MsgIcon::Exclamation,
                                     MsgButtons::Ok);
        services_.log.write(std::string(texts::kSaveInvalidView));
        return;
    }
    const bool files = view == View::Files;
    const std::string& contentsFile = session_.contentsFile();
    // Never over the file read, nor over the folder or image searched.
    SaveResults(services_, files ? texts::kSaveResultsTitle : texts::kSaveContentsTitle,
                {contentsFile, session_.searchedRoot()}, [&](std::ostream& out, SaveLayout layout) {
                    if (files) {
                        files_.writeResults(out, layout, contentsFile);
                    } else {
                        contents_.writeResults(out, layout, contentsFile);
                    }
                });
}

void ListsMenu::mnuCopy_Click() {
    if (session_.view() == View::Files) {
        files_.copySelected();
    } else if (session_.view() == View::Contents) {
        contents_.copySelected();
    }
}

void ListsMenu::mnuOpen_Click() {
    if (session_.view() != View::Files) contents_.launchSelected();
}

void ListsMenu::mnuProperties_Click() {
    if (session_.view() != View::Contents) files_.showProperties();
}

}  // namespace tessaly
