/*
 * Builds what a record's properties show of the files it names. It reads a cookie file into
 * cookies or a problem text, and gives the column names and cell texts for listing each cookie. It
 * checks a cached file while keeping its first bytes for a preview, then gives its property rows
 * and the kind of preview it gets. Both readers start from OpenCachedFile on the record and stop
 * early with a problem text, not an error, when the file is absent, not opened or unreadable. The
 * cookie text helpers take an optional zone: any value present shows times in the local zone.
 */
#include "core/cache/record_files.h"

#include <algorithm>

#include "core/export/record_export.h"
#include "core/records/record_list.h"

namespace tessaly {

RecordCookies ReadRecordCookies(FilesBeside& beside, const Record& record) {
    RecordCookies cookies;
    OpenedCachedFile opened = OpenCachedFile(beside, record);
    // The shown name is set before any early return, so a missing or unopened file still tells
    // where it was looked for.
    cookies.shown = opened.file.shown;
    // NoFile leaves problem empty; any other state without an opened source reports "STATE:
    // reason".
    if (opened.file.state == CachedFile::State::NoFile) return cookies;
    if (!opened.source) {
        cookies.problem =
            std::string(CachedStateName(opened.file.state)) + ": " + opened.file.problem;
        return cookies;
    }
    auto file = ReadCookieFile(*opened.source);
    // A failed read leaves only the problem text; the cookie file stays default-built.
    if (!file) {
        cookies.problem = "cannot read it: " + file.error().description;
        return cookies;
    }
    cookies.file = std::move(*file);
    return cookies;
}

std::array<std::string, kCookieColumns> CookieColumnNames(std::optional<std::int64_t> zoneShown) {
    // Both time columns carry the zone, as "Expires (ZONE)"; the order here must stay the order of
    // the cells CookieCells returns.
    const std::string zone = " (" + ZoneName(zoneShown) + ")";
    return {"Name", "Value", "Host", "Path", "Flags", "Expires" + zone, "Created" + zone, "Damage"};
}

std::array<std::string, kCookieColumns> CookieCells(const Cookie& cookie,
                                                    std::optional<std::int64_t> zoneShown) {
    // An absent or present stored text goes through FieldOfText as Cp1252 and then the record
    // field formatter, so every text cell follows that formatter's rules.
    const auto text = [](const std::optional<std::string>& stored) {
        std::string out;
        AppendRecordFieldText(out, FieldOfText(stored, TextEncoding::Cp1252));
        return out;
    };
    std::string flags;
    // Absent flags leave the cell empty, while present flags whose names come out empty show
    // "none", so the two cases stay apart.
    if (cookie.flags) {
        AppendCookieFlagNames(flags, *cookie.flags);
        if (flags.empty()) flags = "none";
    }
    // Any zone value turns times local; ShownTime receives only this bool.
    const bool local = zoneShown.has_value();
    return {text(cookie.name),
            text(cookie.value),
            text(cookie.host),
            text(cookie.path),
            flags,
            ShownTime(cookie.expiry, local),
            ShownTime(cookie.creation, local),
            cookie.damage};
}

RecordCachedFile CheckRecordCachedFile(FilesBeside& beside, const Record& record,
                                       Sha256Maker& hasher) {
    RecordCachedFile checked;
    OpenedCachedFile opened = OpenCachedFile(beside, record);
    (void)ReadCachedFile(opened, hasher, [&](std::span<const unsigned char> bytes) -> Result<void> {
        // Each chunk adds at most the room left under kPreviewBytes; once head is full, room is 0
        // and later chunks are still passed by the read but not kept.
        const std::size_t room = kPreviewBytes - checked.head.size();
        const std::size_t take = std::min(room, bytes.size());
        checked.head.append(reinterpret_cast<const char*>(bytes.data()), take);
        return {};
    });
    checked.file = std::move(opened.file);
    // Bytes gathered from a file not in Found state are dropped, so head is empty unless the file
    // was found.
    if (checked.file.state != CachedFile::State::Found) checked.head.clear();
    return checked;
}

std::vector<PropertyRow> CachedFileProperties(const CachedFile& f) {
    const auto row = [](std::string_view name, std::string value) {
        // A row counts as present only when its value text is nonempty, so the fields blanked
        // below for a file not found show as absent.
        const bool present = !value.empty();
        return PropertyRow{std::string(name), std::move(value), present};
    };
    const bool found = f.state == CachedFile::State::Found;
    std::string state(CachedStateName(f.state));
    if (!f.problem.empty()) state += ": " + f.problem;
    std::string sniffed = f.sniffedType;
    // The sniff problem shows only for a found file that got no sniffed type, as "not told:
    // REASON".
    if (found && sniffed.empty() && !f.sniffProblem.empty())
        sniffed = "not told: " + f.sniffProblem;
    std::string check;
    if (found) {
        check = VerdictName(f.verdict);
        if (f.verdict == TypeVerdict::Mismatch)
            check += ": the content is not what the headers claim";
    }
    return {
        row("Cached file", f.shown),
        row("State", state),
        row("Size", found ? std::to_string(f.size) : std::string()),
        row("SHA-256", found ? f.sha256 : std::string()),
        row("Claimed type", f.claimedType),
        row("Sniffed type", found ? sniffed : std::string()),
        row("Type check", check),
    };
}

PreviewKind PreviewKindOf(const CachedFile& f) {
    if (f.state != CachedFile::State::Found) return PreviewKind::None;
    // The sniffed type wins; the claimed type is used only when sniffing gave none.
    const std::string& type = f.sniffedType.empty() ? f.claimedType : f.sniffedType;
    // An SVG image holds scripts and links: it shows as its text.
    if (type == "image/svg+xml") return PreviewKind::Text;
    // Other types go by KindOfType: "image" or "text" get that preview, anything else none.
    const std::string kind = KindOfType(type);
    if (kind == "image") return PreviewKind::Image;
    if (kind == "text") return PreviewKind::Text;
    return PreviewKind::None;
}

}  // namespace tessaly
