/*
 * Finds the host's data directory from its configuration and looks the user up in the name list
 * there. Exceptions from either step become an answer with a report, so the caller need not catch
 * them.
 */
#include "launch/known_caller.h"

#include <exception>
#include <vector>

#include "common/host_config.h"
#include "gamedata/name_list.h"
#include "session/host_paths.h"
#include "session/node_file_names.h"

namespace wmbls {

NameListAnswer LookUpCaller(Disk& disk, const std::string& user) {
  HostPaths paths;
  try {
    // Index 5 is record 6, the last of those asked for.
    paths.hostDataDirectory = ReadConfigRecords(disk, HostConfigName(0), 6)[5];
  } catch (const std::exception& error) {
    return {NameListAnswer::Kind::kNoConfig,
            "cannot read " + HostConfigName(0) + ": " + std::string(error.what())};
  }
  std::string list = paths.hostDataDirectory + "NAMELIST.DAT";
  GameFiles files{disk, paths};
  try {
    // A game name was found: the default answer is kKnown with an empty report.
    if (!LookupGameName(files, user, [] {}).empty()) return {};
  } catch (const std::exception& error) {
    return {NameListAnswer::Kind::kUnknown,
            "cannot look " + user + " up in " + list + ": " + error.what()};
  }
  return {NameListAnswer::Kind::kUnknown, user + " is not in " + list};
}

}  // namespace wmbls
