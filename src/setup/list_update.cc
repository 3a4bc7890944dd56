#include "setup/list_update.h"

#include <memory>
#include <string>

#include "common/host_config.h"
#include "common/text.h"
#include "platform/disk.h"
#include "setup/installer.h"
#include "setup/local_screen.h"
#include "setup/module_check.h"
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

// In the manner of the screen of a missing IGM.DAT.
void ShowModuleDirectoryMissing(LocalScreen& screen, const std::string& problem) {
  screen.Clear();
  screen.Print("  ERROR: ", kWhite);
  screen.PrintLine("The Wimblestall directory you specified " + problem + ".", kLightGrey);
  screen.NewLine();
  screen.Print("Press <enter> to continue:", kLightRed);
  screen.ReadLine(kLightRed);
}

}  // namespace

std::unique_ptr<HeldLock> LockList(Disk& disk, const SetupPaths& paths) {
  // No lock file is made in a directory that holds no list.
  const std::string list = paths.setupHostDirectory + "IGM.DAT";
  return disk.Exists(list) ? disk.HoldLock(list) : nullptr;
}

std::optional<ListChange> RewriteList(Disk& disk, const SetupPaths& paths, bool install) {
  // The disk refuses a directory that other users may write in; the
  // module's is asked about before an entry that runs the module from it
  // goes into the list, and the news file's before a change whose news
  // could not be told there. A configuration that cannot be read is told
  // of where the news is to be written.
  if (install) disk.Exists(paths.setupModuleDirectory);
  std::string newsFilePath;
  try {
    newsFilePath = ReadNewsPath(disk, paths.setupHostDirectory);
  } catch (const RefusedFile&) {
    throw;
  } catch (const std::exception&) {
  }
  if (!newsFilePath.empty()) disk.Exists(newsFilePath);
  const std::string list = paths.setupHostDirectory + "IGM.DAT";
  std::string oldList;
  try {
    // One byte more than a list holds tells a longer file, which is not
    // read whole.
    oldList = disk.ReadAt(list, 0, kLongestModuleList + 1);
  } catch (const RefusedFile&) {
    throw;  // there, but not to be used: said as it is
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (oldList.size() > kLongestModuleList)
    throw FileError("cannot read " + list + ": it is longer than " +
                    std::to_string(kLongestModuleList) + " bytes, which no list of modules is");
  ModuleList lines = ParseList(oldList);
  ListChange change = install ? AddModule(lines, paths.setupModuleDirectory) : RemoveModule(lines);
  // The new list is written to a temporary file of this run's own beside
  // IGM.DAT and takes its place in one rename, so the host never finds the
  // list missing or half written.
  disk.Replace(list, ListBytes(change.list));
  return change;
}

std::string ReadNewsPath(Disk& disk, const std::string& hostDirectory) {
  return ReadConfigRecords(disk, hostDirectory + "QUORVEX.CFG",
                           kHostConfigRecords)[kNewsRecord - 1];
}

void AnnounceListChange(Disk& disk, const std::string& newsFilePath, bool install) {
  AnnounceInNews(disk, newsFilePath, install ? kOpenedNews : kClosedNews);
}

void UpdateList(LocalScreen& screen, const SetupPaths& paths, bool install) {
  Disk& disk = screen.FileStore();
  ModuleDirectoryCheck module;
  if (install) {
    module = CheckModuleDirectory(disk, paths.setupModuleDirectory);
    if (!module.problem.empty()) {
      ShowModuleDirectoryMissing(screen, module.problem);
      return;
    }
  }
  std::unique_ptr<HeldLock> lock = LockList(disk, paths);
  std::optional<ListChange> change = RewriteList(disk, paths, install);
  if (!change) {
    ShowListMissing(screen);
    return;
  }
  // A failure from here on clears the screen for the error line, so what
  // is printed before it is never seen.
  screen.NewLine();
  if (install && change->alreadyThere) {
    screen.PrintLine("     -- Wimblestall of Glimmerfold IGM is already installed! --",
                     kLightMagenta);
  }
  if (!install && !change->alreadyThere) {
    screen.PrintLine("     -- Wimblestall of Glimmerfold IGM was not found in IGM.DAT! --",
                     kLightMagenta);
  }

  const std::string newsFilePath = ReadNewsPath(disk, paths.setupHostDirectory);
  if (change->changed) {
    screen.PrintLine(install ? "     -- Wimblestall of Glimmerfold IGM is now installed. --"
                             : "     -- Wimblestall of Glimmerfold IGM is now un-installed. --",
                     kLightGreen);
    AnnounceListChange(disk, newsFilePath, install);
  }
  if (!module.missing.empty()) {
    screen.PrintLine("     -- Still missing: " + FileList(module.missing) + " --", kYellow);
  }
  lock.reset();  // not held while the sysop reads the screen

  screen.NewLine();
  screen.Print("       Press <enter> to continue: ", kLightRed);
  screen.ReadLine(kLightRed);
}

}  // namespace wmbls
