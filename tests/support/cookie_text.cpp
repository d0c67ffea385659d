#include "support/cookie_text.h"

namespace tessaly::test {

std::string CookieFileText(const std::vector<CookieLines>& cookies) {
    std::string text;
    for (const CookieLines& c : cookies) {
        for (const std::string& line :
             {c.name, c.value, c.hostPath, std::to_string(c.flags),
              std::to_string(c.expiry & 0xFFFFFFFFu), std::to_string(c.expiry >> 32),
              std::to_string(c.creation & 0xFFFFFFFFu), std::to_string(c.creation >> 32),
              std::string("*")}) {
            text += line;
            text += '\n';
        }
    }
    return text;
}

}  // namespace tessaly::test
