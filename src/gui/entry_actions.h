#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/address_gate.h"
#include "core/actions/addresses.h"
#include "core/actions/entry_decision.h"
#include "core/actions/lookup_services.h"
#include "core/actions/url_command.h"
#include "core/settings/setting_keys.h"
#include "gui/window_services.h"

class QAction;
class QMenu;
class QWidget;

namespace tessaly {

// What every list does with an entry that leaves the machine: the look-ups,
// Wendel and Launch. It holds the one gate by which every address and file
// reaches the desktop shell, also those of the Help menu and the About box:
// each is logged, opened or refused (AddressGate). It keeps the look-up
// services as the settings give them and the switches of the Tools menu
// (Work offline, Ask before each look-up), read anew each time so that a
// switch set by hand a moment ago counts.
class EntryActions final : public QObject {
    Q_OBJECT
  public:
    using MakeAddress = std::function<AddressResult(std::string_view entry)>;

    // Message boxes and dialogs open over `owner`.
    EntryActions(const MainWindowServices& services, QWidget& owner);

    // The Tools menu's items: the services dialog and the two switches, their
    // checks showing what the settings file says whenever the menu opens.
    void addToolsItems(QMenu& tools);

    // The look-up services as the settings give them now (read anew).
    const LookupServices& lookupServices();
    // Reads the look-up services anew; when they changed, servicesChanged()
    // says so and each key they ignore is logged once.
    void refreshLookups();
    // Why the items that open an address are switched off (Work offline, or
    // a settings file that cannot be read); empty while look-ups are allowed.
    std::string refusal() const;

    // The gate every address and file passes on its way to the shell; a
    // refusal is said over the owner.
    AddressGate& gate() { return gate_; }

    // Refused with the reason while look-ups are refused (the address it
    // would have opened is logged as refused), asked about with the exact
    // address while Confirm is on, then opened (or refused as `addressFor`
    // says).
    void lookUp(std::string_view entry, const MakeAddress& addressFor);
    void lookUpWith(const LookupService& service, std::string_view entry);
    // Wendel, with the viewer prefix of the settings (refused when it
    // cannot be used).
    void viewWithWendel(std::string_view entry);
    // The default service of `command` as the settings now give it; null
    // when they hide it.
    const LookupService* defaultService(UrlCommand command);
    // Asks with the address, then opens the entry itself.
    void launch(std::string_view entry);

    void mnuServices_Click();
    void mnuOffline_Click();
    void mnuConfirm_Click();

  signals:
    // The services of the settings are not those read before.
    void servicesChanged(const std::vector<tessaly::LookupService>& services);

  private:
    // Decides (DecideEntry) and does what `command` comes to for `entry`;
    // nothing is made of the entry while look-ups are switched off.
    void run(EntryCommand command, std::string_view entry, const MakeAddress& addressFor);
    // Flips a [Lookups] switch from what the file says now; a switch that
    // cannot be written is said, and the menu shows what still holds.
    void toggleSwitch(const SettingKey& key, std::string_view onLine, std::string_view offLine);
    void showSwitches();
    // The Wendel viewer's address for an entry. The default prefix is stored
    // on first use only when it may be used.
    AddressResult viewerAddress(std::string_view entry);

    MainWindowServices services_;
    QWidget& owner_;
    AddressGate gate_;
    std::optional<LookupServices> lookups_;  // as last read
    QPointer<QWidget> servicesDialog_;
    QAction* mnuOffline_ = nullptr;
    QAction* mnuConfirm_ = nullptr;
};

}  // namespace tessaly
