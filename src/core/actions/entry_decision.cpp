#include "core/actions/entry_decision.h"

#include "core/actions/lookup_services.h"
#include "core/ui/texts.h"

namespace tessaly {

EntryDecision DecideEntry(EntryCommand command, const AddressResult& result,
                          std::string_view refusal, bool confirm) {
    using Kind = EntryDecision::Kind;
    if (!refusal.empty()) {
        const bool open = result.kind == AddressResult::Kind::Open;
        return {Kind::Refuse, open ? result.address : std::string(), std::string(refusal)};
    }
    switch (result.kind) {
        case AddressResult::Kind::Open:
            if (command == EntryCommand::Launch) {
                return {Kind::Ask, result.address,
                        std::string(texts::kLaunchQuestion) + "\r\n" + result.address};
            }
            if (confirm) return {Kind::Ask, result.address, LookUpQuestion(result.address)};
            return {Kind::Open, result.address, {}};
        case AddressResult::Kind::InvalidUrl:
            return {Kind::Say, {}, std::string(texts::kInvalidUrl)};
        case AddressResult::Kind::NotAnAddress:
            return {Kind::Say, {}, result.reason};
        case AddressResult::Kind::Nothing:
            break;
    }
    return {};
}

}  // namespace tessaly
