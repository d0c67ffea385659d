#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::test {

// One cookie as a cookie file stores it.
struct CookieLines {
    std::string name;
    std::string value;
    std::string hostPath;  // "example.com/"
    std::uint32_t flags = 0;
    std::uint64_t expiry = 0;    // FILETIME
    std::uint64_t creation = 0;  // FILETIME
};

// The text of a cookie file holding `cookies` as Internet Explorer writes
// them: nine lines each, the last "*", every line ending in LF.
std::string CookieFileText(const std::vector<CookieLines>& cookies);

}  // namespace tessaly::test
