#include "gamedata/inside_lock.h"

#include "gamedata/visit.h"

namespace wmbls {

std::string InsideLockName(const Visit& visit, int recordNumber) {
  return ModuleFilePath(visit, "INSIDE." + std::to_string(recordNumber) + ".LCK");
}

bool HoldCallersRecord(Visit& visit, int recordNumber) {
  visit.caller.insideLock = visit.io.disk.TryLock(InsideLockName(visit, recordNumber));
  return visit.caller.insideLock != nullptr;
}

}  // namespace wmbls
