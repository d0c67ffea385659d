#include "gui/save_file.h"

#include "core/app/startup.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "images/target.h"
#include "platform/files.h"
#include "platform/safe_save.h"
#include "platform/toolkit.h"

namespace tessaly {

SaveResult SaveNeverOver(const std::string& name, const std::function<void(std::ostream&)>& write,
                         const std::vector<std::string>& readFrom) {
    std::vector<std::string> files;
    for (const std::string& path : readFrom) {
        if (path.empty()) continue;
        for (std::string& file : FilesReadFor(path)) files.push_back(std::move(file));
    }
    // A writer that cannot make its output (a case database SQLite could not
    // build) throws WriteFailed: nothing is saved, and the reason is said.
    try {
        return SaveAtomically(name, write, {.readFrom = files});
    } catch (const WriteFailed& failed) {
        return {false, failed.reason};
    }
}

bool SayIfNotSaved(Toolkit& toolkit, const std::string& name, const SaveResult& result) {
    if (!result.ok) {
        toolkit.messageBox(std::string(texts::kCouldNotSave) + name + "\r\n\r\n" + result.reason +
                               std::string(texts::kNothingChanged),
                           MsgIcon::Exclamation, MsgButtons::Ok);
    }
    return result.ok;
}

bool SaveOrSay(Toolkit& toolkit, const std::string& name,
               const std::function<void(std::ostream&)>& write,
               const std::vector<std::string>& readFrom) {
    return SayIfNotSaved(toolkit, name, SaveNeverOver(name, write, readFrom));
}

void SaveResults(const MainWindowServices& services, std::string_view title,
                 const std::vector<std::string>& readFrom,
                 const std::function<void(std::ostream&, SaveLayout)>& write) {
    const std::string last = services.settings.read(settings::kSaveFolder, "");
    const std::string name = services.toolkit.saveFileName(
        std::string(title), std::string(texts::kSaveFilter),
        !last.empty() && FolderExists(last) ? last : services.toolkit.documentsFolder());
    if (name.empty()) return;
    const SaveLayout layout = LayoutForFileName(name);
    if (!SaveOrSay(
            services.toolkit, name, [&](std::ostream& out) { write(out, layout); }, readFrom)) {
        return;
    }
    if (!services.settings.write(settings::kSaveFolder, FolderOf(name))) {
        services.log.write(std::string(texts::kLogSaveFolderNotKept) +
                           services.settings.settingsFilePath());
    }
    services.toolkit.messageBox(std::string(texts::kFileSavedAs) + name, MsgIcon::Information,
                                MsgButtons::Ok);
}

}  // namespace tessaly
