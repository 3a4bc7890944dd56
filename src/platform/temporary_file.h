// The temporary files of replacements: a replaced file is written in full
// to a temporary beside it, which is then renamed over it.
//
// The directory may be shared by several machines (a network file system),
// so a temporary is named for its writer on every machine at once:
//
//   <file>.tmp-<host>-<tag>-<pid>-<random>
//
// <host> is the machine's host name (letters, digits, "." "_" and "-" kept,
// any other byte as "_", at most 64 of them), <tag> 16 hex digits made of
// the boot id and the process-id namespace (two machines, two boots or two
// containers of one name differ in it), <pid> the writer's process id there
// and <random> 8 random hex digits. A temporary is created with O_EXCL and
// never through a link, and is locked by its writer for as long as it is
// open.
//
// What a writer killed meanwhile leaves goes at the next sweep of that
// file: this host's temporaries of processes that no longer run at once,
// another host's (and any other name of the form "<file>.tmp-...") only
// when unchanged for kForeignTemporaryAge seconds and not locked, since
// whether a process runs on another machine cannot be seen from here.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace wmbls {

// The writer named in a temporary's name.
struct TemporaryOwner {
  std::string host;
  std::string tag;
  long pid = 0;
  bool operator==(const TemporaryOwner&) const = default;
};

// Another host's temporary is removed only once it is this many seconds
// old: a replacement takes milliseconds, or as long as a network file
// system stalls (a minute or two) when a machine is cut off.
constexpr int64_t kForeignTemporaryAge = 3600;

// This process, as the owner of the temporaries it writes.
TemporaryOwner ThisTemporaryOwner();

// The name of a temporary of `fileName` (a name, not a path) of `owner`.
std::string TemporaryName(const std::string& fileName, const TemporaryOwner& owner,
                          uint32_t random);

// Whether `entry` is a temporary of `fileName`: "<fileName>.tmp-" and more.
bool IsTemporaryOf(const std::string& fileName, const std::string& entry);

// The owner that `entry`, a temporary of `fileName`, names; nothing for a
// name of another form (an older version's "<file>.tmp-<pid>", say).
std::optional<TemporaryOwner> OwnerOfTemporary(const std::string& fileName,
                                               const std::string& entry);

// A new temporary beside `path`, open for writing and locked, with `mode`
// (less the umask). Answers its descriptor and sets `temporaryPath`, or -1
// with errno set.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporaryPath);

// Removes the temporaries of `path` that are left, by the rules above.
// Silent: what cannot be removed stays for the next sweep.
void SweepTemporariesOf(const std::string& path);

}  // namespace wmbls
