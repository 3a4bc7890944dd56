// The local screen writer drawing the title screen the sysop ships, line by
// line as the title is shown.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "terminal/colour_text.h"
#include "terminal/screen_writer.h"
#include "testing/host/shop_caller.h"

namespace wmbls {
namespace {

// Reads the bytes unchanged; a file that cannot be opened gives an empty string rather than an
// error.
std::string SourceFile(const std::string& path) {
  std::ifstream in(std::string(WMBLS_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_LocalScreenWriteTitle(benchmark::State& state) {
  std::vector<std::string> lines;
  size_t bytes = 0;
  for (const std::string& line : SplitLines(SourceFile("sysop/WIMBLEST.ANS"))) {
    // Converted ahead of the timed loop, so only the drawing is measured; the byte count is that
    // of the converted text.
    lines.push_back(ConvertColourCodes(line));
    bytes += lines.back().size();
  }
  if (lines.empty()) {
    state.SkipWithError("sysop/WIMBLEST.ANS is missing");
    return;
  }
  HostFixture host;
  // One visit serves all iterations, so each drawing starts from the screen and cursor the one
  // before left.
  VisitRun run(host);
  EnterShop(run);
  for (auto _ : state) {
    for (const std::string& line : lines) LocalScreenWrite(run.visit.line, line);
  }
  // One pass draws the whole title: 2000 bytes over 300 iterations would count as 600000.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_LocalScreenWriteTitle)->Unit(benchmark::kMicrosecond);

}  // namespace wmbls
