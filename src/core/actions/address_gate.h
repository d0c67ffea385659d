#pragma once

#include <functional>
#include <string>

#include "platform/toolkit.h"

namespace tessaly {

class AppLog;
class SettingsStore;

// The one way the program hands an address or a file to the desktop shell,
// so that nothing leaves the computer unlogged or while it may not.
//
// Every address (a look-up, a launch, the viewer, a page of the Help menu,
// the About box's link) is written to the log with the time:
// "Address opened: ADDRESS". While look-ups and launches are refused
// (Offline=1, or a settings file that cannot be read: see
// LookupSwitches::refusal) an address is not opened but logged as
// "Address refused: ADDRESS (REASON)", and `onRefused` is told the reason.
// A file of this computer (the help page, by its absolute path) is logged
// as "File opened: PATH" and never refused: it does not leave the machine.
// Logged texts have their control characters escaped, so that each stays on
// its own line.
class AddressGate final : public Shell {
  public:
    AddressGate(const SettingsStore& settings, AppLog& log, Shell& shell);

    // Why addresses may not leave now, read anew from the settings; empty
    // when they may.
    std::string refusal() const;

    // Opens `address` unless addresses are refused now (read anew).
    void open(const std::string& address) override;
    // Logs `address` as refused for `reason` and tells onRefused; opens
    // nothing. For a caller that has just read the refusal itself.
    void refuse(const std::string& address, const std::string& reason);
    // Opens the file at the absolute path `path` on this computer.
    void openFile(const std::string& path);
    void showProperties(const std::string& path) override;

    // Told the reason of each refusal (the window shows it).
    std::function<void(const std::string& reason)> onRefused;

  private:
    const SettingsStore& settings_;
    AppLog& log_;
    Shell& shell_;
};

}  // namespace tessaly
