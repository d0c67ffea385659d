#include "core/actions/address_gate.h"

#include "core/actions/lookup_services.h"
#include "core/io/terminal_text.h"
#include "core/settings/app_log.h"

namespace tessaly {

namespace {

std::string Logged(std::string_view text) { return EscapeForTerminal(text, /*utf8=*/true); }

}  // namespace

AddressGate::AddressGate(const SettingsStore& settings, AppLog& log, Shell& shell)
    : settings_(settings), log_(log), shell_(shell) {}

std::string AddressGate::refusal() const { return ReadLookupSwitches(settings_).refusal(); }

void AddressGate::open(const std::string& address) {
    if (const std::string reason = refusal(); !reason.empty()) {
        refuse(address, reason);
        return;
    }
    log_.write("Address opened: " + Logged(address));
    shell_.open(address);
}

void AddressGate::refuse(const std::string& address, const std::string& reason) {
    log_.write("Address refused: " + Logged(address) + " (" + Logged(reason) + ")");
    if (onRefused) onRefused(reason);
}

void AddressGate::openFile(const std::string& path) {
    log_.write("File opened: " + Logged(path));
    shell_.open(path);
}

void AddressGate::showProperties(const std::string& path) { shell_.showProperties(path); }

}  // namespace tessaly
