// Temporaries on one directory shared by two hosts, each host in UTS and
// PID namespaces of its own (unshare --uts --pid --fork, a host name each),
// so that their names differ and their process ids overlap as on two
// machines: neither removes the other's live temporary, two writers of one
// pid never share a name, and another host's dead one goes only by age.
// Needs root for the namespaces; skipped, saying why, without.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/temporary_file.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

// A host: temporaries_host run through unshare, talked to line by line.
class Host {
 public:
  Host(const std::string& name, const std::string& directory) : name_(name) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      std::string program = std::string(WMBLS_BINARY_DIR) + "/temporaries_host";
      execlp("unshare", "unshare", "--uts", "--pid", "--fork", program.c_str(), name.c_str(),
             directory.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    started_ = Answer().rfind("ready 1", 0) == 0;
  }
  ~Host() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      if (!started_) kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Whether the host runs as pid 1 of a namespace of its own.
  bool started() const { return started_; }

  struct Writer {
    long pid = 0;
    std::string temporary;
  };
  // A writer with a temporary of `file` open and half written.
  Writer Hold(const std::string& file) {
    std::istringstream answer(Ask("hold " + file));
    Writer writer;
    answer >> writer.pid >> writer.temporary;
    return writer;
  }
  void Kill(const Writer& writer) {
    EXPECT_EQ(Ask("kill " + std::to_string(writer.pid)), "killed");
  }
  void Sweep(const std::string& file) { EXPECT_EQ(Ask("sweep " + file), "swept") << name_; }
  void Replace(const std::string& file, const std::string& text) {
    EXPECT_EQ(Ask("replace " + file + " " + text), "replaced") << name_;
  }

 private:
  std::string Ask(const std::string& command) {
    std::string line = command + "\n";
    if (to_ < 0 || write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return "";
    return Answer();
  }
  // One line, waited for at most ten seconds.
  std::string Answer() {
    std::string line;
    char c = 0;
    pollfd ready{from_, POLLIN, 0};
    while (from_ >= 0 && poll(&ready, 1, 10000) == 1 && read(from_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }

  std::string name_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool started_ = false;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a file look untouched for longer than another host's temporary is
// given.
void Age(const std::string& path) {
  std::time_t then = std::time(nullptr) - kForeignTemporaryAge - 60;
  timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(TemporariesOnTwoHosts, NeitherHostRemovesTheOthersAndAnotherHostsDeadOneGoesByAge) {
  if (geteuid() != 0) GTEST_SKIP() << "the hosts' UTS and PID namespaces need root";
  TempDir dir;
  const std::string shared = dir.path() + "host";
  fs::create_directory(shared);
  auto at = [&](const std::string& name) { return shared + "/" + name; };
  Host alpha("alpha", shared), beta("beta", shared);
  if (!alpha.started() || !beta.started())
    GTEST_SKIP() << "unshare --uts --pid --fork did not start the hosts here";

  // The first writer on each host: the same pid, two names, two files.
  Host::Writer a1 = alpha.Hold("TimeLeft.1"), b1 = beta.Hold("TimeLeft.1");
  ASSERT_FALSE(a1.temporary.empty());
  ASSERT_FALSE(b1.temporary.empty());
  EXPECT_EQ(a1.pid, b1.pid) << "the pids overlap, as on two machines";
  EXPECT_NE(a1.temporary, b1.temporary);
  EXPECT_EQ(Contents(at(a1.temporary)), "alpha " + std::to_string(a1.pid));
  EXPECT_EQ(Contents(at(b1.temporary)), "beta " + std::to_string(b1.pid));
  EXPECT_EQ(OwnerOfTemporary("TimeLeft.1", a1.temporary)->host, "alpha");
  EXPECT_EQ(OwnerOfTemporary("TimeLeft.1", b1.temporary)->host, "beta");

  // A second writer on alpha has a pid that no process has on beta.
  Host::Writer a2 = alpha.Hold("TimeLeft.1");
  ASSERT_FALSE(a2.temporary.empty());
  ASSERT_NE(a2.pid, b1.pid);
  beta.Sweep("TimeLeft.1");
  alpha.Sweep("TimeLeft.1");
  for (const Host::Writer& writer : {a1, a2, b1})
    EXPECT_TRUE(fs::exists(at(writer.temporary))) << writer.temporary << ", live, was removed";

  // Killed on alpha: beta cannot know it is dead and leaves it; alpha can.
  alpha.Kill(a2);
  beta.Sweep("TimeLeft.1");
  EXPECT_TRUE(fs::exists(at(a2.temporary))) << "another host's dead one went before its age";
  alpha.Sweep("TimeLeft.1");
  EXPECT_FALSE(fs::exists(at(a2.temporary))) << "alpha's own dead one stayed";

  // Killed on beta: alpha removes it only once it is old.
  beta.Kill(b1);
  alpha.Sweep("TimeLeft.1");
  EXPECT_TRUE(fs::exists(at(b1.temporary))) << "another host's dead one went before its age";
  Age(at(b1.temporary));
  alpha.Sweep("TimeLeft.1");
  EXPECT_FALSE(fs::exists(at(b1.temporary))) << "another host's old dead one stayed";

  // Old but still held by its live writer: it stays.
  Age(at(a1.temporary));
  beta.Sweep("TimeLeft.1");
  EXPECT_TRUE(fs::exists(at(a1.temporary))) << "an old temporary held by its writer went";

  // Both hosts replace the file meanwhile, through temporaries of their own.
  beta.Replace("TimeLeft.1", "beta's");
  alpha.Replace("TimeLeft.1", "alpha's");
  EXPECT_EQ(Contents(at("TimeLeft.1")), "alpha's");
  EXPECT_TRUE(fs::exists(at(a1.temporary)));
  size_t temporaries = 0;
  for (const auto& entry : fs::directory_iterator(shared))
    temporaries += IsTemporaryOf("TimeLeft.1", entry.path().filename().string());
  EXPECT_EQ(temporaries, 1u) << "only the live writer's is left";
}

}  // namespace
}  // namespace wmbls
