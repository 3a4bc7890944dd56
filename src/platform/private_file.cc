/*
 * Reads a file only after its owner, its mode and its directory pass inspection, and answers with
 * a reason in words when one does not. The checks run from the file outwards and the first problem
 * found ends them. Empty text means success throughout, so each helper's answer can be passed on
 * as it is.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wmbls {
namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // A bare name lies in the current directory, and "/callers" in "/", which substr would give as
  // empty.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

std::string OwnerProblem(const std::string& path, const struct stat& status) {
  if (TrustedOwner(status.st_uid)) return {};
  return path + " belongs to the user " + std::to_string(status.st_uid) +
         ", who is neither root nor the user this program runs as";
}

std::string ModeProblem(const std::string& path, const struct stat& status) {
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
  return path + " may be written by its group or by others (chmod go-w " + path + ")";
}

std::string DirectoryProblem(const std::string& path, const struct stat& file) {
  std::string directory = DirectoryOf(path);
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0)
    return "cannot look at " + directory + ": " + Reason(errno);
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
  // In a sticky directory only the file's owner may replace it.
  if ((status.st_mode & S_ISVTX) != 0 && TrustedOwner(file.st_uid)) return {};
  return "the directory " + directory + " of " + path +
         " may be written by its group or by others (chmod go-w " + directory + ")";
}

}  // namespace

std::string ReadPrivateFile(const std::string& path, std::string& contents) {
  contents.clear();
  // O_NOFOLLOW makes a link as the last part of the path fail with ELOOP; O_NONBLOCK keeps the
  // open of a FIFO from waiting for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return path + " is a symbolic link: name the file itself";
    return "cannot read " + path + ": " + Reason(errno);
  }
  struct stat status {};
  std::string problem;
  // Asked of the open descriptor, not the path, so the file checked is the very file read below,
  // even if the name is given to another one meanwhile.
  if (fstat(fd, &status) != 0) {
    problem = "cannot look at " + path + ": " + Reason(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = path + " is not a regular file";
  } else if (static_cast<size_t>(status.st_size) > kMostPrivateFileBytes) {
    problem = path + " is larger than " + std::to_string(kMostPrivateFileBytes) + " bytes";
  } else {
    problem = OwnerProblem(path, status);
    if (problem.empty()) problem = ModeProblem(path, status);
    if (problem.empty()) problem = DirectoryProblem(path, status);
  }
  char buffer[65536];
  while (problem.empty()) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = "cannot read " + path + ": " + Reason(errno);
    if (n <= 0) break;
    contents.append(buffer, static_cast<size_t>(n));
    // The file can grow after fstat, so the limit is applied again to what was really read.
    if (contents.size() > kMostPrivateFileBytes)
      problem = path + " is larger than " + std::to_string(kMostPrivateFileBytes) + " bytes";
  }
  close(fd);
  // A read that fails midway must not leave the caller with part of the file.
  if (!problem.empty()) contents.clear();
  return problem;
}

}  // namespace wmbls
