#include "core/records/record_properties.h"

#include <array>
#include <optional>
#include <utility>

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
    // A text as stored (Windows-1252 in an index file, UTF-8 in a
    // database), shown as UTF-8.
    const auto stored = [&](std::string_view name, std::optional<std::string_view> value) {
        PropertyRow row{std::string(name), {}, false};
        row.present = AppendRecordFieldText(row.value, FieldOfText(value, r.encoding));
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
        word("Offset", r.table ? std::string() : OffsetText(r.offset)),  // a row has none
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
    // A database row's own fields, and where a record carved from an image
    // lies there: only when the record has them.
    static constexpr std::array<std::pair<std::size_t, std::string_view>, 12> kOnlySome{{
        {22, "Table"},
        {23, "Container"},
        {24, "Container folder"},
        {25, "Entry id"},
        {26, "Created"},
        {27, "Post check"},
        {28, "Cookie name"},
        {29, "Cookie value"},
        {30, "Partition"},
        {31, "File system block"},
        {32, "Block allocated"},
        {33, "In file"},
    }};
    static_assert(kRecordFieldNames[22] == "table" && kRecordFieldNames[26] == "creation_time" &&
                  kRecordFieldNames[27] == "post_check_time" && kRecordFieldNames[33] == "in_file");
    for (const auto& [field, name] : kOnlySome) {
        PropertyRow row = named(name, text(field));
        if (!row.present) continue;
        if (field == 26 || field == 27) {  // a time, in the zone shown
            row.name = std::string(name) + " (" + ZoneName(zoneShown) + ")";
            row.value = ShownTime(field == 26 ? r.creationTime : r.postCheckTime, localZone);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tessaly
