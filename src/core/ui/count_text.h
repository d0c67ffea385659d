#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// A count with its thousands grouped by commas: "1,035", "200,000".
std::string GroupedCount(std::uint64_t value);

// A count in plain digits and what is counted, "s" added for any count
// but one: "1 record", "1048576 bytes" (the command line's and the log's
// form).
// `grouped`: the thousands grouped as the window writes every count,
// "1,048,576 bytes".
std::string CountOf(std::uint64_t n, std::string_view thing, bool grouped = false);

// What the find bar says beside it: how many rows of the list it shows,
// "17 of 200,000 rows" ("1 of 1 row").
std::string FindBarCountText(std::uint64_t shown, std::uint64_t rows);

// How many records of a file show: "84,400 of 207,000 records" ("1 of 1
// record").
std::string RecordsCountText(std::uint64_t shown, std::uint64_t total);
// Of the Records tab's cookie rows: "3 of 12 cookies" ("1 of 1 cookie").
std::string CookiesCountText(std::uint64_t shown, std::uint64_t total);

}  // namespace tessaly
