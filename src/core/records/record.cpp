/*
 * Converts stored record times between FILETIME, FAT date-time, Unix seconds and ISO 8601 text. It
 * also splits a record's location into user, URL and kind, and names the enum values the exports
 * use. Times pass through a day count since 1970-01-01: CivilFromDays and DaysFromCivil convert
 * between that count and calendar dates. HasTime gates every conversion, turning away unset raw
 * values and impossible FAT fields first. SplitLocation tries the history and cookie prefixes
 * before falling back to URL-scheme detection, and takes the user from the response headers only
 * in that fallback. The functions keep no state and can be called in any order.
 */
#include "core/records/record.h"

#include <array>

#include "core/app/ascii_case.h"

namespace tessaly {
namespace {

// A FILETIME counts 100-nanosecond ticks, so ten million make a second; raw % kTicksPerSecond is
// the seven-digit fraction AppendIsoTime prints.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 (where FILETIME counts from) to 1970-01-01.
constexpr std::int64_t kFileTimeEpochDays = 134'774;

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's
// algorithm).
Civil CivilFromDays(std::int64_t z) {
    // Shifts the count so that its epoch falls on a March 1, making each computed year run from
    // March to February with the leap day last; the month <= 2 term on return moves January and
    // February back into their calendar year.
    z += 719'468;
    // Splits the count into 400-year eras of 146'097 days; subtracting 146'096 first makes the
    // division round down for negative counts, so days before the shifted epoch land in era -1,
    // not 0.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    // Year of the era, 0 to 399: the three subtractions remove the leap days that build up every
    // 4, 100 and 400 years before dividing by 365.
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 = March, 11 = February); (153 * mp + 2) / 5 is the day of the
    // year on which month mp begins, since March to July make 153 days and the pattern repeats.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // FatIsValid tests the month's range before reaching this, so kDays is never indexed with
    // month 0 or 13.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

struct FatParts {
    std::int64_t year;
    unsigned month, day, hour, minute, second;
};

// The date sits in the low half (year offset from 1980 in bits 9-15, month 5-8, day 0-4) and the
// time in the high half (hour 11-15, minute 5-10, halved seconds 0-4). A stored seconds field of
// 29 becomes 58. Nothing is range-checked here.
FatParts SplitFat(std::uint64_t raw) {
    const auto date = static_cast<unsigned>(raw & 0xFFFF);
    const auto time = static_cast<unsigned>((raw >> 16) & 0xFFFF);
    return {1980 + static_cast<std::int64_t>(date >> 9),
            (date >> 5) & 0x0F,
            date & 0x1F,
            time >> 11,
            (time >> 5) & 0x3F,
            (time & 0x1F) * 2};
}

// The fields can decode to month or day 0, a day past the month's end, hour 31 or minute 63, so
// each is checked; seconds can reach 62 after doubling and is checked too.
bool FatIsValid(const FatParts& f) {
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= DaysInMonth(f.year, f.month) &&
           f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

bool IsUnsetRaw(const StoredTime& t) {
    // A FAT value is 32 bits wide, so its all-ones value is 0xFFFFFFFF rather than the 64-bit
    // all-ones a FILETIME uses.
    const std::uint64_t allOnes = t.form == TimeForm::FatTime ? 0xFFFFFFFFull : ~std::uint64_t{0};
    return t.form == TimeForm::None || t.raw == 0 || t.raw == allOnes;
}

// Writes value in decimal, left-padded with zeros to at least width digits; wider values are
// written in full (12345 with width 4 stays 12345). The 20-byte buffer holds every uint64, whose
// largest value has 20 digits.
void AppendDigits(std::string& out, std::uint64_t value, int width) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 20);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += digits[--n];
}

void AppendCivil(std::string& out, std::int64_t year, unsigned month, unsigned day, unsigned hour,
                 unsigned minute, unsigned second) {
    // Years past 9999 (a FILETIME reaches 60055) take the expanded form with a sign.
    if (year > 9999) out += '+';
    AppendDigits(out, static_cast<std::uint64_t>(year), 4);
    out += '-';
    AppendDigits(out, month, 2);
    out += '-';
    AppendDigits(out, day, 2);
    out += 'T';
    AppendDigits(out, hour, 2);
    out += ':';
    AppendDigits(out, minute, 2);
    out += ':';
    AppendDigits(out, second, 2);
}

// ":yyyymmddyyyymmdd:" at the start of `s`: the day numbers of both dates.
// The two days of "yyyymmddyyyymmdd".
bool ParseDateRange(std::string_view s, std::int64_t& first, std::int64_t& second) {
    // Takes exactly the 16 digits, with no colons; any non-digit fails. Month 1-12 and day 1-31
    // are the only range checks before the dates become day numbers.
    if (s.size() != 16) return false;
    std::int64_t parts[6];
    for (int d = 0; d < 2; ++d) {
        std::uint64_t y = 0, m = 0, day = 0;
        for (int i = 0; i < 8; ++i) {
            const char c = s[static_cast<std::size_t>(8 * d + i)];
            if (c < '0' || c > '9') return false;
            // Digits 0-3 of each 8-digit half build the year, 4-5 the month, 6-7 the day.
            std::uint64_t& field = i < 4 ? y : i < 6 ? m : day;
            field = field * 10 + static_cast<unsigned>(c - '0');
        }
        parts[3 * d] = static_cast<std::int64_t>(y);
        parts[3 * d + 1] = static_cast<std::int64_t>(m);
        parts[3 * d + 2] = static_cast<std::int64_t>(day);
    }
    for (int d = 0; d < 2; ++d) {
        if (parts[3 * d + 1] < 1 || parts[3 * d + 1] > 12 || parts[3 * d + 2] < 1 ||
            parts[3 * d + 2] > 31) {
            return false;
        }
    }
    first =
        DaysFromCivil(parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
    second =
        DaysFromCivil(parts[3], static_cast<unsigned>(parts[4]), static_cast<unsigned>(parts[5]));
    return true;
}

// "user@url" after a prefix, with the spaces after the prefix skipped.
LocationParts UserAndUrl(std::string_view rest, RecordKind kind) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // Without an '@' the whole remainder is the URL and the user is empty; otherwise the first '@'
    // splits them, so "u@a@b" gives user "u" and url "a@b".
    const auto at = rest.find('@');
    if (at == std::string_view::npos) return {{}, rest, kind};
    return {rest.substr(0, at), rest.substr(at + 1), kind};
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

// The user of a "~U:user" line of stored response headers.
std::string_view HeaderUser(std::string_view headers) {
    constexpr std::string_view kTag = "~U:";
    // Tests only the start of each line for the tag; the user runs to the next CR, LF or NUL, or
    // to the end of the headers.
    for (std::size_t at = 0; at < headers.size();) {
        if (headers.substr(at, kTag.size()) == kTag) {
            const std::string_view rest = headers.substr(at + kTag.size());
            return rest.substr(0, rest.find_first_of(std::string_view("\r\n\0", 3)));
        }
        const auto eol = headers.find('\n', at);
        if (eol == std::string_view::npos) break;
        at = eol + 1;
    }
    return {};
}

// Stores of their own kind that share the record layout.
constexpr std::array<std::string_view, 7> kOtherStores{
    "userdata:", "iecompat:", "privacie:", "ietld:", "feedplat:", "domstore:", "iedownload:"};

bool BeginsWithScheme(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z') ||
                            (i > 0 && ((s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' ||
                                       s[i] == '.')))) {
        ++i;
    }
    return i > 0 && i < s.size() && s[i] == ':';
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Counts years from March as CivilFromDays does, so January and February belong to the year
    // before; the final subtraction starts the count at the Unix epoch, making CivilFromDays give
    // back the same year, month and day for a valid date.
    year -= month <= 2 ? 1 : 0;
    // Rounds the era down for negative years, matching CivilFromDays' rounding for negative days.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

bool HasTime(const StoredTime& time) {
    if (IsUnsetRaw(time)) return false;
    return time.form != TimeForm::FatTime || FatIsValid(SplitFat(time.raw));
}

bool IsBadFatTime(const StoredTime& time) {
    // A set FAT value with impossible fields; HasTime is false for it, and DecodeUrlRecord notes
    // it as damage.
    return time.form == TimeForm::FatTime && !IsUnsetRaw(time) && !FatIsValid(SplitFat(time.raw));
}

bool AppendIsoTime(std::string& out, const StoredTime& time) {
    if (!HasTime(time)) return false;
    if (time.form == TimeForm::FatTime) {
        const FatParts f = SplitFat(time.raw);
        AppendCivil(out, f.year, f.month, f.day, f.hour, f.minute, f.second);
    } else {
        // The FILETIME is split into whole seconds and leftover ticks; the seconds give days since
        // 1601 and the second of the day, and subtracting kFileTimeEpochDays turns those days into
        // the count CivilFromDays expects.
        const std::uint64_t seconds = time.raw / kTicksPerSecond;
        const auto days = static_cast<std::int64_t>(seconds / kSecondsPerDay);
        const auto inDay = static_cast<unsigned>(seconds % kSecondsPerDay);
        const Civil c = CivilFromDays(days - kFileTimeEpochDays);
        AppendCivil(out, c.year, c.month, c.day, inDay / 3600, inDay / 60 % 60, inDay % 60);
        out += '.';
        // Seven fraction digits, zero-padded, so 5'120'000 leftover ticks print as .5120000; a FAT
        // time has no fraction and ends at its seconds.
        AppendDigits(out, time.raw % kTicksPerSecond, 7);
    }
    if (!time.local) out += 'Z';
    return true;
}

std::optional<std::int64_t> UnixSeconds(const StoredTime& time) {
    // A local time has no known zone offset to remove, so it gives nullopt.
    if (!HasTime(time) || time.local) return std::nullopt;
    if (time.form == TimeForm::FatTime) {
        const FatParts f = SplitFat(time.raw);
        // A FAT time has no fraction, so its date's day count and its time of day add up to an
        // exact second.
        return DaysFromCivil(f.year, f.month, f.day) * kSecondsPerDay + f.hour * 3600 +
               f.minute * 60 + f.second;
    }
    // Ticks are cut down to whole seconds since 1601, less the seconds from 1601 to 1970; a
    // FILETIME of exactly kFileTimeEpochDays days gives 0.
    return static_cast<std::int64_t>(time.raw / kTicksPerSecond) -
           kFileTimeEpochDays * kSecondsPerDay;
}

std::optional<std::int64_t> UnixMicroseconds(const StoredTime& time) {
    const std::optional<std::int64_t> seconds = UnixSeconds(time);
    if (!seconds) return std::nullopt;
    // Only a FILETIME has sub-second ticks; ten ticks make a microsecond, so the last tick digit
    // is dropped (1'234'567 ticks give 123'456). A FAT time adds nothing.
    const auto within = time.form == TimeForm::FileTime
                            ? static_cast<std::int64_t>(time.raw % kTicksPerSecond / 10)
                            : 0;
    return *seconds * 1'000'000 + within;
}

std::uint32_t FatTimeFromFileTime(std::uint64_t fileTime) {
    // The calendar date is found first so its year can be checked; a FAT date stores the year in 7
    // bits from 1980, hence 1980 to 2107.
    const std::uint64_t seconds = fileTime / kTicksPerSecond;
    const Civil c =
        CivilFromDays(static_cast<std::int64_t>(seconds / kSecondsPerDay) - kFileTimeEpochDays);
    if (fileTime == 0 || c.year < 1980 || c.year > 2107) return 0;
    const auto inDay = static_cast<unsigned>(seconds % kSecondsPerDay);
    const unsigned date = static_cast<unsigned>(c.year - 1980) << 9 | c.month << 5 | c.day;
    // Seconds are halved, rounding down: 59 seconds stores 29, which SplitFat reads back as 58.
    const unsigned time = (inDay / 3600) << 11 | (inDay / 60 % 60) << 5 | (inDay % 60) / 2;
    // Time in the high 16 bits and date in the low 16, the layout SplitFat reads.
    return static_cast<std::uint32_t>(time) << 16 | date;
}

std::optional<RecordKind> HistoryKindOfDays(std::string_view days) {
    std::int64_t first = 0, last = 0;
    if (!ParseDateRange(days, first, last)) return std::nullopt;
    // Day numbers 100 and 101 give DailyHistory; a range from 100 to 107 gives WeeklyHistory.
    return last - first <= 1 ? RecordKind::DailyHistory : RecordKind::WeeklyHistory;
}

LocationParts SplitLocation(std::string_view location, std::string_view headers) {
    constexpr std::string_view kVisited = "Visited:";
    constexpr std::string_view kCookie = "Cookie:";
    // Prefixes are matched without case, and UserAndUrl skips the spaces after them, so "Visited:
    // u@x" and "visited:u@x" split alike.
    if (StartsWithNoCase(location, kVisited)) {
        return UserAndUrl(location.substr(kVisited.size()), RecordKind::History);
    }
    if (StartsWithNoCase(location, kCookie)) {
        return UserAndUrl(location.substr(kCookie.size()), RecordKind::Cookie);
    }
    // A history location has ':' at index 0 and at index 17 around 16 characters; if those are no
    // valid range, it falls through to the cache and store checks.
    if (location.size() >= 18 && location[0] == ':' && location[17] == ':') {
        if (const auto kind = HistoryKindOfDays(location.substr(1, 16))) {
            return UserAndUrl(location.substr(18), *kind);
        }
    }
    // A location with a scheme is Cache unless it begins with one of the store prefixes, which
    // look like schemes too; without a scheme it is Other.
    RecordKind kind = BeginsWithScheme(location) ? RecordKind::Cache : RecordKind::Other;
    for (const auto store : kOtherStores) {
        if (StartsWithNoCase(location, store)) kind = RecordKind::Other;
    }
    // Only in this case does the user come from the headers; the location is kept whole as the
    // URL.
    return {HeaderUser(headers), location, kind};
}

// Every enumerator has a case; a value outside the enum leaves the switch and takes the final
// return, as with the other name functions below.
std::string_view TypeName(RecordType type) {
    switch (type) {
        case RecordType::Url:
            return "URL";
        case RecordType::Redirect:
            return "REDR";
        case RecordType::Leak:
            return "LEAK";
        case RecordType::None:
            break;
    }
    return "";
}

// Fragment shares the return after the switch with any unnamed value, giving "fragment".
std::string_view StatusName(RecordStatus status) {
    switch (status) {
        case RecordStatus::Live:
            return "live";
        case RecordStatus::Listed:
            return "listed";
        case RecordStatus::Recovered:
            return "recovered";
        case RecordStatus::Carved:
            return "carved";
        case RecordStatus::Fragment:
            break;
    }
    return "fragment";
}

std::string_view AllocationName(Allocation allocation) {
    switch (allocation) {
        case Allocation::Yes:
            return "yes";
        case Allocation::No:
            return "no";
        case Allocation::Unknown:
            return "unknown";
        case Allocation::Partly:
            break;
    }
    return "partly";
}

std::string_view KindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Cache:
            return "cache";
        case RecordKind::History:
            return "history";
        case RecordKind::DailyHistory:
            return "daily history";
        case RecordKind::WeeklyHistory:
            return "weekly history";
        case RecordKind::Cookie:
            return "cookie";
        case RecordKind::Other:
            break;
    }
    return "other";
}

}  // namespace tessaly
