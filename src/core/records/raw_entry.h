#pragma once

#include <cstddef>
#include <optional>

#include "core/extract/contents_rows.h"
#include "core/records/record.h"

namespace tessaly {

// The raw entry that shows `record` in a file's raw rows (the scan's rows,
// in file order): of the rows whose positions lie in the record's blocks (at
// least one block from its offset), the first whose shown text its location
// holds, else the first of them; none when no row lies there.
std::optional<std::size_t> RawEntryOf(const ContentsRows& rows, const Record& record);

}  // namespace tessaly
