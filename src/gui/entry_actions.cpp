#include "gui/entry_actions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "core/actions/url_rules.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "gui/services_dialog.h"
#include "gui/ui_text.h"

namespace tessaly {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

}  // namespace

EntryActions::EntryActions(const MainWindowServices& services, QWidget& owner)
    : QObject(&owner),
      services_(services),
      owner_(owner),
      gate_(services.settings, services.log, services.shell) {
    gate_.onRefused = [this](const std::string& reason) {
        services_.toolkit.messageBox(reason, MsgIcon::Exclamation, MsgButtons::Ok);
    };
}

void EntryActions::addToolsItems(QMenu& tools) {
    auto* servicesItem = tools.addAction(UiText(texts::kServicesItem));
    servicesItem->setObjectName("mnuServices");
    connect(servicesItem, &QAction::triggered, this, &EntryActions::mnuServices_Click);
    tools.addSeparator();
    mnuOffline_ = tools.addAction(UiText(texts::kOfflineItem));
    mnuOffline_->setObjectName("mnuOffline");
    mnuOffline_->setCheckable(true);
    connect(mnuOffline_, &QAction::triggered, this, &EntryActions::mnuOffline_Click);
    mnuConfirm_ = tools.addAction(UiText(texts::kConfirmItem));
    mnuConfirm_->setObjectName("mnuConfirm");
    mnuConfirm_->setCheckable(true);
    connect(mnuConfirm_, &QAction::triggered, this, &EntryActions::mnuConfirm_Click);
    // The checks show what the settings file says now, edited by hand or not.
    connect(&tools, &QMenu::aboutToShow, this, &EntryActions::showSwitches);
}

const LookupServices& EntryActions::lookupServices() {
    refreshLookups();
    return *lookups_;
}

void EntryActions::refreshLookups() {
    LookupServices read = ReadLookupServices(services_.settings);
    if (lookups_ == read) return;
    for (const IgnoredService& ignored : read.ignored) {
        const bool loggedBefore =
            lookups_ && std::find(lookups_->ignored.begin(), lookups_->ignored.end(), ignored) !=
                            lookups_->ignored.end();
        if (!loggedBefore) services_.log.write(IgnoredServiceLine(ignored));
    }
    const bool changed = !lookups_ || lookups_->services != read.services;
    lookups_ = std::move(read);
    if (changed) emit servicesChanged(lookups_->services);
}

std::string EntryActions::refusal() const { return gate_.refusal(); }

void EntryActions::lookUp(std::string_view entry, const MakeAddress& addressFor) {
    run(EntryCommand::LookUp, entry, addressFor);
}

void EntryActions::lookUpWith(const LookupService& service, std::string_view entry) {
    lookUp(entry, [&](std::string_view e) { return LookUpAddress(service, e); });
}

void EntryActions::viewWithWendel(std::string_view entry) {
    lookUp(entry, [this](std::string_view e) { return viewerAddress(e); });
}

AddressResult EntryActions::viewerAddress(std::string_view entry) {
    const std::string prefix = gate_.refusal().empty()
                                   ? services_.settings.viewerPrefix(DefaultWendelPrefix())
                                   : StoredViewerPrefix(services_.settings);
    return ViewerAddress(prefix, entry);
}

const LookupService* EntryActions::defaultService(UrlCommand command) {
    for (const LookupService& service : lookupServices().services) {
        if (service.builtIn == command) return &service;
    }
    return nullptr;
}

void EntryActions::launch(std::string_view entry) {
    run(EntryCommand::Launch, entry,
        [](std::string_view e) { return AddressFor(UrlCommand::Launch, e, {}); });
}

void EntryActions::run(EntryCommand command, std::string_view entry,
                       const MakeAddress& addressFor) {
    // Read now, so that a switch set by hand a moment ago counts.
    const LookupSwitches switches = ReadLookupSwitches(services_.settings);
    // Worked out also when refused: the log names what was kept in.
    const AddressResult result = addressFor(entry);
    const EntryDecision decision =
        DecideEntry(command, result, switches.refusal(), switches.confirm);
    switch (decision.kind) {
        case EntryDecision::Kind::Ask:
            if (services_.toolkit.messageBox(decision.text, MsgIcon::Question, MsgButtons::YesNo) !=
                MsgAnswer::Yes) {
                break;
            }
            [[fallthrough]];
        case EntryDecision::Kind::Open:
            gate_.open(decision.address);
            break;
        case EntryDecision::Kind::Refuse:
            if (!decision.address.empty()) {
                gate_.refuse(decision.address, decision.text);  // logged; onRefused says why
                break;
            }
            [[fallthrough]];
        case EntryDecision::Kind::Say:
            services_.toolkit.messageBox(decision.text, MsgIcon::Exclamation, MsgButtons::Ok);
            break;
        case EntryDecision::Kind::Nothing:
            break;
    }
}

void EntryActions::mnuServices_Click() {
    if (servicesDialog_) {
        servicesDialog_->raise();
        servicesDialog_->activateWindow();
        return;
    }
    auto* dialog = new ServicesDialog(services_.settings, services_.toolkit, &owner_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        services_.log.write(Str(texts::kLogServicesSaved));
        refreshLookups();
    });
    servicesDialog_ = dialog;
    dialog->open();
}

void EntryActions::mnuOffline_Click() {
    toggleSwitch(settings::kOffline, texts::kLogOffline, texts::kLogOnline);
}

void EntryActions::mnuConfirm_Click() {
    toggleSwitch(settings::kConfirm, texts::kLogConfirmOn, texts::kLogConfirmOff);
}

void EntryActions::toggleSwitch(const SettingKey& key, std::string_view onLine,
                                std::string_view offLine) {
    const LookupSwitches now = ReadLookupSwitches(services_.settings);
    const bool on = !(key.key == settings::kOffline.key ? now.offline : now.confirm);
    if (!services_.settings.write(key, on ? "1" : "0")) {
        services_.toolkit.messageBox(
            CouldNotWriteText(key, on ? "1" : "0", services_.settings.settingsFilePath()) +
                Str(texts::kSettingStays),
            MsgIcon::Exclamation, MsgButtons::Ok);
    } else {
        services_.log.write(std::string(on ? onLine : offLine));
    }
    showSwitches();
}

void EntryActions::showSwitches() {
    const LookupSwitches switches = ReadLookupSwitches(services_.settings);
    if (mnuOffline_) mnuOffline_->setChecked(switches.offline);
    if (mnuConfirm_) mnuConfirm_->setChecked(switches.confirm);
}

}  // namespace tessaly
