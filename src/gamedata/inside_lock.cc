/*
 * Builds a record's lock path and stores whatever TryLock returns in the caller, so a refusal
 * leaves insideLock null.
 */
#include "gamedata/inside_lock.h"

namespace wmbls {

std::string InsideLockName(const HostPaths& paths, int recordNumber) {
  return paths.ModuleFile("INSIDE." + std::to_string(recordNumber) + ".LCK");
}

bool HoldCallersRecord(GameFiles& files, CallerRecord& caller, int recordNumber) {
  caller.insideLock = files.disk.TryLock(InsideLockName(files.paths, recordNumber));
  return caller.insideLock != nullptr;
}

}  // namespace wmbls
