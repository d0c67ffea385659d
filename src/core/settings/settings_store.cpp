/*
 * Keeps the program's settings in one INI file named after the title inside the application
 * folder, and passes each read and write to the ini functions. The file path is rebuilt on every
 * call, so no state other than the folder is shared. viewerPrefix reads, and on an empty result
 * stores the default and reads it back.
 */
#include "core/settings/settings_store.h"

#include <algorithm>
#include <utility>

#include "core/app/identity.h"
#include "core/settings/ini_file.h"
#include "core/ui/texts.h"

namespace tessaly {

std::string CouldNotWriteText(const SettingKey& key, std::string_view value,
                              const std::string& file) {
    // Only key.key goes into the text and the section is left out, so the text reads
    // kCouldNotWrite + "Offline" + "=" + "1" + kTo + the file path.
    return std::string(texts::kCouldNotWrite) + std::string(key.key) + "=" + std::string(value) +
           std::string(texts::kTo) + file;
}

std::string SettingsFileName(std::string_view title) {
    std::string name(title);
    // Only spaces are replaced; any other character of the title is kept as it is.
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".ini";
}

SettingsStore::SettingsStore(std::string appFolder) : appFolder_(std::move(appFolder)) {}

const std::string& SettingsStore::appFolder() const { return appFolder_; }

std::string SettingsStore::settingsFilePath() const {
    std::string path = appFolder_;
    // An empty folder gives just the separator, which puts the file at the root. A folder that
    // already ends in the separator gets no second one.
    if (path.empty() || path.back() != kSeparator) path += kSeparator;
    return path + SettingsFileName(kTitle);
}

std::string SettingsStore::read(std::string_view section, std::string_view key,
                                std::string_view def, std::string* unreadable) const {
    return ini::ReadValue(settingsFilePath(), section, key, def, unreadable);
}

bool SettingsStore::write(std::string_view section, std::string_view key, std::string_view value,
                          std::string* why) {
    return ini::WriteValue(settingsFilePath(), section, key, value, why);
}

std::vector<ini::KeyValue> SettingsStore::readSection(std::string_view section) const {
    return ini::ReadSection(settingsFilePath(), section);
}

SaveResult SettingsStore::writeSection(std::string_view section,
                                       std::span<const ini::KeyValue> keys) {
    return ini::WriteSection(settingsFilePath(), section, keys);
}

std::string SettingsStore::viewerPrefix(std::string_view defaultPrefix) {
    // The "" default makes a missing key and an empty value take the same path.
    std::string prefix = read(settings::kWendelPrefix, "");
    if (prefix.empty()) {
        // The write's result is not checked. If the store fails, the read-back returns what the
        // file still holds, which can again be empty.
        write(settings::kWendelPrefix, defaultPrefix);
        prefix = read(settings::kWendelPrefix, "");
    }
    return prefix;
}

}  // namespace tessaly
