#pragma once

#include <string>
#include <string_view>

#include "core/actions/url_rules.h"

namespace tessaly {

// What the window does when an entry of a list is looked up (a service of
// "Check this site with", Wendel) or launched, decided before anything shows.
enum class EntryCommand { LookUp, Launch };

struct EntryDecision {
    enum class Kind {
        Open,     // hand `address` to the shell
        Ask,      // ask `text` (Yes or No); Yes opens `address`
        Refuse,   // say `text`, why nothing may leave the computer now; `address`
                  // is what would have been opened (logged as refused), if any
        Say,      // say `text`, why the entry gives nothing to open
        Nothing,  // the entry gives nothing to open, and nothing is said
    };
    Kind kind = Kind::Nothing;
    std::string address;
    std::string text;
    bool operator==(const EntryDecision&) const = default;
};

// `result` is the address the command makes of the entry; `refusal` why
// look-ups and launches may not leave the computer now (empty when they
// may); `confirm` the switch that asks before each look-up. A refusal comes
// first, whatever the entry, and names the address it keeps in. A launch always asks, naming the
// address; a look-up asks only while `confirm` is on. An entry that gives no address says why
// (InvalidUrl: "Invalid URL"), or nothing.
EntryDecision DecideEntry(EntryCommand command, const AddressResult& result,
                          std::string_view refusal, bool confirm);

}  // namespace tessaly
