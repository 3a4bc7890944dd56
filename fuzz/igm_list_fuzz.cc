// The installer's change of the host's list of modules: any list, once the
// module is added, holds it once; once it is taken out, holds no own line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/igm_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wmbls::ModuleList list = wmbls::ParseList(bytes);
  if (wmbls::ListBytes(list) != bytes) std::abort();  // read and written back byte for byte
  wmbls::ListChange added = wmbls::AddModule(list, "C:\\WMBLS\\");
  wmbls::ListChange removed = wmbls::RemoveModule(added.list);
  for (const wmbls::ListLine& line : removed.list.lines)
    if (wmbls::IsOwnLine(line.text)) std::abort();
  if (!removed.alreadyThere) std::abort();
  if (removed.list.endMark != list.endMark) std::abort();
  return 0;
}
