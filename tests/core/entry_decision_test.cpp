#include "core/actions/entry_decision.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

using Kind = EntryDecision::Kind;

TEST(DecideEntry, RefuseAskOrOpen) {
    const AddressResult open{AddressResult::Kind::Open, "http://safeweb.example/?q=host", {}};
    const AddressResult invalid{AddressResult::Kind::InvalidUrl, {}, "Invalid URL"};
    const AddressResult notAnAddress{AddressResult::Kind::NotAnAddress, {}, "not an address"};
    const AddressResult nothing{AddressResult::Kind::Nothing, {}, "hidden"};
    const std::string off = "Look-ups are switched off (Offline=1 in Tessaly.ini)";
    const std::string lookUpQuestion =
        "Are you sure you want to open this look-up?\r\nhttp://safeweb.example/?q=host";
    const std::string launchQuestion =
        "Are you sure you want to launch this URL?\r\nhttp://safeweb.example/?q=host";
    const struct {
        const char* name;
        EntryCommand command;
        AddressResult result;
        std::string refusal;
        bool confirm;
        EntryDecision decision;
    } cases[] = {
        {"look-up", EntryCommand::LookUp, open, "", false, {Kind::Open, open.address, {}}},
        {"look-up with Confirm",
         EntryCommand::LookUp,
         open,
         "",
         true,
         {Kind::Ask, open.address, lookUpQuestion}},
        {"launch asks always",
         EntryCommand::Launch,
         open,
         "",
         false,
         {Kind::Ask, open.address, launchQuestion}},
        {"launch with Confirm asks once",
         EntryCommand::Launch,
         open,
         "",
         true,
         {Kind::Ask, open.address, launchQuestion}},
        // Refused first, whatever the entry gives, naming the address kept in.
        {"look-up refused",
         EntryCommand::LookUp,
         open,
         off,
         true,
         {Kind::Refuse, open.address, off}},
        {"launch refused",
         EntryCommand::Launch,
         open,
         off,
         false,
         {Kind::Refuse, open.address, off}},
        {"refused, no address", EntryCommand::LookUp, invalid, off, false, {Kind::Refuse, {}, off}},
        // An entry that gives no address says why, asked about or not.
        {"invalid", EntryCommand::LookUp, invalid, "", true, {Kind::Say, {}, "Invalid URL"}},
        {"not an address",
         EntryCommand::Launch,
         notAnAddress,
         "",
         false,
         {Kind::Say, {}, "not an address"}},
        {"nothing", EntryCommand::LookUp, nothing, "", true, {Kind::Nothing, {}, {}}},
    };
    for (const auto& c : cases) {
        const EntryDecision d = DecideEntry(c.command, c.result, c.refusal, c.confirm);
        EXPECT_EQ(d.kind, c.decision.kind) << c.name;
        EXPECT_EQ(d.address, c.decision.address) << c.name;
        EXPECT_EQ(d.text, c.decision.text) << c.name;
    }
}

}  // namespace
}  // namespace tessaly
