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
    run.visit.stuff = wmbls::LoadStuffTables(run.visit.files);
    for (int level = -2; level <= 14; ++level) {
      wmbls::PriceAtLevel(run.visit.stuff, level);
      wmbls::ExperienceAtLevel(run.visit.stuff, level);
      wmbls::MaxHitPointsAtLevel(run.visit.stuff, level);
    }
  });
  return 0;
}
