// Passwords checked against crypt(3) hashes by the system's libxcrypt; no
// hashing of our own.
#pragma once

#include <string>

namespace wmbls {

// The hash forms a callers file may hold: yescrypt ($y$), bcrypt ($2b$,
// $2y$) and SHA-512 ($6$), whole, and sound by libxcrypt's own judgement.
// Empty text for such a hash, else why it is refused.
std::string HashFormProblem(const std::string& hash);

// A hash that stands for a caller who may not log in for now, as the
// system's password files mark one: it begins with "!" or "*".
bool IsLockedHash(const std::string& hash);

// Whether the NUL-terminated `password` hashes to `hash`, one that
// HashFormProblem takes. The hash is computed in full whatever the answer,
// and the outcome compared in full; what the computation held is wiped.
bool PasswordMatches(const char* password, const std::string& hash);

}  // namespace wmbls
