#pragma once

#include <span>
#include <string>
#include <utility>

#include "core/cache/cached_file.h"

namespace tessaly::test {

// Gives back every byte handed over as its "digest", so that a test sees
// exactly what was hashed.
class EchoHasher final : public Sha256Maker {
  public:
    void update(std::span<const unsigned char> bytes) override {
        bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::string finish() override { return std::exchange(bytes_, {}); }

  private:
    std::string bytes_;
};

}  // namespace tessaly::test
