/*
 * Cuts text at its first Ctrl-Z; without one, the search result npos keeps every byte.
 */
#include "common/text_file.h"

namespace wmbls {

std::string_view TextBeforeEndMark(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kEndOfText));
}

std::string ReadTextFile(Disk& disk, const std::string& path) {
  std::string bytes = disk.ReadFile(path);
  bytes.resize(TextBeforeEndMark(bytes).size());
  return bytes;
}

}  // namespace wmbls
