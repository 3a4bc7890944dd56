/*
 * Readies this process to turn into another program, then makes the change with execv. The lock
 * descriptor from TryLockFile and the standard error set by SendErrorsTo both outlive that call,
 * so they have to be in place before BecomeProgram runs. Failures are handed back as text built
 * from the system's reason.
 */
#include "platform/launch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_lock.h"
#include "platform/safe_files.h"

namespace wmbls {

int TryLockFile(const std::string& path, std::string* problem) {
  std::string refusal;
  int fd = OpenLockFile(path, true, &refusal);  // not close-on-exec: the visit keeps it
  if (fd < 0) {
    if (problem != nullptr)
      *problem = "cannot open " + path + ": " + (refusal.empty() ? std::strerror(errno) : refusal);
    return -1;
  }
  // flock ties the lock to the open file description, so it survives execv and is shared with
  // forked children. A signal only repeats the try; EWOULDBLOCK means held elsewhere and leaves
  // `problem` untouched.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK && problem != nullptr)
      *problem = "cannot lock " + path + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

std::string DirectoryProblem(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return std::strerror(ENOTDIR);
  // As the effective user, who opens the files.
  if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
    return std::strerror(errno);
  return UntrustedDirectory(path);
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  // readlink adds no terminating null, so the path is built from the count it returns.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string SendErrorsTo(const std::string& path) {
  std::string problem = UntrustedDirectory(DirectoryOf(path));
  if (!problem.empty()) return "cannot use the directory of " + path + ": " + problem;
  OpenedFile log = OpenFile(path, O_WRONLY | O_APPEND, true);
  if (log.fd < 0)
    return "cannot open " + path + ": " +
           (log.refusal.empty() ? std::strerror(errno) : log.refusal);
  // The copy on descriptor 2 is not close-on-exec, whatever `log.fd` is, so the next program
  // inherits it.
  dup2(log.fd, STDERR_FILENO);
  close(log.fd);
  return {};
}

std::string BecomeProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& directory,
                          const std::map<std::string, std::string>& env) {
  // Entered before execv, so a relative `program` is looked up from `directory`.
  if (chdir(directory.c_str()) != 0)
    return "cannot enter " + directory + ": " + std::strerror(errno);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  // These pointers borrow from `program` and `args`, which stay alive through execv; the list must
  // end in a null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  return "cannot run " + program + ": " + std::strerror(errno);
}

}  // namespace wmbls
