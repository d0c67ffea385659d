/*
 * Computes MD5 and SHA-256 of the same bytes in one pass with OpenSSL's EVP interface.
 * ContentDigest owns one started context per algorithm, update feeds both, and finish turns each
 * into hex digits. A failure to create, start or finish a context is thrown as std::bad_alloc.
 */
#include <openssl/evp.h>

#include <array>
#include <new>

#include "platform/digest.h"

namespace tessaly {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context Start(const EVP_MD* kind) {
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), kind, nullptr) != 1) throw std::bad_alloc();
    return context;
}

std::string Finish(EVP_MD_CTX* context) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Starting the context again after the final step leaves it ready with the same algorithm, so
    // the digest can take new bytes after finish.
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1 ||
        EVP_DigestInit_ex(context, nullptr, nullptr) != 1) {
        throw std::bad_alloc();
    }
    return HexDigits({digest.data(), length});
}

}  // namespace

struct ContentDigest::State {
    Context md5 = Start(EVP_md5());
    Context sha256 = Start(EVP_sha256());
};

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) {}
ContentDigest::~ContentDigest() = default;

void ContentDigest::update(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return;
    // Updating a started MD5 or SHA-256 cannot fail.
    EVP_DigestUpdate(state_->md5.get(), bytes.data(), bytes.size());
    EVP_DigestUpdate(state_->sha256.get(), bytes.data(), bytes.size());
}

Digests ContentDigest::finish() {
    Digests digests;
    digests.md5 = Finish(state_->md5.get());
    digests.sha256 = Finish(state_->sha256.get());
    return digests;
}

}  // namespace tessaly
