// Text files as the module reads them.
#pragma once

#include <string>
#include <string_view>

#include "platform/disk.h"

namespace wmbls {

// Ctrl-Z, the end-of-file mark of DOS text files. ANSI art editors put one
// after the art, followed by a SAUCE record (and sometimes a comment block)
// that is not meant to be shown.
inline constexpr char kEndOfText = 26;

// The part of a file's bytes that a text reader sees: everything before
// the first Ctrl-Z.
std::string_view TextBeforeEndMark(std::string_view bytes);

// Reads a text file whole, up to its first Ctrl-Z. Raises FileError like
// Disk::ReadFile.
std::string ReadTextFile(Disk& disk, const std::string& path);

}  // namespace wmbls
