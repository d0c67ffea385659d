#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/digest.h"

namespace tessaly {

namespace {

// One running hash of CNG: the algorithm's provider and the hash object.
class Hash {
  public:
    explicit Hash(LPCWSTR algorithm) {
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&provider_, algorithm, nullptr, 0))) {
            throw std::bad_alloc();
        }
        DWORD length = 0;
        ULONG got = 0;
        if (!BCRYPT_SUCCESS(::BCryptGetProperty(provider_, BCRYPT_HASH_LENGTH,
                                                reinterpret_cast<PUCHAR>(&length), sizeof length,
                                                &got, 0))) {
            ::BCryptCloseAlgorithmProvider(provider_, 0);
            throw std::bad_alloc();
        }
        digest_.resize(length);
        if (!BCRYPT_SUCCESS(::BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0))) {
            ::BCryptCloseAlgorithmProvider(provider_, 0);
            throw std::bad_alloc();
        }
    }
    ~Hash() {
        if (hash_ != nullptr) ::BCryptDestroyHash(hash_);
        ::BCryptCloseAlgorithmProvider(provider_, 0);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    void update(std::span<const unsigned char> bytes) {
        // CNG takes at most 4 GiB a call.
        while (!bytes.empty()) {
            const auto n = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
            ::BCryptHashData(hash_, const_cast<PUCHAR>(bytes.data()), n, 0);
            bytes = bytes.subspan(n);
        }
    }
    std::string finish() {
        // A CNG hash object is done after BCryptFinishHash: the next run
        // needs a new one.
        ::BCryptFinishHash(hash_, digest_.data(), static_cast<ULONG>(digest_.size()), 0);
        ::BCryptDestroyHash(hash_);
        hash_ = nullptr;
        if (!BCRYPT_SUCCESS(::BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0))) {
            throw std::bad_alloc();
        }
        return HexDigits(digest_);
    }

  private:
    BCRYPT_ALG_HANDLE provider_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    std::vector<unsigned char> digest_;
};

}  // namespace

struct ContentDigest::State {
    Hash md5{BCRYPT_MD5_ALGORITHM};
    Hash sha256{BCRYPT_SHA256_ALGORITHM};
};

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) {}
ContentDigest::~ContentDigest() = default;

void ContentDigest::update(std::span<const unsigned char> bytes) {
    state_->md5.update(bytes);
    state_->sha256.update(bytes);
}

Digests ContentDigest::finish() { return {state_->md5.finish(), state_->sha256.finish()}; }

}  // namespace tessaly
