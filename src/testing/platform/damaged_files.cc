#include "testing/platform/damaged_files.h"

#include <algorithm>
#include <random>
#include <utility>

namespace wmbls {
namespace {

// The maximal runs of digits in a text, as offset and length.
std::vector<std::pair<size_t, size_t>> DigitRuns(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    runs.emplace_back(start, i - start);
  }
  return runs;
}

const std::vector<std::string>& BadNumbers() {
  static const std::vector<std::string> numbers = {
      "1e300", "99999999999", "-5e9", "-2147483648",         "32768",
      "-3",    "abc",         "",     std::string(400, '9'),
  };
  return numbers;
}

// Random changes: bytes changed, ranges deleted, inserted or repeated.
std::string Mutated(const std::string& good, std::mt19937& random) {
  auto below = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
  std::string bytes = good;
  for (size_t changes = 1 + below(4); changes > 0; --changes) {
    size_t at = below(bytes.size() + 1);
    switch (below(4)) {
      case 0:
        if (at < bytes.size()) bytes[at] = static_cast<char>(random() & 0xFF);
        break;
      case 1:
        bytes.erase(at, below(24) + 1);
        break;
      case 2:
        for (size_t n = below(12) + 1; n > 0; --n)
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       static_cast<char>(random() & 0xFF));
        break;
      default:
        bytes.insert(at, bytes.substr(at, below(300) + 1));
        break;
    }
  }
  return bytes;
}

}  // namespace

std::vector<DamagedFile> DamagedVersions(const std::string& good, uint32_t seed, int mutations) {
  std::vector<DamagedFile> out;
  out.push_back({"empty", ""});

  // Cut short: a few bytes in, then at growing distances, and just short
  // of the end.
  std::vector<size_t> cuts = {1, 2, 5, good.size() / 3, good.size() / 2, good.size() - 1};
  for (size_t cut = 16; cut < good.size(); cut *= 3) cuts.push_back(cut);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t cut : cuts)
    if (cut > 0 && cut < good.size())
      out.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});

  // Stray bytes: NULs and bytes 128-255 over every fifth byte, and files of
  // nothing else.
  std::string nul = good, high = good, allHigh;
  for (size_t i = 0; i < good.size(); i += 5) {
    nul[i] = '\0';
    high[i] = static_cast<char>(128 + (i * 7) % 128);
  }
  for (size_t i = 0; i < good.size() + 40; ++i) allHigh += static_cast<char>(128 + i % 128);
  out.push_back({"NUL every fifth byte", nul});
  out.push_back({"high bytes every fifth byte", high});
  out.push_back({"all high bytes", allHigh});
  out.push_back({"all NUL", std::string(good.size(), '\0')});

  // A line of 100000 characters first and in the middle.
  const std::string longLine(100000, 'W');
  out.push_back({"long line first", longLine + "\r\n" + good});
  out.push_back({"long line in the middle",
                 good.substr(0, good.size() / 2) + longLine + good.substr(good.size() / 2)});

  // Absurd numbers where numbers belong: in place of every number at once,
  // and of the first, middle or last one alone, in turn put in its place
  // and written over it (the file keeps its length).
  std::vector<std::pair<size_t, size_t>> runs = DigitRuns(good);
  for (size_t b = 0; b < BadNumbers().size() && !runs.empty(); ++b) {
    const std::string& bad = BadNumbers()[b];
    std::string all = good;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) all.replace(it->first, it->second, bad);
    out.push_back({"every number " + bad.substr(0, 12), all});

    const size_t picked[] = {0, runs.size() / 2, runs.size() - 1};
    auto [at, length] = runs[picked[b % 3]];
    std::string one = good;
    bool over = b % 2 == 1;
    if (over) {
      one.replace(at, std::min(bad.size(), good.size() - at), bad.substr(0, good.size() - at));
    } else {
      one.replace(at, length, bad);
    }
    out.push_back({std::string(over ? "written over" : "in place of") + " the number at " +
                       std::to_string(at) + ": " + bad.substr(0, 12),
                   one});
  }

  std::mt19937 random(seed);
  for (int m = 0; m < mutations; ++m)
    out.push_back({"mutation " + std::to_string(m), Mutated(good, random)});
  return out;
}

}  // namespace wmbls
