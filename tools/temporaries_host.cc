// One "host" of the test of temporaries on a directory shared by two
// machines: run as `unshare --uts --pid --fork temporaries_host <name>
// <directory>`, it takes the host name <name> in its own UTS namespace and
// answers commands, one a line on standard input, with one line each on
// standard output:
//
//   hold <file>            a writer (a child process) makes a temporary of
//                          <file> and keeps it open, half written:
//                          "<writer's pid> <temporary's name>"
//   kill <pid>             kills that writer, as a visit is killed: "killed"
//   sweep <file>           sweeps <file>'s temporaries here: "swept"
//   replace <file> <text>  replaces <file> as the module does: "replaced"
//
// At the end of its input it kills its writers and ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/temporary_file.h"

namespace {

// The writer: its temporary holds the host's name and its own pid, and it
// waits, holding the temporary's lock, to be killed.
[[noreturn]] void Write(const std::string& path, int report) {
  std::string temporary;
  int fd = wmbls::CreateTemporary(path, 0600, temporary);
  if (fd < 0) _exit(1);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string mine = std::string(host) + " " + std::to_string(getpid());
  std::string told = std::to_string(getpid()) + " " + temporary.substr(temporary.rfind('/') + 1);
  if (write(fd, mine.data(), mine.size()) < 0 || write(report, told.data(), told.size()) < 0)
    _exit(1);
  close(report);
  for (;;) pause();
}

std::string Hold(const std::string& path, std::vector<pid_t>& writers) {
  int report[2];
  if (pipe(report) != 0) return "cannot make a pipe";
  pid_t writer = fork();
  if (writer == 0) {
    close(report[0]);
    Write(path, report[1]);
  }
  close(report[1]);
  if (writer < 0) return "cannot fork";
  writers.push_back(writer);
  std::string told;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0)
    told.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  return told.empty() ? "the writer made no temporary" : told;
}

std::string Kill(pid_t writer) {
  if (kill(writer, SIGKILL) != 0) return "no such writer";
  waitpid(writer, nullptr, 0);
  return "killed";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: temporaries_host <host name> <directory>\n";
    return 2;
  }
  std::string name = argv[1], directory = std::string(argv[2]) + "/";
  if (sethostname(name.c_str(), name.size()) != 0) {
    perror("temporaries_host: sethostname");
    return 1;
  }
  std::unique_ptr<wmbls::Disk> disk = wmbls::MakeSystemDisk(directory);
  std::vector<pid_t> writers;
  std::string line;
  std::cout << "ready " << getpid() << std::endl;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, file, answer;
    words >> command >> file;
    if (command == "hold") {
      answer = Hold(directory + file, writers);
    } else if (command == "kill") {
      answer = Kill(static_cast<pid_t>(std::stol(file)));
    } else if (command == "sweep") {
      wmbls::SweepTemporariesOf(directory + file);
      answer = "swept";
    } else if (command == "replace") {
      std::string text;
      std::getline(words >> std::ws, text);
      try {
        disk->Replace(file, text);
        answer = "replaced";
      } catch (const wmbls::FileError& error) {
        answer = error.what();
      }
    } else {
      answer = "unknown command " + command;
    }
    std::cout << answer << std::endl;
  }
  for (pid_t writer : writers) kill(writer, SIGKILL);
  while (wait(nullptr) > 0) {
  }
  return 0;
}
