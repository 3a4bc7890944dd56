// STUFF.DAT, the host's item and level tables: any bytes load the tables or
// end in the module's error, and every level reads a price within them.
#include <cstdint>
#include <string>

#include "file_reader_support.h"
#include "gamedata/stuff_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wmbls::FileReaderRun run;
  run.disk.Put("/DATA/STUFF.DAT", std::string(reinterpret_cast<const char*>(data), size));
  run.Run([&] {
    wmbls::LoadStuffTables(run.visit);
    for (int level = -2; level <= 14; ++level) {
      run.visit.caller.level = static_cast<int16_t>(level);
      wmbls::PriceAtLevel(run.visit);
      wmbls::ExperienceAtLevel(run.visit);
      wmbls::MaxHitPointsAtLevel(run.visit);
    }
  });
  return 0;
}
