#include "platform/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace wmbls {
namespace {

constexpr const char* kMark = ".tmp-";
constexpr size_t kHostLength = 64, kTagLength = 16, kRandomLength = 8, kPidLength = 10;

bool IsHex(const std::string& text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string HostNameForFiles() {
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return "localhost";
  std::string name;
  for (const char* c = buffer; *c != '\0' && name.size() < kHostLength; ++c) {
    bool kept = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                *c == '.' || *c == '_' || *c == '-';
    name += kept ? *c : '_';
  }
  return name;
}

// A small file of the system, whole; empty when it cannot be read.
std::string SystemText(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buffer[128];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// The boot and the process-id namespace, as 16 hex digits (FNV-1a). Read
// once: neither changes while the process runs.
const std::string& BootAndPidSpace() {
  static const std::string tag = [] {
    std::string seed = SystemText("/proc/sys/kernel/random/boot_id") + "/";
    char space[128];
    ssize_t n = readlink("/proc/self/ns/pid", space, sizeof space);
    if (n > 0) seed.append(space, static_cast<size_t>(n));
    uint64_t hash = 14695981039346656037ull;
    for (char c : seed) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    char hex[kTagLength + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(hex);
  }();
  return tag;
}

uint32_t RandomPart() {
  uint32_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value))
    return value;
  // No entropy yet at boot: the clock's nanoseconds serve, O_EXCL keeps
  // the name our own whatever it is.
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(now) ^ static_cast<uint32_t>(now >> 32);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Runs(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// A lock on the whole file, without waiting; the POSIX form where the
// kernel has no open-file-description locks.
bool LockWhole(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  for (;;) {
    int rc = fcntl(fd, F_OFD_SETLK, &whole);
    if (rc != 0 && errno == EINVAL) rc = fcntl(fd, F_SETLK, &whole);
    if (rc == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Another host's temporary, or one of a name this version does not write:
// removed once old and not locked by a writer. The name is removed only
// while it is still the file that was found old.
void RemoveWhenOldAndFree(const std::string& path) {
  struct stat entry {};
  if (lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) return;
  if (std::time(nullptr) - entry.st_mtime <= kForeignTemporaryAge) return;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  if (LockWhole(fd, F_RDLCK) && fstat(fd, &opened) == 0 && opened.st_ino == entry.st_ino &&
      opened.st_dev == entry.st_dev)
    unlink(path.c_str());
  close(fd);
}

}  // namespace

TemporaryOwner ThisTemporaryOwner() {
  return {HostNameForFiles(), BootAndPidSpace(), static_cast<long>(getpid())};
}

std::string TemporaryName(const std::string& fileName, const TemporaryOwner& owner,
                          uint32_t random) {
  char tail[32];
  std::snprintf(tail, sizeof tail, "-%ld-%08x", owner.pid, static_cast<unsigned>(random));
  return fileName + kMark + owner.host + "-" + owner.tag + tail;
}

bool IsTemporaryOf(const std::string& fileName, const std::string& entry) {
  std::string prefix = fileName + kMark;
  return entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0;
}

std::optional<TemporaryOwner> OwnerOfTemporary(const std::string& fileName,
                                               const std::string& entry) {
  if (!IsTemporaryOf(fileName, entry)) return std::nullopt;
  std::string rest = entry.substr(fileName.size() + std::char_traits<char>::length(kMark));
  // From the right: the random part, the pid, the tag; the host is the rest.
  std::string fields[3];
  for (std::string& field : fields) {
    size_t dash = rest.rfind('-');
    if (dash == std::string::npos) return std::nullopt;
    field = rest.substr(dash + 1);
    rest.erase(dash);
  }
  const std::string &random = fields[0], &pid = fields[1], &tag = fields[2];
  if (!IsHex(random, kRandomLength) || !IsHex(tag, kTagLength) || pid.empty() ||
      pid.size() > kPidLength || pid.find_first_not_of("0123456789") != std::string::npos ||
      rest.empty() || rest.size() > kHostLength)
    return std::nullopt;
  TemporaryOwner owner{rest, tag, std::stol(pid)};
  if (owner.pid <= 0) return std::nullopt;
  return owner;
}

int CreateTemporary(const std::string& path, mode_t mode, std::string& temporaryPath) {
  TemporaryOwner owner = ThisTemporaryOwner();
  std::string directory = DirectoryOf(path), name = NameOf(path);
  // A name already taken can only be a coincidence of the random part.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string candidate = directory + TemporaryName(name, owner, RandomPart());
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0) {
      // A file system without locks still gets the temporary: the age
      // alone then guards it from other hosts' sweeps.
      LockWhole(fd, F_WRLCK);
      temporaryPath = candidate;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

void SweepTemporariesOf(const std::string& path) {
  std::string directory = DirectoryOf(path), name = NameOf(path);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  TemporaryOwner self = ThisTemporaryOwner();
  while (dirent* entry = readdir(dir)) {
    std::string found = entry->d_name;
    if (!IsTemporaryOf(name, found)) continue;
    std::optional<TemporaryOwner> owner = OwnerOfTemporary(name, found);
    bool ours = owner && owner->host == self.host && owner->tag == self.tag;
    if (!ours) {
      RemoveWhenOldAndFree(directory + found);
    } else if (owner->pid != self.pid && !Runs(owner->pid)) {
      unlink((directory + found).c_str());
    }
  }
  closedir(dir);
}

}  // namespace wmbls
