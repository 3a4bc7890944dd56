// The local screen's interpreter of ANSI sequences, which the sysop's title
// screen file feeds: any bytes leave the cursor on the screen.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/random.h"
#include "platform/disk.h"
#include "session/session.h"
#include "terminal/screen_writer.h"
#include "testing/platform/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<wmbls::Disk> disk = wmbls::MakeSystemDisk("/nonexistent/");
  wmbls::FakeWorld world;
  wmbls::Platform platform = world.Make(*disk);
  wmbls::FixedRandom random({0.0});
  wmbls::Session session(platform, random);
  wmbls::LocalScreenWrite(session.line,
                          std::string_view(reinterpret_cast<const char*>(data), size));
  wmbls::ScreenBuffer& screen = world.console.Screen();
  if (screen.CursorRow() < 1 || screen.CursorRow() > wmbls::ScreenBuffer::kRows ||
      screen.CursorColumn() < 1 || screen.CursorColumn() > wmbls::ScreenBuffer::kColumns)
    std::abort();
  return 0;
}
