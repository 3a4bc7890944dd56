// The sysop's files made with ANSI art editors: the art ends at a Ctrl-Z,
// after which comes a SAUCE record that nobody is meant to see.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/screen_writer.h"
#include "testing/host/host_fixture.h"

namespace wmbls {
namespace {

std::string Field(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

// What an art editor writes after the art: Ctrl-Z, a comment block and the
// 128-byte SAUCE record.
std::string SauceTail() {
  std::string comment = "COMNT" + Field("Drawn for the demo shop, no copying", 64);
  std::string sauce = "SAUCE00" + Field("Glitch's Front Door", 35) + Field("A. Sysop", 20) +
                      Field("Night Owls", 20) + "20261222";
  sauce += std::string("\x40\x0F\x00\x00\x01\x01\x50\x00\x19\x00\x00\x00\x00\x00\x01\x01", 16);
  sauce += Field("IBM VGA", 22);
  EXPECT_EQ(sauce.size(), 128u);
  return "\x1a" + comment + sauce;
}

// The art's lines, the last one without a line end, as editors save it.
const std::string kArt =
    "\x1b[2J\x1b[1;33m\xDB\xDB Front Door \xDB\xDB\r\n`!Glitch's place\r\n\x1b[0m";

void ExpectNoTail(const std::string& where, const std::string& what) {
  for (const char* piece : {"\x1a", "COMNT", "SAUCE00", "Drawn for the demo", "A. Sysop"})
    EXPECT_EQ(where.find(piece), std::string::npos) << what << " shows " << piece;
}

TEST(EndOfText, TheTitleScreenEndsAtCtrlZOnBothScreens) {
  HostFixture host;
  host.Write(host.moduleDir + "WIMBLEST.ANS", kArt + SauceTail());
  VisitRun run(host);
  std::string localAtTitle;
  run.world.Do([&] { localAtTitle = run.ScreenText(); }).Caller("x").Caller("*");
  run.Run();

  // Each line of the art as ShowText sends it, then the cursor to row 24
  // for the key prompt: nothing of the tail between them.
  std::string art;
  for (const std::string& line : SplitLines(kArt)) art += ConvertColourCodes(line);
  const std::string& sent = run.Sent();
  size_t at = sent.find(art);
  ASSERT_NE(at, std::string::npos);
  const std::string toPrompt = "\x1b[24;1H";
  EXPECT_EQ(sent.substr(at + art.size(), toPrompt.size()), toPrompt);
  ExpectNoTail(sent, "the caller's line");
  ExpectNoTail(localAtTitle, "the local screen");
  EXPECT_NE(localAtTitle.find("Glitch's place"), std::string::npos) << localAtTitle;
}

// Any file shown, from either directory.
TEST(EndOfText, AnyFileShownEndsAtCtrlZ) {
  HostFixture host;
  host.Write(host.dataDir + "ART.ANS", "one\r\ntwo" + SauceTail() + "\r\nthree\r\n");
  VisitRun run(host);
  run.OpenLine();
  ShowAnsiFile(run.visit.line, run.visit.io.disk, host.dataDir, "ART.ANS");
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
    HostFixture host;
    host.Write(host.moduleDir + "INVENTS.DAT", c.contents);
    VisitRun run(host, {c.fraction});
    if (c.line.empty()) {
      EXPECT_THROW(
          PickRandomLine(run.visit.io.disk, run.visit.random, host.moduleDir, "INVENTS.DAT"),
          std::exception);
    } else {
      EXPECT_EQ(PickRandomLine(run.visit.io.disk, run.visit.random, host.moduleDir, "INVENTS.DAT"),
                c.line);
    }
  }
}

}  // namespace
}  // namespace wmbls
