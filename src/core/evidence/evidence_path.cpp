#include "core/evidence/evidence_path.h"

#include <limits>

namespace tessaly {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the digits at the front of `text`.
std::size_t DigitsAt(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) ++n;
    return n;
}

// Whether `rest` (what follows a '#') begins with "pN/", "pN@ADDR/", "@ADDR/"
// or "/", whatever the numbers' values.
bool HasInnerForm(std::string_view rest) {
    if (rest.starts_with('p')) {
        const std::size_t digits = DigitsAt(rest.substr(1));
        if (digits == 0) return false;
        rest.remove_prefix(1 + digits);
    }
    if (rest.starts_with('@')) {
        const std::size_t digits = DigitsAt(rest.substr(1));
        if (digits == 0) return false;
        rest.remove_prefix(1 + digits);
    }
    return rest.starts_with('/');
}

// Reads the decimal number at the front of `text` and removes it; nullopt
// when it has a leading zero or exceeds `max`.
std::optional<std::uint64_t> TakeNumber(std::string_view& text, std::uint64_t max) {
    const std::size_t n = DigitsAt(text);
    if (n == 0 || (n > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto digit = static_cast<unsigned>(text[i] - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    text.remove_prefix(n);
    return value;
}

}  // namespace

std::optional<EvidencePath> ParseEvidencePath(std::string_view text) {
    std::size_t hash = text.find('#', 1);
    while (hash != std::string_view::npos && !HasInnerForm(text.substr(hash + 1))) {
        hash = text.find('#', hash + 1);
    }
    if (hash == std::string_view::npos) return std::nullopt;

    EvidencePath parsed;
    parsed.image = std::string(text.substr(0, hash));
    std::string_view rest = text.substr(hash + 1);
    if (rest.starts_with('p')) {
        rest.remove_prefix(1);
        const auto number = TakeNumber(rest, std::numeric_limits<unsigned>::max());
        if (!number || *number == 0) return std::nullopt;
        parsed.partition = static_cast<unsigned>(*number);
    }
    if (rest.starts_with('@')) {
        rest.remove_prefix(1);
        parsed.address = TakeNumber(rest, std::numeric_limits<std::uint64_t>::max());
        if (!parsed.address) return std::nullopt;
    }
    rest.remove_prefix(1);  // the '/'
    if (rest.empty() || rest.starts_with('/') || rest.ends_with('/') ||
        rest.find("//") != std::string_view::npos) {
        return std::nullopt;
    }
    parsed.path = std::string(rest);
    return parsed;
}

std::string FormatEvidencePath(const EvidencePath& path) {
    std::string text = path.image;
    text += '#';
    if (path.partition != 0) {
        text += 'p';
        text += std::to_string(path.partition);
    }
    if (path.address) {
        text += '@';
        text += std::to_string(*path.address);
    }
    text += '/';
    text += path.path;
    return text;
}

std::string SourceName(const Source& source) {
    if (source.kind == Source::Kind::File) return source.path;
    return FormatEvidencePath({source.image, source.partition.number,
                               source.deleted || source.sharesPath ? source.address : std::nullopt,
                               source.path});
}

}  // namespace tessaly
