#pragma once

#include <span>
#include <string_view>

namespace tessaly {

// Which files a search inside a disk image lists, one rule per kind of file
// that Tessaly reads. File systems there are mostly those of Windows, which
// ignore letter case, so every rule ignores it too.
struct NameRule {
    std::string_view kind;  // "index file"
    // Whether a name, live or deleted, is taken as it is.
    bool (*takes)(std::string_view name);
    // Whether a deleted name that `takes` refused is taken when its content
    // passes `content`: FAT keeps a deleted name without its first letter.
    bool (*takesDeleted)(std::string_view name);
    // Whether the first bytes of a file (kContentHeadBytes, fewer when it is
    // shorter) are those of this kind.
    bool (*content)(std::string_view head);
};

// How many first bytes NameRule::content looks at.
inline constexpr std::size_t kContentHeadBytes = 64;

// Every rule, tried in order.
std::span<const NameRule> ImageNameRules();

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
