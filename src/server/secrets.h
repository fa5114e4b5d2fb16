#pragma once
// Password hashes and session tokens, all through libsodium: Argon2id for the
// hashes, the system's random source for tokens, comparisons in constant time.
#include <string>

namespace server {

// Starts libsodium; false when the system gives it no random source.
bool initSecrets();

// An Argon2id hash in the library's own text form (salt and parameters inside).
std::string hashPassword(const std::string& password);
// Whether the password matches the hash; a hash that is no Argon2id hash matches nothing.
bool passwordMatches(const std::string& hash, const std::string& password);
// Verifies against a hash no password matches, taking as long as a real one:
// an unknown account costs the same time as a wrong password.
void spendPasswordCheck(const std::string& password);

// 32 random bytes as URL-safe base64 (43 characters).
std::string newToken();
// A digest of a token, the form in which tokens are kept and looked up.
std::string tokenDigest(const std::string& token);

}  // namespace server
