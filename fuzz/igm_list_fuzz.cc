// The installer's change of the host's list of modules: any list, once the
// module is added, holds it once; once it is taken out, holds no own line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "setup/igm_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines =
      wmbls::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  wmbls::ListChange added = wmbls::AddModule(lines, "C:\\WMBLS\\");
  wmbls::ListChange removed = wmbls::RemoveModule(added.lines);
  for (const std::string& line : removed.lines)
    if (wmbls::IsOwnLine(line)) std::abort();
  if (!removed.alreadyThere) std::abort();
  wmbls::JoinLines(removed.lines);
  return 0;
}
