/*
 * Writes each byte as two lowercase hex digits, high nibble first, so 0x3A becomes "3a".
 */
#include "platform/digest.h"

namespace tessaly {

std::string HexDigits(std::span<const unsigned char> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text;
}

}  // namespace tessaly
