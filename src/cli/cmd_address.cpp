// tessaly-cli address COMMAND ENTRY: the address a context-menu command would
// hand to the shell for one contents entry; address --list: the commands.
#include <algorithm>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/actions/addresses.h"
#include "core/actions/lookup_services.h"
#include "core/actions/url_rules.h"
#include "core/app/install_layout.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "platform/files.h"

namespace tessaly::cli {

namespace {

// The other form of the command, and the built-in commands.
std::string MoreUsage() {
    // The --list form gets its own usage line, then every command from AllUrlCommands follows
    // "Commands:" on one line, each name after a space.
    std::string lines = "       tessaly-cli address --list\nCommands:";
    for (const auto command : AllUrlCommands()) (lines += ' ') += CliName(command);
    return lines + "\n";
}

constexpr std::string_view kHelp =
    "\n"
    "Prints the address the menu command COMMAND would open for the contents entry ENTRY,\n"
    "without opening it. The look-up services, and whether look-ups are switched off, come\n"
    "from the window's settings file (sections [Services] and [Lookups]), which is only read;\n"
    "a settings file that exists and cannot be read refuses every command (exit status 1).\n"
    "\n"
    "Options:\n"
    "  --list      list every command: its name, a tab and its menu caption\n"
    "  --          end of the options (for an ENTRY that begins with '-')\n"
    "  -h, --help  show this text\n";

// The window's settings, found where the window keeps them; they are only
// read, and no folder is made for them.
SettingsStore WindowSettings() { return SettingsStore(FindAppFolder(ExecutableFolder())); }

// Prints the look-up services from the settings first, in their stored order, then the built-in
// commands; each line is a name, a tab and a caption, and one scratch string is reused for every
// Shown call.
int List(const LookupServices& lookups, std::ostream& out) {
    std::string scratch;
    for (const LookupService& service : lookups.services) {
        out << Shown(out, service.cliName, scratch) << '\t';
        out << Shown(out, service.caption, scratch) << '\n';
    }
    // Wendel and Launch are listed from their own captions rather than from the settings, so they
    // appear even when the settings list no service.
    for (const UrlCommand command : {UrlCommand::Wendel, UrlCommand::Launch}) {
        out << CliName(command) << '\t' << CaptionAsShown(Caption(command)) << '\n';
    }
    return 0;
}

}  // namespace

int RunAddress(CommandLine& line, std::ostream& out, std::ostream& err) {
    std::string name, entry;
    bool haveName = false, haveEntry = false, list = false;
    line.describe(kHelp);
    line.addUsageLines(MoreUsage());
    line.optionalOperand("COMMAND", name, haveName);
    line.optionalOperand("ENTRY", entry, haveEntry);
    line.flag("--list", list);
    // When parse returns a status, the command ends at once with that status and nothing below
    // runs.
    if (const auto done = line.parse(out, err)) return *done;
    // --list takes no COMMAND operand, while without --list both COMMAND and ENTRY are required.
    if (list && haveName) return line.mistake(err, "unexpected argument '" + name + "'");
    if (!list && !haveName) return line.mistake(err, "no COMMAND given");
    if (!list && !haveEntry) return line.mistake(err, "no ENTRY given");

    // The settings are read before any listing or look-up, because both depend on them.
    const SettingsStore settings = WindowSettings();
    // Settings that exist and cannot be read may hold Offline=1 or hide a
    // service: nothing is listed or looked up without them.
    const LookupSwitches switches = ReadLookupSwitches(settings);
    std::string scratch;
    // A non-empty unreadable text means the settings file exists but could not be read; the
    // command stops with status 1 before listing or looking anything up.
    if (!switches.unreadable.empty()) {
        err << "Error: " << Shown(err, switches.unreadable, scratch) << "\n";
        return 1;
    }
    const LookupServices lookups = ReadLookupServices(settings);
    // Services the settings name but could not use are only warned about, and the command goes on.
    for (const IgnoredService& ignored : lookups.ignored) {
        err << "Warning: " << Shown(err, IgnoredServiceLine(ignored), scratch) << "\n";
    }
    if (list) return List(lookups, out);

    // A service from the settings is matched by exact CLI name; UrlCommandFromName is asked
    // separately so that a known look-up command hidden by the settings can be told apart from an
    // unknown name.
    const auto service = std::find_if(lookups.services.begin(), lookups.services.end(),
                                      [&](const LookupService& s) { return s.cliName == name; });
    const auto command = UrlCommandFromName(name);
    // Wendel and Launch never need a service entry; any other unmatched name is either a known
    // command hidden by the settings (status 1, naming the file and section) or a usage mistake.
    if (service == lookups.services.end() && command != UrlCommand::Wendel &&
        command != UrlCommand::Launch) {
        if (command) {
            err << "Error: the look-up service '" << Shown(err, name, scratch)
                << "' is hidden by the settings ("
                << Shown(err, settings.settingsFilePath(), scratch) << ", section ["
                << settings::kServicesSection << "])\n";
            return 1;
        }
        return line.mistake(err, "unknown command '" + name + "'");
    }
    // Offline is checked only after the name is known to be valid, so an unknown name is still
    // reported as a mistake when look-ups are off, and Wendel and Launch are refused too.
    if (switches.offline) {
        err << texts::kLookupsOff << "\n";
        return 1;
    }

    AddressResult result;
    // A matching service wins over a built-in command; Wendel takes the viewer prefix stored in
    // the settings, and any other built-in gets a default-constructed third argument.
    if (service != lookups.services.end()) {
        result = LookUpAddress(*service, entry);
    } else if (*command == UrlCommand::Wendel) {
        result = ViewerAddress(StoredViewerPrefix(settings), entry);
    } else {
        result = AddressFor(*command, entry, {});
    }
    // Only Open writes to out and returns 0; each other kind writes to err and returns 1.
    switch (result.kind) {
        case AddressResult::Kind::Open:
            out << result.address << "\n";
            return 0;
        case AddressResult::Kind::InvalidUrl:
            err << "Invalid URL\n";
            return 1;
        case AddressResult::Kind::NotAnAddress:
            err << Shown(err, result.reason, scratch) << "\n";
            return 1;
        case AddressResult::Kind::Nothing:
            err << "Nothing to open: " << Shown(err, result.reason, scratch) << "\n";
            return 1;
    }
    // Reached only when result.kind holds none of the four handled kinds, which is treated as a
    // failure.
    return 1;
}

}  // namespace tessaly::cli
