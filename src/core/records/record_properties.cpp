#include "core/records/record_properties.h"

#include <array>
#include <optional>

#include "core/export/record_export.h"
#include "core/records/record_list.h"

namespace tessaly {

std::vector<PropertyRow> RecordProperties(const Record& r, std::optional<std::int64_t> zoneShown) {
    const bool localZone = zoneShown.has_value();
    const auto fields = RecordFields(r);
    const auto text = [&](std::size_t field) {
        PropertyRow row;
        row.present = AppendRecordFieldText(row.value, fields[field]);
        return row;
    };
    const auto named = [](std::string_view name, PropertyRow row) {
        row.name = std::string(name);
        return row;
    };
    const auto word = [](std::string_view name, std::string_view value) {
        return PropertyRow{std::string(name), std::string(value), !value.empty()};
    };
    // A text as stored (Windows-1252), shown as UTF-8.
    const auto stored = [](std::string_view name, std::optional<std::string_view> value) {
        PropertyRow row{std::string(name), {}, false};
        row.present = AppendRecordFieldText(row.value, FieldOfStored(value));
        return row;
    };
    const auto time = [&](RecordColumn column, const StoredTime& t) {
        const std::string value = ShownTime(t, localZone);
        return PropertyRow{ColumnHeader(column, r.kind, zoneShown), value, !value.empty()};
    };
    const bool fragment = r.status == RecordStatus::Fragment;
    const std::string_view url = r.url.value_or(std::string_view());
    std::vector<PropertyRow> rows{
        named("File", text(0)),
        word("Offset", OffsetText(r.offset)),
        word("Type", fragment ? std::string_view() : ShownType(r.type, url)),
        word("Status", StatusName(r.status)),
        named("Allocated", text(4)),
        named("Blocks", text(5)),
        named("Location", text(6)),
        stored("User", ShownUser(r.user, url)),
        stored("URL", r.url ? std::optional(ShownUrl(url)) : std::nullopt),
    };
    rows.push_back(named("Kind", text(9)));
    rows.push_back(time(RecordColumn::FirstTime, r.primaryTime));
    if (!RecordColumnName(RecordColumn::SecondTime, r.kind).empty())
        rows.push_back(time(RecordColumn::SecondTime, r.secondaryTime));
    rows.push_back(time(RecordColumn::Expires, r.expiryTime));
    rows.push_back(time(RecordColumn::LastChecked, r.lastCheckedTime));
    rows.push_back(named("Hits", text(14)));
    rows.push_back(named("Cache folder", text(15)));
    rows.push_back(named("Cache file", text(16)));
    rows.push_back(named("Size", text(17)));
    rows.push_back(named("Redirect to", text(19)));
    rows.push_back(named("Damage", text(20)));
    rows.push_back(named("Source deleted", text(21)));
    return rows;
}

}  // namespace tessaly
