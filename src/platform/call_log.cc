/*
 * Writes the lines of the call log to a file or to standard error, finds and reads such logs, and
 * works out the caller's address. MakeCallLog picks the writer by destination; both writers format
 * with FormatCallLine, and both keep off standard error where that leads to the caller. FileLog
 * opens the file anew for each line, so after a log is renamed the next line starts a new file
 * under the old path.
 */
#include "platform/call_log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/console.h"
#include "platform/serial_device.h"
#include "platform/write_all.h"

namespace wmbls {
namespace {

// Whether standard error is the journal's stream, as systemd tells a
// service in JOURNAL_STREAM ("<device>:<inode>").
bool StandardErrorIsTheJournal() {
  std::optional<std::string> stream = SystemEnv("JOURNAL_STREAM");
  if (!stream || stream->empty()) return false;
  struct stat info {};
  if (fstat(STDERR_FILENO, &info) != 0) return false;
  // The variable alone is not enough: a child process inherits it even when its standard error has
  // been redirected elsewhere, so it is compared with the descriptor as it is now.
  return *stream == std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Inode numbers repeat across file systems, so the device must match too. A failed fstat, as on a
// closed descriptor, counts as not the same.
bool SameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether standard error is the caller's line, or the connection the
// launcher was handed (inetd's, without --log): no line for the sysop goes
// there.
bool StandardErrorReachesTheCaller() {
  return StandardErrorIsTheLine() || SameFile(STDERR_FILENO, STDIN_FILENO) ||
         SameFile(STDERR_FILENO, STDOUT_FILENO);
}

class StandardErrorLog : public CallLog {
 public:
  void Write(const CallLine& line) override {
    if (StandardErrorReachesTheCaller()) return;
    std::optional<LogTime> stamp;
    // The journal stamps its entries itself, so a line that goes there carries no time.
    if (!StandardErrorIsTheJournal()) stamp = line.time ? *line.time : LocalLogTime();
    WriteAll(STDERR_FILENO, FormatCallLine(line, stamp) + "\n");
  }
};

class FileLog : public CallLog {
 public:
  explicit FileLog(std::string path) : path_(std::move(path)) {}
  void Write(const CallLine& line) override {
    std::string text = FormatCallLine(line, line.time ? *line.time : LocalLogTime()) + "\n";
    // One write of a file opened for appending: lines of other nodes never
    // go into the middle of it.
    int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    // A short write counts as a failure too; the whole line then goes to standard error, unless
    // the caller would see it there.
    bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Some file systems report a failed write only at close, so its result counts as well.
    if (fd >= 0 && close(fd) != 0) written = false;
    if (!written && !StandardErrorReachesTheCaller()) WriteAll(STDERR_FILENO, text);
  }

 private:
  std::string path_;
};

// "<address>:<port>", the address of IPv6 in brackets.
std::string AddressAndPort(const std::string& address, const std::string& port) {
  // Brackets keep the colons of an IPv6 address apart from the port: "::1" and "4000" give
  // "[::1]:4000".
  std::string shown = address.find(':') != std::string::npos ? "[" + address + "]" : address;
  return port.empty() ? shown : shown + ":" + port;
}

// Returns an empty string when `fd` is no connected socket, as with a terminal or a pipe, or when
// its family is neither IPv4 nor IPv6; CallerAddress then goes on to the environment.
std::string SocketPeer(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) return {};
    return AddressAndPort(text, std::to_string(ntohs(in->sin_port)));
  }
  if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text) == nullptr) return {};
    return AddressAndPort(text, std::to_string(ntohs(in6->sin6_port)));
  }
  return {};
}

}  // namespace

std::unique_ptr<CallLog> MakeCallLog(const std::string& destination) {
  if (destination == "-") return std::make_unique<StandardErrorLog>();
  return std::make_unique<FileLog>(destination);
}

std::unique_ptr<CallLog> CallLogOfEnvironment() {
  std::optional<std::string> destination = SystemEnv(kCallLogVariable);
  // Without a destination there is no log at all: the result is null, which the caller must test
  // for.
  if (!destination || destination->empty()) return nullptr;
  return MakeCallLog(*destination);
}

// Writes both lines of a call that was over as soon as it began, with one shared time and a length
// of 0 seconds. The end line carries `cause` for kError only; otherwise its text is cleared, so
// that text from `call` does not show up there.
void WriteShortCall(CallLog& log, const CallLine& call, CallEnding ending,
                    const std::string& cause) {
  CallLine line = call;
  line.kind = CallLine::Kind::kIn;
  line.time = LocalLogTime();
  log.Write(line);
  line.kind = CallLine::Kind::kEnd;
  line.ending = ending;
  line.seconds = 0;
  line.text = ending == CallEnding::kError ? cause : "";
  log.Write(line);
}

std::vector<std::string> CallLogsIn(const std::string& directory) {
  std::vector<std::string> logs;
  std::error_code error;
  // With an error code given, a directory that cannot be opened yields an empty range instead of
  // an exception, and so an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    std::string name = entry.path().filename().string();
    // The length test keeps `size() - 4` from wrapping around and leaves out a file named just
    // ".log".
    bool current = name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0;
    bool rotated = name.size() > 6 && name.compare(name.size() - 6, 6, ".log.1") == 0;
    if ((current || rotated) && entry.is_regular_file(error)) logs.push_back(entry.path().string());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

std::optional<std::string> ReadCallLog(const std::string& path, std::string& problem) {
  int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal came before any byte was read; that is no failure, so the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = "cannot read " + path + ": " + std::strerror(errno);
      if (fd != STDIN_FILENO) close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  if (fd != STDIN_FILENO) close(fd);
  return text;
}

LogTime LocalLogTime() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, and gives the offset in seconds: two hours east
  // of UTC is 7200, stored as 120 minutes.
  return LogTime{local.tm_year + 1900,
                 local.tm_mon + 1,
                 local.tm_mday,
                 local.tm_hour,
                 local.tm_min,
                 local.tm_sec,
                 static_cast<int>(local.tm_gmtoff / 60)};
}

// The first source that names an address wins: the socket on standard input, then the variables
// checked below in turn. The result is empty when none does.
std::string CallerAddress() {
  std::string peer = SocketPeer(STDIN_FILENO);
  if (!peer.empty()) return peer;
  if (std::optional<std::string> address = SystemEnv("SOCAT_PEERADDR");
      address && !address->empty())
    return AddressAndPort(*address, SystemEnv("SOCAT_PEERPORT").value_or(""));
  // websocketd, as CGI does. Behind a proxy on this machine (the web
  // front's nginx) the caller is the address that proxy set last in
  // X-Forwarded-For; from anywhere else the header is not to be trusted.
  if (std::optional<std::string> address = SystemEnv("REMOTE_ADDR"); address && !address->empty()) {
    std::optional<std::string> forwarded = SystemEnv("HTTP_X_FORWARDED_FOR");
    bool local = address->rfind("127.", 0) == 0 || *address == "::1";
    if (local && forwarded && !forwarded->empty()) {
      // Without a comma rfind gives npos, and npos + 1 wraps to 0, so the whole value is taken.
      // From "a, b" this leaves " b" and, after the erase, "b"; an entry of spaces alone becomes
      // empty and REMOTE_ADDR is used.
      std::string last = forwarded->substr(forwarded->rfind(',') + 1);
      last.erase(0, last.find_first_not_of(' '));
      if (!last.empty()) return AddressAndPort(last, "");
    }
    return AddressAndPort(*address, SystemEnv("REMOTE_PORT").value_or(""));
  }
  // OpenSSH: "<client address> <client port> <server port>".
  for (const char* name : {"SSH_CLIENT", "SSH_CONNECTION"}) {
    std::optional<std::string> value = SystemEnv(name);
    if (!value || value->empty()) continue;
    std::istringstream words(*value);
    std::string address, port;
    // Both variables begin with the client's address and port, so the first two words serve for
    // either.
    if (words >> address >> port) return AddressAndPort(address, port);
  }
  return {};
}

}  // namespace wmbls
