/*
 * Wraps libsodium for password hashes and session tokens. initSecrets has to succeed before the
 * other functions are used. A hash text carries its own salt and limits, so a check needs nothing
 * but that text and the password.
 */
#include "server/secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace server {

namespace {
// The library's interactive limits: about 0.1 s and 64 MiB a check. The
// server runs at most a few at once (see SignInWork), so memory stays bounded.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// The limits apply to new hashes; verification takes those written in the stored hash.
constexpr size_t kMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
}  // namespace

bool initSecrets() { return sodium_init() >= 0; }

std::string hashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOps, kMemory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
    // crypto_pwhash_str_verify would accept Argon2i hashes too; the prefix test keeps them out.
    if (hash.rfind("$argon2id$", 0) != 0) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void spendPasswordCheck(const std::string& password) {
    // Made once, on the first call, and then shared between threads. It uses the same limits as
    // real hashes, so verifying against it costs the same work.
    static const std::string unmatched = [] {
        char salt[16];
        randombytes_buf(salt, sizeof salt);
        return hashPassword(std::string(salt, sizeof salt));
    }();
    (void)passwordMatches(unmatched, password + '\x01');
}

std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The length macro counts the terminating zero: 44 bytes for 43 characters.
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

std::string tokenDigest(const std::string& token) {
    unsigned char digest[crypto_generichash_BYTES];
    // No key goes in, so the same token gives the same digest each time, which looking it up
    // depends on.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace server
