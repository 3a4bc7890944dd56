// A file's mode and bytes, and a file made with given bytes and mode, for
// tests of what the programs make and what they leave alone.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace wmbls {

// The permission bits of the file at `path` (links followed), or 0.
inline mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The bytes of the file at `path` (links followed); empty when missing.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `contents` to `path` (through a link there), the file made anew.
inline void WriteBytes(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Writes `contents` to `path` (through a link there) and gives it `mode`.
inline void PutFile(const std::string& path, const std::string& contents, mode_t mode) {
  WriteBytes(path, contents);
  chmod(path.c_str(), mode);
}

}  // namespace wmbls
