#pragma once

#include <memory>
#include <span>
#include <string>

namespace tessaly {

// The MD5 and SHA-256 of a run of bytes, as lowercase hexadecimal digits.
struct Digests {
    std::string md5;     // 32 digits
    std::string sha256;  // 64 digits
    friend bool operator==(const Digests&, const Digests&) = default;
};

// MD5 and SHA-256 made together from bytes handed over in pieces, by the
// system's own implementation (OpenSSL's libcrypto on POSIX, CNG on
// Windows). Throws std::bad_alloc when the system cannot set them up.
class ContentDigest {
  public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void update(std::span<const unsigned char> bytes);
    // The digests of every byte handed over since construction or the last
    // finish(); the next update() starts a new run.
    Digests finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// `bytes` as lowercase hexadecimal digits, two a byte.
std::string HexDigits(std::span<const unsigned char> bytes);

}  // namespace tessaly
