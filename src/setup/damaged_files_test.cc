// The installer against damaged host files: an install and an un-install
// in one run, with IGM.DAT or QUORVEX.CFG emptied, cut, given stray bytes,
// long lines, absurd numbers and random changes. Each run must end by
// itself, and the other modules' lines of the list must stay as they were.
#include "testing/platform/damaged_files.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "common/text.h"
#include "setup/igm_list.h"
#include "setup/installer.h"
#include "testing/setup/setup_fixture.h"

namespace wmbls {
namespace {

const std::string kList =
    "`!T`3he Other Place\r\nC:\\OTHER\\OTHER.EXE\r\n`!A`3 Third One\r\n/opt/third/THIRD N* #x\r\n";
const std::string kConfig =
    PadField("QUORVEX 2", 80) + PadField("host/NEWS.TXT", 80) + std::string(80 * 4, ' ');
const std::string kError =
    "Sysop: An error was encountered, most likely due to a mis-type path name.";

// The lines of a list that belong to other modules.
std::vector<std::string> OtherLines(const std::string& list) {
  return LineTexts(RemoveModule(ParseList(list)).list);
}

struct SetupFile {
  const char* name;
  const std::string* good;
};

void PrintTo(const SetupFile& f, std::ostream* out) { *out << f.name; }

// An install, an un-install and Escape at the menu.
class SetupRun : public SetupTest {
 protected:
  void TypeScript() {
    Type("a");
    TypeLine("host/");
    TypeLine("C:\\WMBLS\\");
    Type("Y");
    TypeLine("");
    Type("b");
    TypeLine("host/");
    Type("Y");
    TypeLine("");
    Type(std::string(1, kEscape));
  }
};

class DamagedSetupFiles : public SetupRun, public ::testing::WithParamInterface<SetupFile> {};

TEST_P(DamagedSetupFiles, InstallAndUninstallEndByThemselvesAndKeepTheOtherLines) {
  const SetupFile& target = GetParam();
  MakeDirectory("host");
  uint32_t seed = 7;
  for (char c : std::string(target.name)) seed = seed * 31 + static_cast<uint8_t>(c);

  for (const DamagedFile& variant : DamagedVersions(*target.good, seed)) {
    SCOPED_TRACE(std::string(target.name) + ": " + variant.label);
    Write("host/IGM.DAT", kList);
    Write("host/QUORVEX.CFG", kConfig);
    Write(std::string("host/") + target.name, variant.bytes);
    std::string before = Read("host/IGM.DAT");
    world_ = SetupWorld();
    TypeScript();

    Platform platform = MakePlatform();
    std::string errorLine;
    try {
      errorLine = RunSetup(platform);
    } catch (const OutOfKeys&) {
      ADD_FAILURE() << "still waiting for a key";
      continue;
    } catch (const std::exception& error) {
      ADD_FAILURE() << "escaped: " << error.what();
      continue;
    }
    // A damaged list is still a list; only a damaged configuration fails.
    if (target.good == &kList) {
      EXPECT_EQ(errorLine, "");
    } else {
      EXPECT_TRUE(errorLine.empty() || errorLine.rfind(kError + "\n", 0) == 0) << errorLine;
    }
    EXPECT_LT(world_.waits, 200);
    EXPECT_FALSE(Exists("host/IGM.TMP"));
    EXPECT_EQ(OtherLines(Read("host/IGM.DAT")), OtherLines(before));
  }
}

INSTANTIATE_TEST_SUITE_P(, DamagedSetupFiles,
                         ::testing::Values(SetupFile{"IGM.DAT", &kList},
                                           SetupFile{"QUORVEX.CFG", &kConfig}),
                         [](const ::testing::TestParamInfo<SetupFile>& param) {
                           return std::string(param.param.name) == "IGM.DAT" ? "IgmList"
                                                                             : "HostConfig";
                         });

// The good files take the script through both dialogues and out.
TEST_F(SetupRun, TheGoodFilesInstallAndUninstallInOneRun) {
  MakeDirectory("host");
  Write("host/IGM.DAT", kList);
  Write("host/QUORVEX.CFG", kConfig);
  TypeScript();
  Platform platform = MakePlatform();
  EXPECT_EQ(RunSetup(platform), "");
  EXPECT_TRUE(world_.ScriptDone());
  EXPECT_EQ(Read("host/IGM.DAT"), kList);
  std::string news = Read("host/NEWS.TXT");
  EXPECT_NE(news.find("open for business."), std::string::npos);
  EXPECT_NE(news.find("locked up its doors today."), std::string::npos);
}

}  // namespace
}  // namespace wmbls
