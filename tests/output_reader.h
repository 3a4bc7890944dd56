// What a child process writes on one of its descriptors, collected as it
// comes, for the tests that run the programs as processes.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace wmbls {

using SteadyClock = std::chrono::steady_clock;

inline double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Reads from `fd`, which it does not own; once the other side has closed
// it, it is not asked again.
struct OutputReader {
  int fd = -1;
  std::string text;
  bool ended = false;

  // Waits at most `ms` milliseconds for bytes and appends what one read
  // gives.
  void Pump(int ms) {
    if (fd < 0 || ended) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buffer[8192];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    if (n <= 0 && !(p.revents & POLLIN)) ended = true;
  }

  // Reads until `needle` has come `times` times, for at most `seconds`;
  // `between` runs after each round. False when it did not come.
  template <typename Between>
  bool Await(const std::string& needle, int times, double seconds, Between between) {
    auto start = SteadyClock::now();
    while (Count(needle) < times) {
      if (SecondsSince(start) > seconds) return false;
      Pump(20);
      between();
    }
    return true;
  }

  // How often `needle` stands in what was read, counted without overlap.
  int Count(const std::string& needle) const {
    int found = 0;
    for (size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
      ++found;
    return found;
  }
};

}  // namespace wmbls
