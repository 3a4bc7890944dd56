// Another user of the machine (nobody), for tests of what the programs do
// with the links and files such a user may leave in a directory that all
// may write in. Becoming that user needs root; elsewhere the tests skip.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace wmbls {

struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The user nobody, or nothing with `whyNot` set when this process cannot
// become them.
inline std::optional<OtherUser> Nobody(std::string& whyNot) {
  if (geteuid() != 0) {
    whyNot = "becoming the user nobody needs root";
    return std::nullopt;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) {
    whyNot = "this machine has no user nobody";
    return std::nullopt;
  }
  return OtherUser{nobody->pw_uid, nobody->pw_gid};
}

// Runs `step` (system calls only) in a child process that is `user`, and
// answers whether it returned true.
template <typename Step>
bool AsUser(const OtherUser& user, Step step) {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(2);
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A symbolic link at `link` to `target`, made by `user`.
inline bool PlantLink(const OtherUser& user, const std::string& target, const std::string& link) {
  const char* to = target.c_str();
  const char* at = link.c_str();
  return AsUser(user, [to, at] { return symlink(to, at) == 0; });
}

// A directory that every user may write in: 0777, or 1777 with `sticky`
// (as /tmp is, and then of this process's user).
inline bool OpenToAll(const std::string& directory, bool sticky) {
  return chmod(directory.c_str(), sticky ? 01777 : 0777) == 0;
}

}  // namespace wmbls
