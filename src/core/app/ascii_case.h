#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace tessaly {

// Letter case as the scanner, the settings file, the file-name and the
// address tests ignore it: ASCII letters
// only, every other byte compares as itself.
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr unsigned char LowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

constexpr bool EqualNoCase(char a, char b) { return LowerAscii(a) == LowerAscii(b); }

constexpr bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f');
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return EqualNoCase(x, y); });
}

// Whether `text` ends with `ending`, letter case ignored as above. A file
// name chooses what is written in it by this rule: Save Results its layout,
// Export records its format.
constexpr bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           EqualNoCase(text.substr(text.size() - ending.size()), ending);
}

// Finds a text in others, letter case ignored as above: the records' filter
// box and the contents list's find bar. It looks at each byte of the text
// searched once for the needle's first letter (in either case) and compares
// the rest only there: the texts are short (a row, a location), so this beats
// a skip table that must be built per needle and consulted per byte.
class NoCaseFinder {
  public:
    explicit NoCaseFinder(std::string needle) : needle_(std::move(needle)) {
        for (char& c : needle_) c = LowerAscii(c);
        if (!needle_.empty()) {
            first_ = needle_[0];
            firstUpper_ =
                first_ >= 'a' && first_ <= 'z' ? static_cast<char>(first_ - 'a' + 'A') : first_;
        }
    }
    NoCaseFinder(const NoCaseFinder&) = delete;
    NoCaseFinder& operator=(const NoCaseFinder&) = delete;

    // True for an empty needle.
    bool in(std::string_view haystack) const {
        if (haystack.size() < needle_.size()) return false;
        if (needle_.empty()) return true;
        const std::string_view rest = std::string_view(needle_).substr(1);
        const std::size_t last = haystack.size() - needle_.size();
        for (std::size_t i = 0; i <= last; ++i) {
            const char c = haystack[i];
            if ((c == first_ || c == firstUpper_) &&
                EqualNoCase(haystack.substr(i + 1, rest.size()), rest)) {
                return true;
            }
        }
        return false;
    }

  private:
    std::string needle_;  // lower-cased
    char first_ = 0;
    char firstUpper_ = 0;
};

}  // namespace tessaly
