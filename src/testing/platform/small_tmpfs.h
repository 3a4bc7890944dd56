// A small tmpfs mounted on a test's directory, to fill a real disk. Needs
// root; without it (or where mounting is refused) the reason is kept for
// the test to skip with.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace wmbls {

class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& directory, size_t bytes) : directory_(directory) {
    if (geteuid() != 0) {
      skipReason = "mounting a tmpfs needs root";
      return;
    }
    std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      skipReason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  // Writes `path` (on the tmpfs) until the file system holds no free block.
  static void Fill(const std::string& path) {
    std::ofstream filler(path, std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }

  std::string skipReason;

 private:
  std::string directory_;
  bool mounted_ = false;
};

}  // namespace wmbls
