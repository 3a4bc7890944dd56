// The sysop's files made with ANSI art editors: the art ends at a Ctrl-Z,
// after which comes a SAUCE record that nobody is meant to see.
#include <gtest/gtest.h>

#include <string>

#include "common/random.h"
#include "common/text.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_test_support.h"
#include "testing/platform/disk_rig.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

// Any file shown, from either directory.
TEST(EndOfText, AnyFileShownEndsAtCtrlZ) {
  DiskRig host;
  host.Write(host.dataDir + "ART.ANS", "one\r\ntwo" + SauceTail() + "\r\nthree\r\n");
  LineRig run;
  run.OpenLine();
  ShowAnsiFile(run.visit.line, *host.disk, host.dataDir, "ART.ANS");
  EXPECT_EQ(run.world.serial.sends, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(run.Row(1).substr(0, 7), "onetwo ");
}

// A counted file: a line after the Ctrl-Z is no line of the file.
TEST(EndOfText, ARandomLineComesFromBeforeTheCtrlZ) {
  struct Case {
    std::string contents;
    double fraction;
    std::string line;  // empty: past the end of the file
  } cases[] = {
      {"1\r\nA lamp that hums" + SauceTail(), 0.0, "A lamp that hums"},
      {"2\r\nA lamp\r\nA kettle\r\n" + SauceTail(), 0.9, "A kettle"},
      {"2\r\nA lamp\r\n" + SauceTail() + "\r\nA kettle\r\n", 0.9, ""},
  };
  for (const Case& c : cases) {
    DiskRig host;
    host.Write(host.moduleDir + "INVENTS.DAT", c.contents);
    FixedRandom random({c.fraction});
    if (c.line.empty()) {
      EXPECT_THROW(
          PickRandomLine(*host.disk, random, host.moduleDir, "INVENTS.DAT"),
          std::exception);
    } else {
      EXPECT_EQ(PickRandomLine(*host.disk, random, host.moduleDir, "INVENTS.DAT"),
                c.line);
    }
  }
}

}  // namespace
}  // namespace wmbls
