// Reading a file that holds secrets (the launcher's list of callers and
// their password hashes): only when nobody but its owner can change it.
#pragma once

#include <cstddef>
#include <string>

namespace wmbls {

// The most a private file may hold.
inline constexpr size_t kMostPrivateFileBytes = 8 * 1024 * 1024;

// Reads the regular file at `path` into `contents`. Answers why it would
// not (empty text when it did): it cannot be opened or read, it is a link
// or not a regular file, it is larger than kMostPrivateFileBytes, it
// belongs to a user other than root or this process's, or it or the
// directory it is in may be written by its group or by others (a directory
// with the sticky bit may, when the file is root's or this user's). The
// reason names the path and, where a mode is wrong, the chmod that mends it.
std::string ReadPrivateFile(const std::string& path, std::string& contents);

}  // namespace wmbls
