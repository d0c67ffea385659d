#include "gui/help_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "core/actions/address_gate.h"
#include "core/actions/addresses.h"
#include "core/app/install_layout.h"
#include "core/ui/texts.h"
#include "gui/about_dialog.h"
#include "gui/ui_text.h"

namespace tessaly {

HelpMenu::HelpMenu(QMenuBar& bar, const MainWindowServices& services, AddressGate& gate,
                   QWidget& owner)
    : QObject(&owner), services_(services), gate_(gate), owner_(owner) {
    auto* help = bar.addMenu(UiText(texts::kHelpMenu));
    auto add = [&](const char* name, const QString& caption, void (HelpMenu::*slot)()) {
        auto* action = help->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto* contents =
        add("mnuContent", UiText(texts::kHelpContentsItem), &HelpMenu::mnuContent_Click);
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WindowShortcut);
    help->addSeparator();
    add("mnuHomepage", UiText(texts::kHomepageItem), &HelpMenu::mnuHomepage_Click);
    add("mnuSupport", UiText(texts::kSupportItem), &HelpMenu::mnuSupport_Click);
    help->addSeparator();
    add("mnuAbout", UiText(texts::kAboutItem), &HelpMenu::mnuAbout_Click);
}

void HelpMenu::mnuContent_Click() {
    const std::string help = FindHelpPage(services_.applicationFolder);
    if (!help.empty()) {
        gate_.openFile(help);
    } else if (services_.toolkit.messageBox(std::string(texts::kNoHelpFiles), MsgIcon::Exclamation,
                                            MsgButtons::YesNo) == MsgAnswer::Yes) {
        gate_.open(KnowledgeBaseAddress());
    }
}

void HelpMenu::mnuHomepage_Click() { gate_.open(ProductPageAddress()); }
void HelpMenu::mnuSupport_Click() { gate_.open(KnowledgeBaseAddress()); }

void HelpMenu::mnuAbout_Click() {
    if (!about_) about_ = CreateAboutDialog(&owner_, gate_);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void HelpMenu::closeAbout() {
    if (about_) about_->close();
}

}  // namespace tessaly
