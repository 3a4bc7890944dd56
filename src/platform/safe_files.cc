#include "platform/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace wmbls {
namespace {

// Links followed on the way to one file, at most (the kernel allows 40).
constexpr int kMostLinks = 8;

std::string OctalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// A path as a shell command takes it: quoted when it holds anything but
// letters, digits and / . _ - +.
std::string ShellWord(const std::string& path) {
  bool plain = !path.empty();
  for (char c : path)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
          c == '.' || c == '_' || c == '-' || c == '+'))
      plain = false;
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> here(PATH_MAX);
  if (getcwd(here.data(), here.size()) == nullptr) return path;
  std::string directory = here.data();
  return directory + (directory.back() == '/' ? "" : "/") + path;
}

// The directory and every directory above it, nearest first: "/a/b/c"
// gives "/a/b/c", "/a/b", "/a" and "/".
std::vector<std::string> SelfAndAbove(const std::string& absolute) {
  std::vector<std::string> chain;
  std::string path = absolute;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (;;) {
    chain.push_back(path);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") break;
    path = slash == 0 ? "/" : path.substr(0, slash);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
  }
  return chain;
}

// True when users other than the directory's owner and group may remove
// or rename what is in it.
bool StrangersMayWrite(const struct stat& directory) {
  if ((directory.st_mode & S_IWOTH) == 0) return false;
  bool sticky = (directory.st_mode & S_ISVTX) != 0;
  return !(sticky && (directory.st_uid == geteuid() || directory.st_uid == 0));
}

bool InOurGroups(gid_t group) {
  if (group == getegid()) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<size_t>(i)] == group) return true;
  return false;
}

// The target of the link at `link` when the rules follow it; else empty
// text, with `refusal` saying why (or errno, when the link could not be
// read).
std::string FollowedLink(const std::string& link, std::string& refusal) {
  struct stat found {};
  if (lstat(link.c_str(), &found) != 0) return {};
  if (!S_ISLNK(found.st_mode)) {
    errno = ELOOP;  // a loop of links in a directory above it
    return {};
  }
  std::string directory = DirectoryOf(link);
  struct stat holder {};
  if (stat(directory.c_str(), &holder) == 0 && (holder.st_mode & S_IWOTH) != 0 &&
      (StrangersMayWrite(holder) || (found.st_uid != geteuid() && found.st_uid != holder.st_uid))) {
    refusal = link + " is a symbolic link of user " + std::to_string(found.st_uid) +
              " in a directory that others may write in (mode " + OctalMode(holder.st_mode) +
              "): not followed";
    return {};
  }
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string target(buffer.data(), static_cast<size_t>(length));
  if (target[0] != '/') target = directory + target;
  std::string problem = UntrustedDirectory(DirectoryOf(target));
  if (!problem.empty()) {
    refusal = link + " is a symbolic link to " + target + ", not followed: in " +
              DirectoryOf(target) + " " + problem;
    return {};
  }
  return target;
}

// Why a file of another user, found where this process is to write, is
// not used: in a sticky directory that others may write in, a file that
// is not of the directory's owner may have been made by anyone, before the
// programs made theirs (the kernel's protected_regular rule). Empty text
// when it may be used.
std::string StrangersFile(const std::string& path, const struct stat& file) {
  struct stat holder {};
  if (stat(DirectoryOf(path).c_str(), &holder) != 0 || (holder.st_mode & S_IWOTH) == 0 ||
      file.st_uid == holder.st_uid)
    return {};
  return path + " is a file of user " + std::to_string(file.st_uid) +
         " in a directory that others may write in (mode " + OctalMode(holder.st_mode) +
         "): not written";
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string UntrustedDirectory(const std::string& directory) {
  std::string absolute = Absolute(directory.empty() ? "." : directory);
  std::vector<std::string> chain = SelfAndAbove(absolute);
  if (char* real = realpath(absolute.c_str(), nullptr)) {
    for (const std::string& above : SelfAndAbove(real)) chain.push_back(above);
    free(real);
  }
  std::set<std::string> seen;
  for (const std::string& path : chain) {
    if (!seen.insert(path).second) continue;
    struct stat found {};
    if (stat(path.c_str(), &found) != 0 || !S_ISDIR(found.st_mode) || !StrangersMayWrite(found))
      continue;
    bool self = seen.size() == 1;
    std::string owner = (found.st_mode & S_ISVTX) != 0
                            ? ", sticky but of user " + std::to_string(found.st_uid)
                            : "";
    return std::string("other users may write in ") + (self ? std::string("it") : path) +
           " (mode " + OctalMode(found.st_mode) + owner + ") and so swap its files; chmod o-w " +
           ShellWord(path) + " mends it";
  }
  return {};
}

std::string OpenToOthers(const std::string& directory) {
  struct stat found {};
  if (stat(directory.c_str(), &found) != 0 || (found.st_mode & S_IRWXO) == 0) return {};
  return directory + " (mode " + OctalMode(found.st_mode) + "; chmod o-rwx " +
         ShellWord(directory) + " closes it)";
}

OpenedFile OpenFile(const std::string& path, int flags, bool create) {
  OpenedFile opened;
  std::string current = path;
  // A FIFO would hold an open or a write up for as long as its other end
  // likes: it is opened without waiting, and refused.
  int base = flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 2 * kMostLinks; ++attempt) {
    int fd = open(current.c_str(), base);
    if (fd < 0 && errno == ENOENT && create) {
      fd = open(current.c_str(), base | O_CREAT | O_EXCL, 0600);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile, or a link to nothing
      opened.created = fd >= 0;
    }
    if (fd >= 0) {
      struct stat found {};
      if (fstat(fd, &found) == 0 && S_ISFIFO(found.st_mode)) {
        close(fd);
        opened.refusal = current + " is a FIFO, not a file";
        return opened;
      }
      if (!opened.created && (flags & O_ACCMODE) != O_RDONLY && found.st_uid != geteuid()) {
        std::string stranger = StrangersFile(current, found);
        if (!stranger.empty()) {
          close(fd);
          opened.refusal = stranger;
          return opened;
        }
      }
      if (!S_ISREG(found.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      if (opened.created) GiveNewFileMode(fd, current);
      opened.fd = fd;
      return opened;
    }
    if (errno != ELOOP) return opened;
    std::string target = FollowedLink(current, opened.refusal);
    if (target.empty()) return opened;
    current = target;
  }
  opened.refusal = path + " leads through too many links";
  return opened;
}

std::string ReplacedPath(const std::string& path, std::string& refusal) {
  std::string current = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat found {};
    if (lstat(current.c_str(), &found) != 0) return current;
    if (!S_ISLNK(found.st_mode)) {
      refusal = found.st_uid == geteuid() ? std::string() : StrangersFile(current, found);
      return refusal.empty() ? current : std::string();
    }
    std::string target = FollowedLink(current, refusal);
    if (target.empty()) {
      if (refusal.empty()) refusal = current + " is a link that cannot be read";
      return {};
    }
    current = target;
  }
  refusal = path + " leads through too many links";
  return {};
}

void GiveNewFileMode(int fd, const std::string& path) {
  struct stat file {};
  if (fstat(fd, &file) != 0) return;
  struct stat directory {};
  bool shared = stat(DirectoryOf(path).c_str(), &directory) == 0 &&
                (directory.st_mode & S_IWGRP) != 0 && InOurGroups(directory.st_gid);
  mode_t wanted = shared ? 0660 : 0600;
  if (shared && file.st_gid != directory.st_gid &&
      fchown(fd, static_cast<uid_t>(-1), directory.st_gid) != 0)
    wanted = 0600;  // not the board's group after all: keep it to ourselves
  if ((file.st_mode & 07777) != wanted) fchmod(fd, wanted);
}

void GiveReplacementMode(int fd, const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    GiveNewFileMode(fd, path);
    return;
  }
  mode_t wanted = old.st_mode & 0777;
  struct stat file {};
  if (fstat(fd, &file) == 0 && file.st_gid != old.st_gid &&
      fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
    wanted &= ~static_cast<mode_t>(S_IRWXG);  // the group could not be kept: none
  fchmod(fd, wanted);
}

}  // namespace wmbls
