/*
 * Times four kinds of disk call in a scratch directory under the one to be measured, so that they
 * meet the same file system, and words the medians on one line.
 */
#include "load/file_costs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>

#include "load/figures.h"
#include "platform/disk.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

// The index is handed to the call so that it can vary its data; a count of 0 gives 0, as Quantile
// does for no samples.
double MedianMs(int count, const std::function<void(int)>& call) {
  Samples samples;
  for (int i = 0; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    call(i);
    samples.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
  }
  return samples.Quantile(0.5);
}

}  // namespace

FileCosts MeasureFileCosts(const fs::path& directory, int count) {
  fs::path scratch = directory / "file-costs";
  fs::create_directory(scratch);
  std::unique_ptr<Disk> disk = MakeSystemDisk(scratch.string() + "/");
  FileCosts costs;
  costs.count = count;
  const std::string record(240, 'r');
  // Eight slots are rewritten in turn: i = 9 writes at 1 * 240 = 240, so the file stops growing
  // after eight records.
  costs.record =
      MedianMs(count, [&](int i) { disk->WriteAt("PLAYERS.DAT", (i % 8) * 240, record); });
  // The result is dropped at once, so the time covers letting the lock go as well.
  costs.lock = MedianMs(count, [&](int) { disk->HoldLock("FLIRT.1"); });
  costs.replace = MedianMs(count, [&](int i) { disk->Replace("TimeLeft.1", std::to_string(i)); });
  costs.append = MedianMs(count, [&](int) { disk->Append("MAIL.1", "a line of mail\r\n"); });
  fs::remove_all(scratch);
  return costs;
}

std::string DescribeFileCosts(const FileCosts& costs) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(2);
  out << "record write " << costs.record << " ms, lock and unlock " << costs.lock
      << " ms, replacement " << costs.replace << " ms, append " << costs.append
      << " ms (medians of " << costs.count << ")";
  return out.str();
}

}  // namespace wmbls
