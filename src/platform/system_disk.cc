#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace wmbls {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that matches `name`: the exact name when it
// exists, else the first in byte order that matches with a-z folded, else
// the name as given (a file about to be created).
std::string MatchEntry(const std::string& directory, const std::string& name) {
  std::string exact = directory + name;
  if (name == "." || name == ".." || EntryExists(exact)) return name;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return name;
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (SameFolded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(dir);
  return best.empty() ? name : best;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw FileError(what + " " + path + ": " + std::strerror(errno));
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void WriteAll(int fd, const std::string& data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path);
    }
    done += static_cast<size_t>(n);
  }
}

void PositionedWrite(int fd, const std::string& data, int64_t offset, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pwrite(fd, data.data() + done, data.size() - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path);
    }
    done += static_cast<size_t>(n);
  }
}

// Reads straight into the text, sized first by the file's length; a file
// that grows meanwhile is read to its end all the same.
std::string ReadAll(int fd, const std::string& path) {
  struct stat info {};
  size_t expected =
      fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  std::string data(expected + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == data.size()) data.resize(2 * data.size());
    ssize_t n = read(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  return data;
}

// Opens `path` and takes an exclusive lock on it, opening again when the
// file was removed or replaced while we waited for the lock.
int OpenLocked(const std::string& path) {
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot open", path);
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd);
        Fail("cannot lock", path);
      }
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      return fd;
    }
    close(fd);
  }
}

void ReplaceFile(const std::string& path, const std::string& data) {
  std::string temporary = path + ".tmp-" + std::to_string(getpid());
  {
    Fd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) Fail("cannot create", temporary);
    WriteAll(fd.get(), data, temporary);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
    Fail("cannot replace", path);
  }
}

class SystemDisk : public Disk {
 public:
  explicit SystemDisk(std::string currentDirectory) : current_(std::move(currentDirectory)) {}

  std::string ReadFile(const std::string& path) override {
    std::string real = Real(path);
    Fd fd(open(real.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail("cannot open", real);
    return ReadAll(fd.get(), real);
  }

  std::string ReadAt(const std::string& path, int64_t offset, size_t count) override {
    std::string real = Real(path);
    Fd fd(open(real.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail("cannot open", real);
    std::string data(count, '\0');
    size_t done = 0;
    while (done < count) {
      ssize_t n = pread(fd.get(), data.data() + done, count - done,
                        static_cast<off_t>(offset + static_cast<int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail("cannot read", real);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    data.resize(done);
    return data;
  }

  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    std::string real = Real(path);
    Fd fd(open(real.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) Fail("cannot open", real);
    PositionedWrite(fd.get(), data, offset, real);
  }

  void Append(const std::string& path, const std::string& data) override {
    std::string real = Real(path);
    Fd fd(open(real.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.get() < 0) Fail("cannot open", real);
    WriteAll(fd.get(), data, real);
  }

  void Replace(const std::string& path, const std::string& data) override {
    ReplaceFile(Real(path), data);
  }

  void Remove(const std::string& path) override {
    std::string real = Real(path);
    if (unlink(real.c_str()) != 0) Fail("cannot remove", real);
  }

  void Rename(const std::string& from, const std::string& to) override {
    std::string realFrom = Real(from), realTo = Real(to);
    if (rename(realFrom.c_str(), realTo.c_str()) != 0) Fail("cannot rename", realFrom);
  }

  bool Exists(const std::string& path) override {
    struct stat info {};
    return !HasNul(path) && stat(Real(path).c_str(), &info) == 0;
  }

  void Touch(const std::string& path) override {
    std::string real = Real(path);
    Fd fd(open(real.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) Fail("cannot create", real);
  }

  void AppendLocked(const std::string& path, const std::string& data) override {
    std::string real = Real(path);
    Fd fd(OpenLocked(real));
    if (lseek(fd.get(), 0, SEEK_END) < 0) Fail("cannot seek", real);
    WriteAll(fd.get(), data, real);
  }

  std::string ReadLocked(const std::string& path) override {
    std::string real = Real(path);
    Fd fd(OpenLocked(real));
    return ReadAll(fd.get(), real);
  }

  void DropPrefixLocked(const std::string& path, size_t count) override {
    std::string real = Real(path);
    Fd fd(OpenLocked(real));
    std::string data = ReadAll(fd.get(), real);
    if (count >= data.size()) {
      if (unlink(real.c_str()) != 0) Fail("cannot remove", real);
    } else {
      ReplaceFile(real, data.substr(count));
    }
  }

 private:
  // A name with a NUL byte in it, which only a damaged file can give, would
  // reach the system cut short and so name another file: it names none.
  static bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }
  std::string Real(const std::string& path) const {
    if (HasNul(path)) {
      errno = ENOENT;
      Fail("no such file", path.substr(0, path.find('\0')) + "...");
    }
    return ResolvePath(current_, path);
  }
  std::string current_;
};

}  // namespace

std::string ResolvePath(const std::string& currentDirectory, const std::string& dosPath) {
  std::string path = dosPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  } else {
    resolved = currentDirectory.empty() ? "./" : currentDirectory;
    if (resolved.back() != '/') resolved += '/';
  }
  std::vector<std::string> parts;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    resolved += MatchEntry(resolved, part);
    if (i + 1 < parts.size()) resolved += '/';
  }
  return resolved;
}

std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory) {
  return std::make_unique<SystemDisk>(currentDirectory);
}

}  // namespace wmbls
