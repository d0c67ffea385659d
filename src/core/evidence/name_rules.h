#pragma once

#include <span>
#include <string_view>

namespace tessaly {

// Which files a search lists, one rule per kind of file that Tessaly reads:
// the one place where the folder search and the search inside a disk image
// learn which names count. File systems inside an image are mostly those of
// Windows, which ignore letter case, so every image rule ignores it too; the
// folder search keeps its own rule for index files.
struct NameRule {
    std::string_view kind;  // "index file", "WebCache database"
    // Whether a file of a folder named so is listed (QualifiesForSearch).
    bool (*takesInFolder)(std::string_view name);
    // Whether a name inside an image, live or deleted, is taken as it is.
    bool (*takes)(std::string_view name);
    // Whether a deleted name that `takes` refused is taken when its content
    // passes `content`: FAT keeps a deleted short name without its first
    // letter. nullptr: a deleted name counts only as a live one does.
    bool (*takesDeleted)(std::string_view name);
    // Whether the first bytes of a file (kContentHeadBytes, fewer when it is
    // shorter) are those of this kind.
    bool (*content)(std::string_view head);
};

// How many first bytes NameRule::content looks at.
inline constexpr std::size_t kContentHeadBytes = 64;

// Every rule, tried in order.
std::span<const NameRule> NameRules();

// What the rules make of one name found in an image.
enum class NameVerdict {
    No,
    Yes,
    IfContent,  // a deleted name, taken when its content passes ContentQualifies
};
NameVerdict JudgeImageName(std::string_view name, bool deleted);

// Whether the first bytes of a file passed the content test of a rule whose
// takesDeleted took `name`.
bool ContentQualifies(std::string_view name, std::string_view head);

// The rule whose content test the first bytes of a file pass, or nullptr:
// what kind of file it is, whatever its name.
const NameRule* RuleForContent(std::string_view head);

}  // namespace tessaly
