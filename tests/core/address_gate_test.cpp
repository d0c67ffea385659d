#include "core/actions/address_gate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/lookup_services.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"
#include "support/unreadable_settings.h"

namespace tessaly {
namespace {

using test::FakeShell;
using test::TempDir;

// The log's messages, without the time stamp ("dd-mm-yyyy hh:mm:ss ").
std::vector<std::string> Messages(const TempDir& dir) {
    std::vector<std::string> messages;
    const std::string log =
        std::filesystem::exists(dir.file("applog.log")) ? dir.read("applog.log") : std::string();
    for (std::size_t pos = 0, end; (end = log.find("\r\n", pos)) != std::string::npos;
         pos = end + 2) {
        messages.push_back(log.substr(pos + 20, end - pos - 20));
    }
    return messages;
}

// Whatever the settings say, every address is logged: opened while look-ups
// may leave, refused with the reason while Offline=1 is set or the settings
// file exists and cannot be read (it may hold Offline=1). A missing file is
// the first run, with look-ups on. The help page on disk is never refused.
TEST(AddressGate, LogsEveryAddressAndOpensItOnlyWhileLookUpsMayLeave) {
    struct Case {
        std::string name;
        std::optional<std::string> text;  // the settings file; none: missing
        std::optional<test::Unreadable> unreadable;
        bool offline = false;
    };
    std::vector<Case> cases{
        {"missing", std::nullopt, std::nullopt},
        {"Offline=0", "[Lookups]\r\nOffline=0\r\n", std::nullopt},
        {"Offline=1", "[Lookups]\r\nOffline=1\r\n", std::nullopt, true},
    };
    for (const test::Unreadable kind : test::AllUnreadable()) {
        cases.push_back({test::NameOf(kind), std::nullopt, kind});
    }
    const std::string address = "https://safeweb.example/report?name=c.example";
    const std::string help = "/usr/share/tessaly/help.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SettingsStore settings(dir.path());
        AppLog log(settings);
        FakeShell shell;
        AddressGate gate(settings, log, shell);
        std::vector<std::string> told;
        gate.onRefused = [&](const std::string& reason) { told.push_back(reason); };
        const std::string ini = settings.settingsFilePath();
        if (c.text) dir.write("Tessaly.ini", *c.text);
        if (c.unreadable &&
            !test::MakeUnreadable(*c.unreadable, ini, "[Lookups]\r\nOffline=0\r\n")) {
            ASSERT_EQ(*c.unreadable, test::Unreadable::Device);
            continue;  // no device nodes here
        }

        const LookupSwitches switches = ReadLookupSwitches(settings);
        EXPECT_EQ(switches.offline, c.offline);
        const std::string unreadable =
            c.unreadable ? test::UnreadableRefusal(*c.unreadable, ini) : std::string();
        EXPECT_EQ(switches.unreadable, unreadable);
        const std::string refusal = !unreadable.empty() ? unreadable
                                    : c.offline         ? std::string(texts::kLookupsOff)
                                                        : std::string();
        EXPECT_EQ(switches.refusal(), refusal);
        EXPECT_EQ(gate.refusal(), refusal);

        gate.open(address);
        gate.openFile(help);
        const std::vector<std::string> opened = refusal.empty()
                                                    ? std::vector<std::string>{address, help}
                                                    : std::vector<std::string>{help};
        EXPECT_EQ(shell.opened, opened);
        EXPECT_EQ(told,
                  refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{refusal});
        const std::string first = refusal.empty()
                                      ? "Address opened: " + address
                                      : "Address refused: " + address + " (" + refusal + ")";
        EXPECT_EQ(Messages(dir), (std::vector<std::string>{first, "File opened: " + help}));
        std::filesystem::remove(ini);
    }
}

// One address, one line: what an address holds cannot forge a log line.
TEST(AddressGate, LogsAnAddressOnOneLine) {
    TempDir dir;
    SettingsStore settings(dir.path());
    AppLog log(settings);
    FakeShell shell;
    AddressGate gate(settings, log, shell);
    const std::string forged = "http://x.example/\r\n01-01-2026 00:00:00 Address opened: y";
    gate.open(forged);
    EXPECT_EQ(shell.opened, std::vector<std::string>{forged});
    EXPECT_EQ(Messages(dir), std::vector<std::string>{
                                 "Address opened: http://x.example/\\x0d\\x0a01-01-2026 00:00:00 "
                                 "Address opened: y"});
    gate.showProperties("/case/index.dat");
    EXPECT_EQ(shell.properties, std::vector<std::string>{"/case/index.dat"});
}

}  // namespace
}  // namespace tessaly
