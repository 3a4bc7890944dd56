// The host's name list: the first line is the BBS user name looked for,
// the rest the list; a game name found is at most 15 characters and starts
// with no blank (it is trimmed before it is cut to 15, so it may end in one).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "file_reader_support.h"
#include "gamedata/name_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t end = bytes.find('\n');
  std::string user(bytes.substr(0, end));
  wmbls::FileReaderRun run;
  run.disk.Put("/DATA/NAMELIST.DAT",
               std::string(end == std::string_view::npos ? "" : bytes.substr(end + 1)));
  run.Run([&] {
    std::string name = wmbls::LookupGameName(run.visit.files, user, [] {});
    if (name.size() > 15) std::abort();
    if (!name.empty() && name.front() == ' ') std::abort();
  });
  return 0;
}
