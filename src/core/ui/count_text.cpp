/*
 * Formats counts for the window and the log. GroupedCount puts commas between thousands. The three
 * "N of M" builders join two grouped counts with kOfRecords and add a singular or plural word.
 * CountOf adds "s" to its noun.
 */
#include "core/ui/count_text.h"

#include "core/ui/texts.h"

namespace tessaly {

std::string GroupedCount(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right. For "1048576" the loop inserts at 4 and then at 1, giving
    // "1,048,576"; three digits or fewer get none.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string FindBarCountText(std::uint64_t shown, std::uint64_t rows) {
    // The word follows rows alone, not shown: "0 of 1 row", "1 of 2 rows".
    return GroupedCount(shown) + std::string(texts::kOfRecords) + GroupedCount(rows) +
           std::string(rows == 1 ? texts::kRowWord : texts::kRowsWord);
}

std::string RecordsCountText(std::uint64_t shown, std::uint64_t total) {
    return GroupedCount(shown) + std::string(texts::kOfRecords) + GroupedCount(total) +
           std::string(total == 1 ? texts::kRecordWord : texts::kRecordsWord);
}

std::string CookiesCountText(std::uint64_t shown, std::uint64_t total) {
    return GroupedCount(shown) + std::string(texts::kOfRecords) + GroupedCount(total) +
           std::string(total == 1 ? texts::kCookieWord : texts::kCookiesWord);
}

std::string CountOf(std::uint64_t n, std::string_view thing, bool grouped) {
    std::string text = grouped ? GroupedCount(n) : std::to_string(n);
    text += ' ';
    text += thing;
    // Zero also takes the plural: "0 records".
    if (n != 1) text += 's';
    return text;
}

}  // namespace tessaly
