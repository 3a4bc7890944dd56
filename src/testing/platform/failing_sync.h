// A FileSync that notes every flush and close by the name of the file (or
// "<directory>/" for a directory) and fails the ones it is told to, as a
// failing disk would.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_sync.h"

namespace wmbls {

class FailingSync : public FileSync {
 public:
  std::vector<std::string> calls;  // "Flush TimeLeft.1", "Close TimeLeft.1", "Flush host/"
  // A name whose flush, or close, fails with EIO; one that ends in "*"
  // stands for every name that begins with what is before it.
  std::string failFlush;
  std::string failClose;
  std::function<void(const std::string&)> onCall;  // runs at each call, before it

  int Flush(int fd) override {
    if (Matches(failFlush, Note("Flush", fd))) return Refuse();
    return FileSync::Flush(fd);
  }
  int Close(int fd) override {
    bool refuse = Matches(failClose, Note("Close", fd));
    FileSync::Close(fd);
    return refuse ? Refuse() : 0;
  }

  // The name of what `fd` is open on: the file's name, or the directory's
  // name followed by "/".
  static std::string NameOf(int fd) {
    char target[4096];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    if (n <= 0) return "?";
    std::string path(target, static_cast<size_t>(n));
    bool directory = access((path + "/.").c_str(), F_OK) == 0;
    std::string name = path.substr(path.rfind('/') + 1);
    return directory ? name + "/" : name;
  }

 private:
  static bool Matches(const std::string& pattern, const std::string& name) {
    if (pattern.empty() || pattern.back() != '*') return !pattern.empty() && pattern == name;
    return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  }
  std::string Note(const char* what, int fd) {
    std::string name = NameOf(fd);
    std::string call = std::string(what) + " " + name;
    if (onCall) onCall(call);
    calls.push_back(call);
    return name;
  }
  static int Refuse() {
    errno = EIO;
    return -1;
  }
};

}  // namespace wmbls
