// sha256.cpp - SHA-256 digests through OpenSSL's libcrypto.
#include "platform/sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "platform/error.h"

namespace pelkor {

Sha256Digest sha256(std::string_view bytes) {
    // Without its clean-up at exit: a hash still running on a worker thread while the process
    // ends must not find the library torn down under it.
    static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    if (!ready) {
        throw Error(errc::kStorageFailed, "SHA-256 is not available");
    }
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        throw Error(errc::kStorageFailed, "SHA-256 failed");
    }
    return digest;
}

std::vector<std::string> digestHexPairs(const Sha256Digest& digest) {
    std::vector<std::string> pairs;
    pairs.reserve(digest.size());
    for (std::uint8_t byte : digest) {
        char text[3];
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(byte));
        pairs.emplace_back(text, 2);
    }
    return pairs;
}

std::string sha256Hex(std::string_view bytes) {
    std::string hex;
    hex.reserve(64);
    for (const std::string& pair : digestHexPairs(sha256(bytes))) {
        hex += pair;
    }
    return hex;
}

}  // namespace pelkor
