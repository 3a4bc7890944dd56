/*
 * Carries out an install or removal given as arguments and turns the outcome into output lines and
 * an exit code. RunSetupCommand answers version and help requests itself, checks the verb and its
 * argument count, and hands the directories to Command::Change. That rewrites the list under a
 * lock, reports the result, and then announces it in the news. The order decides what a failure
 * message says: up to the rewrite the list is as it was, afterwards it keeps the change.
 */
#include "setup/setup_command.h"

#include <memory>
#include <optional>

#include "common/error.h"
#include "platform/disk.h"
#include "setup/installer.h"
#include "setup/list_update.h"
#include "setup/module_check.h"

namespace wmbls {
namespace {

const std::string kProgram = "wmbls-setup";
const std::string kName = "The Wimblestall of Glimmerfold";

const char* const kUsage[] = {
    "usage: wmbls-setup                                  the menu, on the sysop's console",
    "       wmbls-setup install <host dir> <module dir>  adds the module to the host's IGM.DAT",
    "       wmbls-setup remove <host dir>                takes it out of IGM.DAT again",
    "       wmbls-setup --help | --version",
};

// The directory as a prefix of file names: a separator is added when it
// has none at its end, "\" for a name written the DOS way.
std::string AsDirectory(const std::string& path) {
  // "C:\HOST" becomes "C:\HOST\" and "host" becomes "host/". An empty path stays empty.
  if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
  bool dosStyle = path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
  return path + (dosStyle ? '\\' : '/');
}

class Command {
 public:
  Command(Disk& disk, const CommandOutput& output) : disk_(disk), output_(output) {}

  int Change(const SetupPaths& paths, bool install) {
    const std::string list = paths.setupHostDirectory + "IGM.DAT";
    // The module's directory first: nothing is listed or told the news for
    // a module that is not there.
    ModuleDirectoryCheck module;
    if (install) {
      try {
        module = CheckModuleDirectory(disk_, paths.setupModuleDirectory);
      } catch (const std::exception& error) {
        return Fail(std::string(error.what()) + "; IGM.DAT is as it was");
      }
      if (!module.problem.empty())
        return Fail("the module directory " + paths.setupModuleDirectory + " " + module.problem +
                    "; IGM.DAT and the news are as they were");
    }
    std::optional<ListChange> change;
    // Declared outside the try block so that it lives until Change returns, which keeps the list
    // locked through the announcement as well.
    std::unique_ptr<HeldLock> lock;  // until the news is told
    try {
      lock = LockList(disk_, paths);
      change = RewriteList(disk_, paths, install);
    } catch (const std::exception& error) {
      return Fail(std::string(error.what()) + "; IGM.DAT is as it was");
    }
    // No value means the list was not found, which is told apart from a failed rewrite, reported
    // by an exception.
    if (!change) {
      return Fail("IGM.DAT is not found in " + paths.setupHostDirectory +
                  " (give the host game's directory); nothing was changed");
    }
    ReportList(paths, install, *change, list);
    // Missing files are only a notice: the install stands and the exit code does not change. A
    // removal skips the directory check, so its list is empty here.
    if (!module.missing.empty())
      output_.say("Still missing in " + paths.setupModuleDirectory + ": " +
                  FileList(module.missing) +
                  " (WMBLS.EXE is the start script or a link to wmbls; the others are in the "
                  "package's sample files).");

    // Read even when the list did not change, so a repeated install still fails on an unreadable
    // configuration.
    std::string newsFilePath;
    try {
      newsFilePath = ReadNewsPath(disk_, paths.setupHostDirectory);
    } catch (const ModuleError&) {
      return Fail(
          paths.setupHostDirectory +
          "QUORVEX.CFG is too short: it needs six records of 80 bytes; no news was written");
    } catch (const std::exception& error) {
      return Fail(std::string(error.what()) + "; no news was written");
    }
    // Installing twice or removing what is not listed counts as success, and the news gets no
    // second entry.
    if (!change->changed) return kCommandDone;
    try {
      AnnounceListChange(disk_, newsFilePath, install);
    } catch (const std::exception& error) {
      return Fail(std::string(error.what()) + "; IGM.DAT keeps the change");
    }
    output_.say(std::string("Told the news in ") + newsFilePath + " that it " +
                (install ? "is now open for business." : "locked up its doors today."));
    return kCommandDone;
  }

  int Misused(const std::string& why) {
    output_.complain(kProgram + ": " + why);
    for (const char* line : kUsage) output_.complain(line);
    return kCommandMisused;
  }

 private:
  void ReportList(const SetupPaths& paths, bool install, const ListChange& change,
                  const std::string& list) {
    if (install && change.changed) {
      output_.say("Installed " + kName + " in " + list + "; the host game runs it as");
      output_.say("  " + ModuleEntry(paths.setupModuleDirectory)[1]);
    } else if (install) {
      output_.say(kName + " is already installed in " + list + ": nothing added, no news written.");
    } else if (change.changed) {
      output_.say("Removed " + kName + " from " + list + ".");
    } else {
      output_.say(kName + " was not found in " + list + ": nothing removed, no news written.");
    }
  }
  int Fail(const std::string& why) {
    output_.complain(kProgram + ": " + why);
    return kCommandFailed;
  }

  Disk& disk_;
  // Only a reference, so the caller's output must outlive this object.
  const CommandOutput& output_;
};

}  // namespace

int RunSetupCommand(Disk& disk, const std::vector<std::string>& args, const std::string& version,
                    const CommandOutput& output) {
  Command command(disk, output);
  const std::string verb = args.empty() ? "" : args[0];
  if (verb == "--version" && args.size() == 1) {
    output.say(kProgram + " " + version);
    return kCommandDone;
  }
  if ((verb == "--help" || verb == "-h") && args.size() == 1) {
    for (const char* line : kUsage) output.say(line);
    return kCommandDone;
  }
  // Counts include the verb, so "install" with two directories makes 3. Zero marks an unknown
  // verb, which also covers "--help" or "--version" followed by further arguments.
  const size_t wanted = verb == "install" ? 3 : verb == "remove" ? 2 : 0;
  if (wanted == 0) return command.Misused("unknown command \"" + verb + "\"");
  if (args.size() != wanted)
    return command.Misused(verb + " takes " + (wanted == 3 ? "two directories" : "one directory"));
  // An empty directory would turn the list's path into plain "IGM.DAT", with no host directory in
  // front.
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i].empty()) return command.Misused("a directory may not be empty");
  // A removal leaves the module directory empty; Change and ReportList use it only for an install.
  SetupPaths paths{AsDirectory(args[1]), wanted == 3 ? AsDirectory(args[2]) : ""};
  return command.Change(paths, verb == "install");
}

}  // namespace wmbls
