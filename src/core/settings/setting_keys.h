#pragma once

#include <string_view>

namespace tessaly {

// A value of the settings file: its [section] and key.
struct SettingKey {
    std::string_view section;
    std::string_view key;
};

// Every key the program keeps in the settings file, in one table.
namespace settings {

// The folder a search walks, as "Search in" held it at close.
inline constexpr SettingKey kSearchPath{"Search", "Path"};
// Where the log is written; the program folder's applog.log when unset.
inline constexpr SettingKey kAppLog{"Settings", "AppLog"};
// The version that wrote the file last.
inline constexpr SettingKey kVersion{"Main", "Ver"};
// The window's top and left edges and the files list's two column widths, in
// twips.
inline constexpr SettingKey kTop{"Position", "T"};
inline constexpr SettingKey kLeft{"Position", "L"};
inline constexpr SettingKey kFilesLocationWidth{"Position", "f1"};
inline constexpr SettingKey kFilesSizeWidth{"Position", "f2"};
// Where the save dialog opens next: the folder of the file saved last.
inline constexpr SettingKey kSaveFolder{"Paths", "SaveFolder"};
// Where Export records opens next: the folder exported to last.
inline constexpr SettingKey kExportFolder{"Paths", "ExportFolder"};
// The Wendel viewer's address, up to the entry.
inline constexpr SettingKey kWendelPrefix{"Paths", "Wendel"};
// The records' times in this computer's zone (1) or in UTC.
inline constexpr SettingKey kLocalTime{"Records", "LocalTime"};
// Look-ups and launches switched off; a question before each look-up.
inline constexpr SettingKey kOffline{"Lookups", "Offline"};
inline constexpr SettingKey kConfirm{"Lookups", "Confirm"};
// The case of the case report, typed once and remembered (CaseFieldsKeys).
inline constexpr std::string_view kCaseSection = "Case";
// The look-up services, one key each, in menu order.
inline constexpr std::string_view kServicesSection = "Services";

}  // namespace settings
}  // namespace tessaly
