// A pseudo-terminal pair for tests of the real line: the test holds the
// master side (the caller's end), the code under test opens the slave.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace wmbls {

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    char name[128];  // ptsname_r: pairs are made from several threads at once
    if (ptsname_r(master_, name, sizeof name) != 0) std::abort();
    slavePath_ = name;
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  // Hangs up the caller's end.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What reached the caller's end, until `count` bytes came or time ran out.
  std::string Received(size_t count, double seconds = 2.0) {
    std::string got;
    auto start = std::chrono::steady_clock::now();
    while (got.size() < count &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               seconds) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace wmbls
