#include "launch/password_check.h"

#include <crypt.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/secret_memory.h"

namespace wmbls {
namespace {

// Each form taken: its prefix, its name in reports, and how many characters
// stand after the last "$" of a whole hash.
struct HashForm {
  std::string_view prefix;
  std::string_view name;
  size_t tail;
};
constexpr std::array<HashForm, 4> kForms = {{
    {"$y$", "yescrypt", 43},
    {"$2b$", "bcrypt", 53},
    {"$2y$", "bcrypt", 53},
    {"$6$", "SHA-512", 86},
}};

bool CryptCharacter(char c) {
  return c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// The family of a hash that is not taken, for the report.
std::string_view RefusedFamily(const std::string& hash) {
  if (hash.rfind("$1$", 0) == 0) return "an MD5 hash";
  if (hash.rfind("$5$", 0) == 0) return "a SHA-256 hash";
  if (hash.rfind("$2a$", 0) == 0) return "an old bcrypt hash ($2a$)";
  if (hash.empty() || hash[0] != '$') return "a DES hash or no hash";
  return "a hash of a kind not taken";
}

const char kRemedy[] = ": make one with mkpasswd -m yescrypt or htpasswd -B";

// The costs taken, so that one login cannot hold the launcher for minutes:
// bcrypt's from 4 (its least) to 14, SHA-512's rounds up to a million.
constexpr int kLeastBcryptCost = 4, kMostBcryptCost = 14;
constexpr long kMostSha512Rounds = 1000000;

// Why the cost a hash names is not taken, or empty text.
std::string CostProblem(const std::string& hash, const HashForm& form) {
  std::string_view rest = std::string_view(hash).substr(form.prefix.size());
  if (form.name == "bcrypt") {
    int cost = rest.size() > 2 && rest[2] == '$' && rest[0] >= '0' && rest[0] <= '9' &&
                       rest[1] >= '0' && rest[1] <= '9'
                   ? (rest[0] - '0') * 10 + (rest[1] - '0')
                   : -1;
    if (cost < kLeastBcryptCost || cost > kMostBcryptCost)
      return "a bcrypt hash whose cost is not one from " + std::to_string(kLeastBcryptCost) +
             " to " + std::to_string(kMostBcryptCost) + kRemedy;
  }
  constexpr std::string_view kRounds = "rounds=";
  if (form.name == "SHA-512" && rest.substr(0, kRounds.size()) == kRounds) {
    long rounds = 0;
    for (char c : rest.substr(kRounds.size())) {
      if (c == '$') break;
      rounds = c >= '0' && c <= '9' && rounds <= kMostSha512Rounds ? rounds * 10 + (c - '0')
                                                                   : kMostSha512Rounds + 1;
    }
    if (rounds > kMostSha512Rounds)
      return "a SHA-512 hash of more than " + std::to_string(kMostSha512Rounds) + " rounds" +
             kRemedy;
  }
  return {};
}

// Compares all of both, whatever differs first.
bool SameText(std::string_view a, std::string_view b) {
  unsigned char differ = a.size() == b.size() ? 0 : 1;
  size_t length = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < length; ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace

std::string HashFormProblem(const std::string& hash) {
  const HashForm* form = nullptr;
  for (const HashForm& candidate : kForms)
    if (hash.rfind(candidate.prefix, 0) == 0) form = &candidate;
  if (form == nullptr) return std::string(RefusedFamily(hash)) + kRemedy;
  size_t last = hash.rfind('$');
  std::string_view tail = std::string_view(hash).substr(last + 1);
  bool whole = tail.size() == form->tail;
  for (char c : tail) whole = whole && CryptCharacter(c);
  if (!whole) return "not a whole " + std::string(form->name) + " hash" + kRemedy;
  if (std::string problem = CostProblem(hash, *form); !problem.empty()) return problem;
  switch (crypt_checksalt(hash.c_str())) {
    case CRYPT_SALT_OK:
      return {};
    case CRYPT_SALT_METHOD_DISABLED:
      return "a " + std::string(form->name) + " hash that this system's libxcrypt does not take";
    case CRYPT_SALT_METHOD_LEGACY:
    case CRYPT_SALT_TOO_CHEAP:
      return "a " + std::string(form->name) + " hash too cheap to compute" + kRemedy;
    default:
      return "not a sound " + std::string(form->name) + " hash" + kRemedy;
  }
}

bool IsLockedHash(const std::string& hash) {
  return !hash.empty() && (hash[0] == '!' || hash[0] == '*');
}

bool PasswordMatches(const char* password, const std::string& hash) {
  auto work = std::make_unique<crypt_data>();
  WipeMemory(work.get(), sizeof *work);
  const char* result = crypt_r(password, hash.c_str(), work.get());
  // A failed computation answers "*0" or "*1" (or nothing), never the hash.
  bool matches = result != nullptr && result[0] == '$' && SameText(result, hash);
  WipeMemory(work.get(), sizeof *work);
  return matches;
}

}  // namespace wmbls
