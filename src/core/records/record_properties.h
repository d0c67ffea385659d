#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/record.h"

namespace tessaly {

// One line of a record's properties: the name the records list gives the
// field, and its value as the list shows it.
struct PropertyRow {
    std::string name;
    std::string value;
    bool present = false;  // false: the record has no such value
};

// Every field of `record` but its stored headers (shown whole apart), under
// the records list's names: its times named by the record's kind ("Last
// visited (UTC)", "Visited (recording machine's local time)"; a time that
// kind does not have is left out) and shown as the list shows them in the
// zone shown (`zoneShown`: nullopt for UTC, else this computer's offset), its
// offset in hexadecimal, a host record's type, host and user as the list
// shows them.
std::vector<PropertyRow> RecordProperties(const Record& record,
                                          std::optional<std::int64_t> zoneShown);

}  // namespace tessaly
