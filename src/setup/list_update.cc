#include "setup/list_update.h"

#include <string>

#include "common/host_config.h"
#include "common/text.h"
#include "platform/disk.h"
#include "setup/igm_list.h"
#include "setup/installer.h"
#include "setup/local_screen.h"
#include "setup/news_entry.h"

namespace wmbls {
namespace {

// Records 1 to 6 of the host configuration are read; record 2 names the
// daily news file.
constexpr int kHostConfigRecords = 6;
constexpr int kNewsRecord = 2;

void ShowListMissing(LocalScreen& screen) {
  screen.Clear();
  screen.Print("  ERROR: ", kWhite);
  screen.PrintLine("IGM.DAT is not found in the Quorvex directory you specified.", kLightGrey);
  screen.NewLine();
  screen.Print("Press <enter> to continue:", kLightRed);
  screen.ReadLine(kLightRed);
}

// The new list goes to IGM.TMP first and then takes the place of IGM.DAT
// in one rename, so the host never finds the list missing or half written.
void WriteList(Disk& disk, const std::string& hostDirectory,
               const std::vector<std::string>& lines) {
  const std::string temporary = hostDirectory + "IGM.TMP";
  disk.Replace(temporary, JoinLines(lines));
  disk.Rename(temporary, hostDirectory + "IGM.DAT");
}

}  // namespace

void UpdateList(LocalScreen& screen, const SetupPaths& paths, bool install) {
  Disk& disk = screen.FileStore();
  const std::string& hostDirectory = paths.setupHostDirectory;
  std::string oldList;
  try {
    oldList = disk.ReadFile(hostDirectory + "IGM.DAT");
  } catch (const FileError&) {
    ShowListMissing(screen);
    return;
  }
  screen.NewLine();

  std::vector<std::string> lines = SplitLines(oldList);
  ListChange change = install ? AddModule(lines, paths.setupModuleDirectory) : RemoveModule(lines);
  if (install && change.alreadyThere) {
    screen.PrintLine("     -- Wimblestall of Glimmerfold IGM is already installed! --",
                     kLightMagenta);
  }
  if (!install && !change.alreadyThere) {
    screen.PrintLine("     -- Wimblestall of Glimmerfold IGM was not found in IGM.DAT! --",
                     kLightMagenta);
  }
  WriteList(disk, hostDirectory, change.lines);

  const std::string newsFilePath =
      ReadConfigRecords(disk, hostDirectory + "QUORVEX.CFG", kHostConfigRecords)[kNewsRecord - 1];
  // An install that added the entry, or an un-install that removed one.
  if (install != change.alreadyThere) {
    screen.PrintLine(install ? "     -- Wimblestall of Glimmerfold IGM is now installed. --"
                             : "     -- Wimblestall of Glimmerfold IGM is now un-installed. --",
                     kLightGreen);
    AnnounceInNews(disk, newsFilePath, install ? kOpenedNews : kClosedNews);
  }

  screen.NewLine();
  screen.Print("       Press <enter> to continue: ", kLightRed);
  screen.ReadLine(kLightRed);
}

}  // namespace wmbls
