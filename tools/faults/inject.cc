// A fault injector for the crash and fault sweep, loaded into a program
// with LD_PRELOAD (Linux only). It counts the program's calls that change
// files: write and pwrite to regular files, rename and renameat, unlink and
// unlinkat of regular files, close of regular files, fsync and fdatasync
// (of files and of directories); the terminal, pipes and sockets are left
// alone. At the Nth counted call it either kills the process just before
// the call, or makes the call fail with ENOSPC or EIO.
//
//   WMBLS_FAULT_AT=N           the call to fault (1-based; 0 or unset: none)
//   WMBLS_FAULT=kill|enospc|eio
//   WMBLS_FAULT_CALLS=write,rename,unlink,close,fsync   the kinds counted
//                              (all when unset)
//   WMBLS_FAULT_PARTIAL=1      a faulted write first writes half its bytes
//                              and reports that much; the write that follows
//                              on the same descriptor fails instead
//   WMBLS_FAULT_STICKY=1       a disk that stays full: from the Nth call on,
//                              every write that needs new space (one that
//                              goes past the file's end), every flush and
//                              every close fails too; writes over bytes the
//                              file has, renames and removals still work
//   WMBLS_FAULT_LOG=path       one line per counted call: "<n> <call> <file>",
//                              for pwrite then "@<offset> <the bytes in hex>",
//                              and " FAULT <kind>" on the faulted one
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Kind { kNone, kKill, kNoSpace, kIoError };

struct Settings {
  long at = 0;
  Kind kind = Kind::kNone;
  bool partial = false;
  bool sticky = false;
  std::string calls;  // ",write,rename," and so on; empty: every kind
  int log = -1;
};

template <typename Function>
Function Next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (found == nullptr) std::abort();
  return reinterpret_cast<Function>(found);
}

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using RenameFn = int (*)(const char*, const char*);
using RenameAtFn = int (*)(int, const char*, int, const char*);
using UnlinkFn = int (*)(const char*);
using UnlinkAtFn = int (*)(int, const char*, int);
using FdFn = int (*)(int);

WriteFn RealWrite() {
  static WriteFn real = Next<WriteFn>("write");
  return real;
}

Settings& Config() {
  static Settings settings = [] {
    Settings s;
    if (const char* at = std::getenv("WMBLS_FAULT_AT")) s.at = std::strtol(at, nullptr, 10);
    if (const char* kind = std::getenv("WMBLS_FAULT")) {
      std::string k = kind;
      s.kind = k == "kill"     ? Kind::kKill
               : k == "enospc" ? Kind::kNoSpace
               : k == "eio"    ? Kind::kIoError
                               : Kind::kNone;
    }
    if (const char* partial = std::getenv("WMBLS_FAULT_PARTIAL")) s.partial = partial[0] == '1';
    if (const char* sticky = std::getenv("WMBLS_FAULT_STICKY")) s.sticky = sticky[0] == '1';
    if (const char* calls = std::getenv("WMBLS_FAULT_CALLS")) {
      s.calls = std::string(",") + calls + ",";
    }
    if (const char* log = std::getenv("WMBLS_FAULT_LOG")) {
      s.log = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    return s;
  }();
  return settings;
}

std::atomic<long> counted{0};
std::atomic<int> failNextWriteOn{-1};  // after a short write

bool Regular(int fd) {
  struct stat info {};
  return fd >= 0 && fd != Config().log && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool RegularOrDirectory(int fd) {
  struct stat info {};
  return fd >= 0 && fd != Config().log && fstat(fd, &info) == 0 &&
         (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

bool RegularPath(int dirfd, const char* path) {
  struct stat info {};
  return fstatat(dirfd, path, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

std::string FdName(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char name[4096];
  ssize_t n = readlink(link, name, sizeof name - 1);
  return n > 0 ? std::string(name, static_cast<size_t>(n)) : "?";
}

bool Watched(const char* call) {
  const std::string& calls = Config().calls;
  return calls.empty() || calls.find(std::string(",") + call + ",") != std::string::npos;
}

enum Verdict { kPass, kFirstFault, kLastingFault };

// Counts one call: whether it fails, as the faulted call or as one after it
// on a disk that stays full (`needsSpace`: a write past the file's end). A
// kill happens here.
Verdict Count(const char* call, const std::string& file, bool needsSpace = true) {
  Settings& s = Config();
  long n = ++counted;
  bool lasting = s.sticky && s.at > 0 && n > s.at && s.kind != Kind::kKill && needsSpace &&
                 std::strcmp(call, "rename") != 0 && std::strcmp(call, "renameat") != 0 &&
                 std::strcmp(call, "unlink") != 0 && std::strcmp(call, "unlinkat") != 0;
  bool first = s.kind != Kind::kNone && n == s.at;
  bool fault = first || lasting;
  if (s.log >= 0) {
    std::string line = std::to_string(n) + " " + call + " " + file;
    if (fault && n == s.at) {
      line += s.kind == Kind::kKill      ? " FAULT kill"
              : s.kind == Kind::kNoSpace ? " FAULT enospc"
                                         : " FAULT eio";
    }
    line += "\n";
    static_cast<void>(RealWrite()(s.log, line.data(), line.size()));
  }
  if (fault && s.kind == Kind::kKill) raise(SIGKILL);
  return first ? kFirstFault : lasting ? kLastingFault : kPass;
}

// Whether a write of `count` bytes at `offset` (-1: the descriptor's own
// position, or the end with O_APPEND) goes past the file's end.
bool NeedsSpace(int fd, size_t count, off_t offset) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return true;
  int flags = fcntl(fd, F_GETFL);
  if (offset < 0) offset = (flags & O_APPEND) != 0 ? info.st_size : lseek(fd, 0, SEEK_CUR);
  return offset + static_cast<off_t>(count) > info.st_size;
}

int FaultErrno() { return Config().kind == Kind::kNoSpace ? ENOSPC : EIO; }

// A positioned write as the log names it: the file, the offset, the bytes.
std::string PositionedName(int fd, const void* buffer, size_t count, off_t offset) {
  std::string name = FdName(fd) + " @" + std::to_string(offset) + " ";
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < count; ++i) {
    name += kHex[bytes[i] >> 4];
    name += kHex[bytes[i] & 15];
  }
  return name;
}

// The shared course of write and pwrite: `real` writes `count` bytes.
template <typename Real>
ssize_t FaultedWrite(const char* call, int fd, const std::string& name, size_t count, off_t offset,
                     Real real) {
  if (failNextWriteOn.load() == fd) {
    failNextWriteOn = -1;
    static_cast<void>(Count(call, name));
    errno = FaultErrno();
    return -1;
  }
  if (!Watched("write")) return real(count);
  Verdict verdict = Count(call, name, NeedsSpace(fd, count, offset));
  if (verdict == kPass) return real(count);
  if (verdict == kFirstFault && Config().partial && count > 1) {
    ssize_t done = real(count / 2);
    if (done > 0) failNextWriteOn = fd;
    return done;
  }
  errno = FaultErrno();
  return -1;
}

template <typename Real>
int FaultedCall(const char* kind, const char* call, const std::string& file, Real real) {
  if (!Watched(kind) || Count(call, file) == kPass) return real();
  errno = FaultErrno();
  return -1;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
  if (!Regular(fd)) return RealWrite()(fd, buffer, count);
  return FaultedWrite("write", fd, FdName(fd), count, -1,
                      [&](size_t n) { return RealWrite()(fd, buffer, n); });
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static PwriteFn real = Next<PwriteFn>("pwrite");
  if (!Regular(fd)) return real(fd, buffer, count, offset);
  return FaultedWrite("pwrite", fd, PositionedName(fd, buffer, count, offset), count, offset,
                      [&](size_t n) { return real(fd, buffer, n, offset); });
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  static PwriteFn real = Next<PwriteFn>("pwrite64");
  if (!Regular(fd)) return real(fd, buffer, count, offset);
  return FaultedWrite("pwrite", fd, PositionedName(fd, buffer, count, offset), count, offset,
                      [&](size_t n) { return real(fd, buffer, n, offset); });
}

int rename(const char* from, const char* to) {
  static RenameFn real = Next<RenameFn>("rename");
  if (!RegularPath(AT_FDCWD, from)) return real(from, to);
  return FaultedCall("rename", "rename", std::string(from) + " " + to,
                     [&] { return real(from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static RenameAtFn real = Next<RenameAtFn>("renameat");
  if (!RegularPath(fromDir, from)) return real(fromDir, from, toDir, to);
  return FaultedCall("rename", "renameat", std::string(from) + " " + to,
                     [&] { return real(fromDir, from, toDir, to); });
}

int unlink(const char* path) {
  static UnlinkFn real = Next<UnlinkFn>("unlink");
  if (!RegularPath(AT_FDCWD, path)) return real(path);
  return FaultedCall("unlink", "unlink", path, [&] { return real(path); });
}

int unlinkat(int dir, const char* path, int flags) {
  static UnlinkAtFn real = Next<UnlinkAtFn>("unlinkat");
  if ((flags & AT_REMOVEDIR) != 0 || !RegularPath(dir, path)) return real(dir, path, flags);
  return FaultedCall("unlink", "unlinkat", path, [&] { return real(dir, path, flags); });
}

// A close that fails has still released the descriptor, as on Linux.
int close(int fd) {
  static FdFn real = Next<FdFn>("close");
  if (!Regular(fd)) return real(fd);
  std::string name = FdName(fd);
  if (failNextWriteOn.load() == fd) failNextWriteOn = -1;
  if (!Watched("close") || Count("close", name) == kPass) return real(fd);
  real(fd);
  errno = FaultErrno();
  return -1;
}

int fsync(int fd) {
  static FdFn real = Next<FdFn>("fsync");
  if (!RegularOrDirectory(fd)) return real(fd);
  return FaultedCall("fsync", "fsync", FdName(fd), [&] { return real(fd); });
}

int fdatasync(int fd) {
  static FdFn real = Next<FdFn>("fdatasync");
  if (!RegularOrDirectory(fd)) return real(fd);
  return FaultedCall("fsync", "fdatasync", FdName(fd), [&] { return real(fd); });
}

}  // extern "C"
