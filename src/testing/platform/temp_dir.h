// A fresh directory of a test's own, removed with everything in it at the
// end.
#pragma once

#include <string>

namespace wmbls {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }  // ends in "/"

 private:
  std::string path_;
};

}  // namespace wmbls
