#include "core/evidence/name_rules.h"

#include <array>

#include "core/app/ascii_case.h"
#include "core/records/index_dat_format.h"
#include "core/records/record_readers.h"
#include "core/search/index_search.h"

namespace tessaly {
namespace {

bool EndsWithNoCase(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && EqualNoCase(name.substr(name.size() - end.size()), end);
}

bool HoldsNoCase(std::string_view name, std::string_view part) {
    for (std::size_t at = 0; at + part.size() <= name.size(); ++at) {
        if (EqualNoCase(name.substr(at, part.size()), part)) return true;
    }
    return false;
}

// The folder search's rule ("index.dat" anywhere, ending in ".dat") with
// letter case ignored throughout: INDEX.DAT counts in an image.
bool TakesIndexFile(std::string_view name) {
    return EndsWithNoCase(name, ".dat") && HoldsNoCase(name, "index.dat");
}

// "_NDEX.DAT": a deleted FAT entry of INDEX.DAT.
bool TakesDeletedIndexFile(std::string_view name) { return EndsWithNoCase(name, "ndex.dat"); }

bool IndexFileContent(std::string_view head) {
    for (const std::string_view signature : {indexdat::kSignature52, indexdat::kSignature47}) {
        if (head.starts_with(signature)) return true;
    }
    return false;
}

// A deleted WebCache database keeps its long name (FAT marks the long
// name's entries deleted without touching the letters), so it has no rule of
// its own for deleted names.
constexpr std::array kRules{
    NameRule{"index file", &QualifiesAsIndexFile, &TakesIndexFile, &TakesDeletedIndexFile,
             &IndexFileContent},
    NameRule{"WebCache database", &QualifiesAsWebCacheFile, &QualifiesAsWebCacheFile, nullptr,
             &LooksLikeEseDatabase},
};

}  // namespace

std::span<const NameRule> NameRules() { return kRules; }

NameVerdict JudgeImageName(std::string_view name, bool deleted) {
    bool maybe = false;
    for (const NameRule& rule : kRules) {
        if (rule.takes(name)) return NameVerdict::Yes;
        maybe = maybe || (deleted && rule.takesDeleted != nullptr && rule.takesDeleted(name));
    }
    return maybe ? NameVerdict::IfContent : NameVerdict::No;
}

bool ContentQualifies(std::string_view name, std::string_view head) {
    for (const NameRule& rule : kRules) {
        if (rule.takesDeleted != nullptr && rule.takesDeleted(name) && rule.content(head)) {
            return true;
        }
    }
    return false;
}

const NameRule* RuleForContent(std::string_view head) {
    for (const NameRule& rule : kRules) {
        if (rule.content(head)) return &rule;
    }
    return nullptr;
}

}  // namespace tessaly
