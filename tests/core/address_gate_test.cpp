#include "core/actions/address_gate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/actions/lookup_services.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::TempDir;

class RecordingShell final : public Shell {
  public:
    void open(const std::string& addressOrPath) override { opened.push_back(addressOrPath); }
    void showProperties(const std::string& path) override { properties.push_back(path); }
    std::vector<std::string> opened;
    std::vector<std::string> properties;
};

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
    const std::string notRegular = "it is not a regular file";
    struct Case {
        const char* name;
        std::function<bool(const TempDir& dir, const std::string& ini)> make;
        std::string unreadable;  // why the settings cannot be read
        bool offline;
    };
    const auto write = [](std::string text) {
        return [text](const TempDir& dir, const std::string&) {
            dir.write("Tessaly.ini", text);
            return true;
        };
    };
    const Case cases[] = {
        {"missing", [](const TempDir&, const std::string&) { return true; }, "", false},
        {"Offline=0", write("[Lookups]\r\nOffline=0\r\n"), "", false},
        {"Offline=1", write("[Lookups]\r\nOffline=1\r\n"), "", true},
        {"FIFO",
         [](const TempDir&, const std::string& ini) { return ::mkfifo(ini.c_str(), 0644) == 0; },
         notRegular, false},
        {"folder",
         [](const TempDir&, const std::string& ini) {
             return std::filesystem::create_directory(ini);
         },
         notRegular, false},
        {"device",
         [](const TempDir&, const std::string& ini) {
             return ::mknod(ini.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         },
         notRegular, false},
        {"over 1 MiB",
         [](const TempDir& dir, const std::string& ini) {
             dir.write("Tessaly.ini", "[Lookups]\r\nOffline=0\r\n");
             return ::truncate(ini.c_str(), off_t{3} << 30) == 0;
         },
         "it is larger than 1048576 bytes", false},
    };
    const std::string address = "https://safeweb.example/report?name=c.example";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SettingsStore settings(dir.path());
        AppLog log(settings);
        RecordingShell shell;
        AddressGate gate(settings, log, shell);
        std::vector<std::string> told;
        gate.onRefused = [&](const std::string& reason) { told.push_back(reason); };
        const bool made = c.make(dir, settings.settingsFilePath());
        if (!made && std::string_view(c.name) == "device") continue;  // no device nodes here
        ASSERT_TRUE(made);

        const LookupSwitches switches = ReadLookupSwitches(settings);
        EXPECT_EQ(switches.offline, c.offline);
        const std::string unreadable = c.unreadable.empty()
                                           ? ""
                                           : "The settings file " + settings.settingsFilePath() +
                                                 " cannot be read (" + c.unreadable +
                                                 "): look-ups and launches are refused";
        EXPECT_EQ(switches.unreadable, unreadable);
        const std::string refusal = !unreadable.empty() ? unreadable
                                    : c.offline         ? std::string(texts::kLookupsOff)
                                                        : std::string();
        EXPECT_EQ(switches.refusal(), refusal);
        EXPECT_EQ(gate.refusal(), refusal);

        gate.open(address);
        gate.openFile("/usr/share/tessaly/help.html");
        const std::vector<std::string> opened =
            refusal.empty() ? std::vector<std::string>{address, "/usr/share/tessaly/help.html"}
                            : std::vector<std::string>{"/usr/share/tessaly/help.html"};
        EXPECT_EQ(shell.opened, opened);
        EXPECT_EQ(told,
                  refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{refusal});
        const std::string first = refusal.empty()
                                      ? "Address opened: " + address
                                      : "Address refused: " + address + " (" + refusal + ")";
        EXPECT_EQ(Messages(dir),
                  (std::vector<std::string>{first, "File opened: /usr/share/tessaly/help.html"}));
        std::filesystem::remove(settings.settingsFilePath());
    }
}

// One address, one line: what an address holds cannot forge a log line.
TEST(AddressGate, LogsAnAddressOnOneLine) {
    TempDir dir;
    SettingsStore settings(dir.path());
    AppLog log(settings);
    RecordingShell shell;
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
