// make load: many callers at once, each a scripted caller on the module's
// own line (its standard input and output through pipes, or a tcp: line to
// a port of ours, as a BBS opens one for a visit), buying, talking and
// listing as fast as the prompts come, with visits killed (SIGKILL) and
// hung up at random. Afterwards every patient whose last visit was killed
// or hung up calls once more, briefly, so that the sales and hand-overs the
// module finishes at a start are finished; then the host's files are checked against what the
// callers did (ledger.h), and the caller's side figures are printed: key to echo, gifts and visits
// per second, CPU and memory (PSS) per visit.
//
//   wmbls_load [--nodes N] [--seconds S] [--line stdio|tcp] [--patients P]
//              [--kills PERCENT] [--hangups PERCENT] [--seed N] [--keep]
//              [--expect-every-kind]
//
// The host is laid out by make_demo_host --load in a new directory under
// TMPDIR, removed at the end unless --keep (or a failure) keeps it. Exit
// status 0 when conservation holds and every visit ended as its caller
// meant; 1 otherwise.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "gamedata/player_record.h"
#include "launch/node_files.h"
#include "load/ledger.h"
#include "load/load_host.h"
#include "platform/launch.h"
#include "session/node_file_names.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

std::string Error() { return std::strerror(errno); }

struct Options {
  int nodes = 99;
  double seconds = 60;
  bool tcp = false;
  int patients = 0;  // 0: three for each node
  int kills = 10;    // per cent of the visits
  int hangups = 10;
  uint64_t seed = 0;  // 0: from the clock
  bool keep = false;
  bool expectEveryKind = false;
};

int Number(const std::string& text, const std::string& what, int low, int high) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < low || value > high)
    Fail(what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) Fail(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--nodes") {
      options.nodes = Number(value(), arg, 1, 999);
    } else if (arg == "--seconds") {
      options.seconds = Number(value(), arg, 1, 86400);
    } else if (arg == "--line") {
      const std::string& line = value();
      if (line != "stdio" && line != "tcp") Fail("--line takes stdio or tcp");
      options.tcp = line == "tcp";
    } else if (arg == "--patients") {
      options.patients = Number(value(), arg, 2, 2000);
    } else if (arg == "--kills") {
      options.kills = Number(value(), arg, 0, 100);
    } else if (arg == "--hangups") {
      options.hangups = Number(value(), arg, 0, 100);
    } else if (arg == "--seed") {
      options.seed = static_cast<uint64_t>(Number(value(), arg, 1, 2147483647));
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--expect-every-kind") {
      options.expectEveryKind = true;
    } else {
      Fail("unknown argument " + arg);
    }
  }
  if (options.kills + options.hangups > 100) Fail("--kills and --hangups add up to over 100");
  if (options.patients == 0) options.patients = std::min(2000, std::max(3 * options.nodes, 100));
  if (options.patients < options.nodes + 1)
    Fail("--patients must be more than --nodes, so that a caller is always free");
  return options;
}

// ---------------------------------------------------------------------------
// Figures gathered on the caller's side.

struct Samples {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  double Quantile(double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto at = static_cast<size_t>(std::lround(q * static_cast<double>(values.size() - 1)));
    return values[std::min(at, values.size() - 1)];
  }
};

// ---------------------------------------------------------------------------
// One caller's visit.

enum class Step { kBuy, kTalk, kList };

// What the load does to the visit, and when.
enum class Fate { kNone, kKillNearSale, kKillInTalk, kKillAtKey, kHangUpInTalk, kHangUpAtKey };

bool IsKill(Fate fate) {
  return fate == Fate::kKillNearSale || fate == Fate::kKillInTalk || fate == Fate::kKillAtKey;
}

struct Call {
  int node = 0;
  int patient = 0;
  bool settling = false;  // the short visit after the load, to leave at once
  pid_t pid = -1;
  int toModule = -1, fromModule = -1;  // the same socket on a tcp: line
  int timer = -1;                      // the kill's moment, near an event
  std::vector<Step> plan;
  size_t nextStep = 0;
  Fate fate = Fate::kNone;
  int fateKey = 0;  // for the fates at a key: the number of the key
  int keys = 0;
  bool fired = false;     // the fate has been carried out
  bool armed = false;     // the kill's timer is set
  bool left = false;      // "*" sent: the visit may end
  bool listening = true;  // reading the line; false once hung up
  // Output since the last key, without its ANSI sequences.
  std::string plain;
  int escape = 0;  // 1 after ESC, 2 within ESC [
  char echoKey = 0;
  Clock::time_point keyAt, started, lastProgress, payAt;
  int target = 0;      // the recipient being bought for
  int purchase = -1;   // its entry in the journal
  std::string typing;  // the recipient's name still to type
  double pssKiB = 0;
  bool running() const { return pid > 0; }
};

class Load {
 public:
  Load(const Options& options, const fs::path& world)
      : options_(options),
        world_(world),
        host_(world / "host"),
        module_((world / "module").string() + "/"),
        program_(ProgramDirectory() + "/wmbls"),
        random_(options.seed) {
    journal_.patients = options.patients;
    journal_.playersBefore = ReadWhole(world / "data" / "PLAYERS.DAT");
    used_.assign(static_cast<size_t>(options.patients) + 1,
                 std::vector<bool>(static_cast<size_t>(options.patients) + 1, false));
    busy_.assign(static_cast<size_t>(options.patients) + 1, false);
    lastCut_.assign(static_cast<size_t>(options.patients) + 1, false);
    calls_.resize(static_cast<size_t>(options.nodes) + 1);
    fs::create_directories(world / "logs");
    fs::create_directories(world / "run");
    fs::permissions(world / "run", fs::perms::owner_all);
    SetUpEvents();
  }

  void Run() {
    auto start = Clock::now();
    auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(options_.seconds));
    for (int node = 1; node <= options_.nodes; ++node) StartVisit(node, false);
    while (Clock::now() < deadline) Pump(deadline, true);
    loadSeconds_ = Seconds(Clock::now() - start);
    salesInLoad_ = sales_;
    // The visits under way finish their round.
    auto drain = Clock::now() + std::chrono::seconds(60);
    while (Running() > 0 && Clock::now() < drain) Pump(drain, false);
    for (Call& call : calls_)
      if (call.running()) Problem(Describe(call) + " had not ended a minute after the load");
    while (Running() > 0) Pump(Clock::now() + std::chrono::seconds(5), false);
    drainSeconds_ = Seconds(Clock::now() - start) - loadSeconds_;
    Settle();
  }

  int Report() {
    std::cout << "Load: " << options_.nodes << " nodes, " << options_.patients << " patients, "
              << (options_.tcp ? "tcp:" : "stdio") << " line, seed " << options_.seed << ", "
              << Fixed(loadSeconds_, 1) << " s (and " << Fixed(drainSeconds_, 1)
              << " s for the last visits to end)\n"
              << "  visits          " << visits_ << " (" << Fixed(visits_ / loadSeconds_, 1)
              << " a second): " << killed_ << " killed, " << hungUp_ << " hung up, " << settled_
              << " short visits after the load\n"
              << "  gifts sold      " << salesInLoad_ << " ("
              << Fixed(salesInLoad_ / loadSeconds_, 1) << " a second), " << handOvers_
              << " deliveries handed over\n"
              << "  key to echo     " << echo_.values.size() << " keys: median "
              << Fixed(echo_.Quantile(0.5) * 1e3, 3) << " ms, p99 "
              << Fixed(echo_.Quantile(0.99) * 1e3, 3) << " ms, max "
              << Fixed(echo_.Quantile(1.0) * 1e3, 3) << " ms\n"
              << "  CPU per visit   " << cpu_.values.size() << " whole visits: median "
              << Fixed(cpu_.Quantile(0.5) * 1e3, 2) << " ms, p99 "
              << Fixed(cpu_.Quantile(0.99) * 1e3, 2) << " ms (user and system)\n"
              << "  memory / visit  PSS median " << Fixed(pss_.Quantile(0.5), 0) << " KiB, max "
              << Fixed(pss_.Quantile(1.0), 0) << " KiB\n"
              << "  the callers     " << Fixed(OwnCpu(), 1)
              << " s of CPU for the whole run, in one process\n";
    std::string errors = ModuleErrors();
    if (!errors.empty()) Problem("the module reported errors:\n" + errors);
    if (options_.expectEveryKind) ExpectEveryKind();

    LedgerReport ledger = CheckLedger(world_.string(), journal_);
    std::cout << DescribeLedger(ledger);
    for (const std::string& problem : problems_) std::cout << "PROBLEM: " << problem << "\n";
    bool good = ledger.Holds() && problems_.empty();
    if (!good || options_.keep)
      std::cout << "The load's host is kept in " << world_.string() << "\n";
    return good ? 0 : 1;
  }

 private:
  static std::string Fixed(double value, int decimals) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
  }

  static double OwnCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }

  void Problem(const std::string& what) { problems_.push_back(what); }

  std::string Describe(const Call& call) const {
    std::string tail =
        call.plain.size() > 160 ? call.plain.substr(call.plain.size() - 160) : call.plain;
    for (char& c : tail)
      if (static_cast<unsigned char>(c) < 32) c = '.';
    return "the visit of " + LoadPatientName(call.patient) + " on node " +
           std::to_string(call.node) + " (last seen: \"" + tail + "\")";
  }

  // ------------------------------------------------------------ events
  enum Source : uint32_t { kOutput = 1, kListener = 2, kTimer = 3, kChildren = 4 };

  static uint64_t Key(Source source, int node) {
    return (uint64_t{source} << 32) | static_cast<uint32_t>(node);
  }

  void Watch(int fd, Source source, int node) const {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = Key(source, node);
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) Fail("epoll: " + Error());
  }

  void SetUpEvents() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    sigset_t children;
    sigemptyset(&children);
    sigaddset(&children, SIGCHLD);
    sigprocmask(SIG_BLOCK, &children, nullptr);
    childrenFd_ = signalfd(-1, &children, SFD_NONBLOCK | SFD_CLOEXEC);
    if (epoll_ < 0 || childrenFd_ < 0) Fail("cannot watch the visits: " + Error());
    Watch(childrenFd_, kChildren, 0);
    for (int node = 1; node <= options_.nodes; ++node) {
      Call& call = calls_[static_cast<size_t>(node)];
      call.node = node;
      call.timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
      if (call.timer < 0) Fail("timerfd: " + Error());
      Watch(call.timer, kTimer, node);
      if (options_.tcp) OpenListener(node);
    }
  }

  // A port of our own for each node, as the BBS opens one for a visit.
  void OpenListener(int node) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd, 4) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      Fail("cannot listen for node " + std::to_string(node) + ": " + Error());
    listeners_[node] = {fd, ntohs(address.sin_port)};
    Watch(fd, kListener, node);
  }

  int Running() const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [](const Call& call) { return call.running(); }));
  }

  void Pump(Clock::time_point until, bool startMore) {
    startMore_ = startMore;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    int timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1000));
    epoll_event events[64];
    int ready = epoll_wait(epoll_, events, 64, timeout);
    if (ready < 0 && errno != EINTR) Fail("epoll_wait: " + Error());
    for (int i = 0; i < ready; ++i) {
      auto source = static_cast<Source>(events[i].data.u64 >> 32);
      auto node = static_cast<int>(events[i].data.u64 & 0xffffffffu);
      Call& call = calls_[static_cast<size_t>(node)];
      switch (source) {
        case kOutput:
          ReadOutput(call);
          break;
        case kListener:
          Accept(call);
          break;
        case kTimer:
          TimerFired(call);
          break;
        case kChildren:
          Reap();
          break;
      }
    }
    CheckStalls();
  }

  // ------------------------------------------------------------ visits
  int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  int FreePatient() {
    for (;;) {
      int patient = Draw(1, options_.patients);
      if (!busy_[static_cast<size_t>(patient)]) return patient;
    }
  }

  // A recipient this buyer has not bought for yet, or 0.
  int FreshRecipient(int buyer) {
    std::vector<bool>& used = used_[static_cast<size_t>(buyer)];
    for (int tries = 0; tries < 20; ++tries) {
      int r = Draw(1, options_.patients);
      if (r != buyer && !used[static_cast<size_t>(r)]) return r;
    }
    for (int r = 1; r <= options_.patients; ++r)
      if (r != buyer && !used[static_cast<size_t>(r)]) return r;
    return 0;
  }

  void Plan(Call& call) {
    call.plan.clear();
    if (call.settling) return;
    if (Draw(0, 99) < 90) call.plan.push_back(Step::kBuy);
    if (Draw(0, 99) < 80) call.plan.push_back(Step::kTalk);
    if (Draw(0, 99) < 25) call.plan.push_back(Step::kList);
    std::shuffle(call.plan.begin(), call.plan.end(), random_);
    int roll = Draw(0, 99);
    call.fate = Fate::kNone;
    call.fateKey = Draw(1, 40);
    bool buys = std::find(call.plan.begin(), call.plan.end(), Step::kBuy) != call.plan.end();
    bool talks = std::find(call.plan.begin(), call.plan.end(), Step::kTalk) != call.plan.end();
    if (roll < options_.kills) {
      int where = Draw(0, 3);
      call.fate = where <= 1 && buys    ? Fate::kKillNearSale
                  : where == 2 && talks ? Fate::kKillInTalk
                                        : Fate::kKillAtKey;
    } else if (roll < options_.kills + options_.hangups) {
      call.fate = Draw(0, 1) == 0 && talks ? Fate::kHangUpInTalk : Fate::kHangUpAtKey;
    }
  }

  // As the host game does before a visit: the node's files name the caller.
  // A new day for the load: the caller's gift-a-day mark is cleared, in
  // one write of the record at its place, while no visit of theirs runs,
  // and not while a sale or a hand-over of theirs waits to be finished at
  // their start (that judges by the shop's markers what was made).
  void ReadyPatient(int node, int patient) {
    WriteNodeFiles(host_, node, LoadUserName(patient), 1, kMinutesPerVisit);
    for (const char* note : {"SALE.", "HANDED."})
      if (fs::exists(world_ / "module" / (note + std::to_string(patient)))) return;
    std::string path = (world_ / "data" / "PLAYERS.DAT").string();
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + path + ": " + Error());
    char record[kPlayerRecordLength];
    off_t at = static_cast<off_t>(patient - 1) * kPlayerRecordLength;
    constexpr size_t kDayMark = 110 + 13;  // the module area's 14th column
    bool read = pread(fd, record, sizeof record, at) == static_cast<ssize_t>(sizeof record);
    bool written = true;
    if (read && record[kDayMark] != ' ') {
      record[kDayMark] = ' ';
      written = pwrite(fd, record, sizeof record, at) == static_cast<ssize_t>(sizeof record);
    }
    close(fd);
    if (!read || !written) Fail("cannot ready the record of " + LoadPatientName(patient));
  }

  void StartVisit(int node, bool settling, int patient = 0) {
    Call& call = calls_[static_cast<size_t>(node)];
    int timer = call.timer;
    call = Call();
    call.node = node;
    call.timer = timer;
    call.settling = settling;
    call.patient = patient != 0 ? patient : FreePatient();
    busy_[static_cast<size_t>(call.patient)] = true;
    Plan(call);
    ReadyPatient(node, call.patient);
    if (options_.tcp) DropStaleConnections(node);

    int toModule[2] = {-1, -1}, fromModule[2] = {-1, -1};
    if (!options_.tcp && (pipe2(toModule, O_CLOEXEC) != 0 || pipe2(fromModule, O_CLOEXEC) != 0))
      Fail("pipe: " + Error());
    std::string log = (world_ / "logs" / ("node" + std::to_string(node) + ".log")).string();
    std::map<std::string, std::string> env = {
        {"WMBLS_COM1",
         options_.tcp ? "tcp:127.0.0.1:" + std::to_string(listeners_[node].second) : "stdio"},
        {"WMBLS_RUNTIME_DIR", (world_ / "run").string()}};
    call.started = call.lastProgress = Clock::now();
    pid_t pid = fork();
    if (pid < 0) Fail("fork: " + Error());
    if (pid == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      int null = open("/dev/null", O_RDWR);
      dup2(options_.tcp ? null : toModule[0], STDIN_FILENO);
      dup2(options_.tcp ? null : fromModule[1], STDOUT_FILENO);
      dup2(errors, STDERR_FILENO);
      std::string problem =
          BecomeProgram(program_, {"N" + std::to_string(node), "#" + module_}, host_.string(), env);
      WriteErrors("wmbls_load: " + problem + "\n");
      _exit(127);
    }
    call.pid = pid;
    ++visits_;
    if (!options_.tcp) {
      close(toModule[0]);
      close(fromModule[1]);
      call.toModule = toModule[1];
      call.fromModule = fromModule[0];
      fcntl(call.fromModule, F_SETFL, O_NONBLOCK);
      Watch(call.fromModule, kOutput, node);
    }
  }

  static void WriteErrors(const std::string& text) {
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
  }

  // A connection a killed visit made before we took it is not the next one's.
  void DropStaleConnections(int node) {
    for (;;) {
      int fd = accept4(listeners_[node].first, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      close(fd);
    }
  }

  void Accept(Call& call) {
    int fd = accept4(listeners_[call.node].first, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!call.running() || call.fromModule >= 0 || !call.listening) {
      close(fd);
      return;
    }
    call.toModule = call.fromModule = fd;
    Watch(fd, kOutput, call.node);
  }

  void CloseLine(Call& call) const {
    if (call.fromModule >= 0) {
      epoll_ctl(epoll_, EPOLL_CTL_DEL, call.fromModule, nullptr);
      close(call.fromModule);
    }
    if (call.toModule >= 0 && call.toModule != call.fromModule) close(call.toModule);
    call.toModule = call.fromModule = -1;
    call.listening = false;
  }

  void Reap() {
    signalfd_siginfo info{};
    while (read(childrenFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    for (;;) {
      int status = 0;
      rusage usage{};
      pid_t pid = wait4(-1, &status, WNOHANG, &usage);
      if (pid <= 0) return;
      for (Call& call : calls_)
        if (call.pid == pid) Ended(call, status, usage);
    }
  }

  void Ended(Call& call, int status, const rusage& usage) {
    CloseLine(call);
    itimerspec off{};
    timerfd_settime(call.timer, 0, &off, nullptr);
    call.pid = -1;
    busy_[static_cast<size_t>(call.patient)] = false;
    bool killed = call.fired && IsKill(call.fate);
    lastCut_[static_cast<size_t>(call.patient)] = call.fired;
    if (killed) {
      ++killed_;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Problem(Describe(call) + " ended with wait status " + std::to_string(status));
    } else if (!call.fired && !call.left) {
      Problem(Describe(call) + " ended before its caller left");
    } else if (call.fired) {
      ++hungUp_;
    } else {
      double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      if (!call.settling) {
        cpu_.Add(cpu);
        if (call.pssKiB > 0) pss_.Add(call.pssKiB);
      }
    }
    if (call.settling) {
      NextSettling(call.node);
    } else if (startMore_) {
      StartVisit(call.node, false);
    }
  }

  void Kill(Call& call) {
    if (!call.running() || call.fired) return;
    call.fired = true;
    kill(call.pid, SIGKILL);
    CloseLine(call);
  }

  void HangUp(Call& call) {
    if (!call.running() || call.fired) return;
    call.fired = true;
    CloseLine(call);
  }

  // A kill within `window` seconds from now, at a moment drawn at random.
  void KillWithin(Call& call, double window) {
    if (call.armed || call.fired) return;
    call.armed = true;
    double delay = std::uniform_real_distribution<double>(0, window)(random_);
    itimerspec when{};
    auto nanoseconds = static_cast<long>(delay * 1e9) + 1;
    when.it_value.tv_sec = nanoseconds / 1000000000;
    when.it_value.tv_nsec = nanoseconds % 1000000000;
    timerfd_settime(call.timer, 0, &when, nullptr);
  }

  void TimerFired(Call& call) {
    uint64_t expirations = 0;
    if (read(call.timer, &expirations, sizeof expirations) < 0) return;
    Kill(call);
  }

  // A visit that shows nothing new for 30 seconds is stuck.
  void CheckStalls() {
    auto now = Clock::now();
    for (Call& call : calls_) {
      if (!call.running() || now - call.lastProgress < std::chrono::seconds(30)) continue;
      Problem(Describe(call) +
              (call.fired ? " did not end after its caller hung up" : " stopped answering"));
      call.fired = true;
      call.fate = Fate::kKillAtKey;  // counted with the kills: it may have left what they leave
      kill(call.pid, SIGKILL);
      CloseLine(call);
      call.lastProgress = now;
    }
  }

  // ------------------------------------------------------------ the caller
  void Type(Call& call, char key) {
    call.plain.clear();
    call.keyAt = Clock::now();
    call.echoKey = key >= 32 && key < 127 ? key : 0;
    if (write(call.toModule, &key, 1) != 1) return;  // the visit is ending; its end tells
    ++call.keys;
    if (call.fired) return;
    if (call.fate == Fate::kKillAtKey && call.keys == call.fateKey) KillWithin(call, 0.002);
    if (call.fate == Fate::kHangUpAtKey && call.keys == call.fateKey) HangUp(call);
  }

  void ReadOutput(Call& call) {
    // An event of the last visit's line, closed since it was reported.
    if (call.fromModule < 0) return;
    char buffer[8192];
    for (;;) {
      ssize_t n = read(call.fromModule, buffer, sizeof buffer);
      if (n > 0) {
        Take(call, std::string_view(buffer, static_cast<size_t>(n)));
        if (call.fromModule < 0) return;  // hung up while answering
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      CloseLine(call);  // the module closed its end: the visit is ending
      return;
    }
  }

  void Take(Call& call, std::string_view bytes) {
    auto now = Clock::now();
    call.lastProgress = now;
    if (call.echoKey != 0 && bytes.find(call.echoKey) != std::string_view::npos) {
      echo_.Add(Seconds(now - call.keyAt));
      call.echoKey = 0;
    }
    for (char c : bytes) {
      if (call.escape == 1) {
        call.escape = c == '[' ? 2 : 0;
      } else if (call.escape == 2) {
        if (c >= 0x40 && c <= 0x7e) call.escape = 0;
      } else if (c == '\x1b') {
        call.escape = 1;
      } else {
        call.plain += c;
      }
    }
    if (call.echoKey == 0) React(call);
  }

  bool Ends(const Call& call, std::string_view tail) const {
    return call.plain.size() >= tail.size() &&
           call.plain.compare(call.plain.size() - tail.size(), tail.size(), tail) == 0;
  }
  bool Holds(const Call& call, std::string_view text) const {
    return call.plain.find(text) != std::string::npos;
  }

  Purchase* Buying(Call& call) {
    return call.purchase >= 0 ? &journal_.purchases[static_cast<size_t>(call.purchase)] : nullptr;
  }

  void React(Call& call) {
    Purchase* purchase = Buying(call);
    if (purchase != nullptr && !purchase->saleShown &&
        Holds(call, "Glitch is only too happy to sell you the item")) {
      purchase->saleShown = true;
      ++sales_;
      // A running mean, for the moment of the kills near a sale.
      saleDelay_ += (Seconds(Clock::now() - call.payAt) - saleDelay_) / 16;
    }
    if (Holds(call, "You step up to the counter to talk to glitch.")) {
      if (call.fate == Fate::kKillInTalk) KillWithin(call, 0.002);
    }
    if (Ends(call, "PresS AnY KeY To ContinuE\xAF\xAF\xAF")) {
      if (purchase != nullptr && purchase->saleShown) call.purchase = -1;
      if (Holds(call, "You step up to the counter")) ++handOvers_;
      Type(call, 'x');
    } else if (Ends(call, "]: ")) {
      Command(call);
    } else if (!call.typing.empty() && Ends(call, "\xDE\b")) {
      char next = call.typing[0];
      call.typing.erase(0, 1);
      Type(call, next);
    } else if (call.target != 0 && call.typing.empty() && Holds(call, "Who are you shopping") &&
               Ends(call, "\xDE\b")) {
      call.typing = LoadPatientName(call.target) + "\r";
      Type(call, call.typing[0]);
      call.typing.erase(0, 1);
    } else if (Holds(call, "Do you mean ") && Ends(call, "? ")) {
      Confirm(call);
    } else if (Ends(call, "(Y/n): ")) {
      Pay(call);
    } else if (Ends(call, "-----> ")) {
      Type(call, static_cast<char>('1' + Draw(0, 2)));
    } else if (Holds(call, "Happily accept the gift") && Ends(call, "---> ")) {
      Answer(call);
    }
  }

  void Command(Call& call) {
    if (Holds(call, "[SE*]")) {
      bool done = call.nextStep >= call.plan.size();
      if (done) SampleMemory(call);
      call.left = done;
      Type(call, done ? '*' : 'E');
    } else if (Holds(call, "[12340]")) {
      Purchase* purchase = Buying(call);
      if (purchase == nullptr) {
        Type(call, '0');
        return;
      }
      // Gift 1 is never bought, so that no run of four ever pays a refund.
      purchase->item = Draw(2, 4);
      Type(call, static_cast<char>('0' + purchase->item));
    } else if (Holds(call, "[BELTGR]")) {
      SampleMemory(call);
      call.target = 0;
      call.purchase = -1;
      if (call.nextStep >= call.plan.size()) {
        Type(call, 'R');
        return;
      }
      switch (call.plan[call.nextStep++]) {
        case Step::kBuy:
          call.target = FreshRecipient(call.patient);
          Type(call, call.target != 0 ? 'B' : 'L');
          break;
        case Step::kTalk:
          Type(call, 'T');
          break;
        case Step::kList:
          Type(call, 'L');
          break;
      }
    } else {
      Problem(Describe(call) + ": a command prompt of no known place");
      Kill(call);
    }
  }

  void Confirm(Call& call) {
    std::string wanted = "Do you mean " + LoadPatientName(call.target) + " (Y/N)? ";
    bool it = call.target != 0 && Ends(call, wanted);
    if (it) {
      used_[static_cast<size_t>(call.patient)][static_cast<size_t>(call.target)] = true;
      call.purchase = static_cast<int>(journal_.purchases.size());
      Purchase purchase;
      purchase.buyer = call.patient;
      purchase.recipient = call.target;
      journal_.purchases.push_back(purchase);
    }
    Type(call, it ? 'Y' : 'N');
  }

  void Pay(Call& call) {
    size_t cost = call.plain.rfind("it will cost");
    if (cost != std::string::npos) {
      auto price = static_cast<int32_t>(ValueOf(call.plain.substr(cost + 12)));
      if (journal_.price != 0 && journal_.price != price)
        Problem("Glitch named the price " + std::to_string(price) + " after " +
                std::to_string(journal_.price));
      journal_.price = price;
    }
    call.payAt = Clock::now();
    Type(call, 'Y');
    if (call.fate == Fate::kKillNearSale) KillWithin(call, std::max(0.0005, 1.5 * saleDelay_));
  }

  // A romantic gift: the answer the ledger expects of these two.
  void Answer(Call& call) {
    size_t from = call.plain.rfind("Pat");
    int sender = from == std::string::npos ? 0 : LoadPatientNumber(call.plain.substr(from, 7));
    if (sender == 0) Problem(Describe(call) + ": a gift from nobody known");
    Type(call, LoadAccepts(sender, call.patient) ? '1' : '2');
    if (call.fate == Fate::kHangUpInTalk) HangUp(call);
  }

  void SampleMemory(Call& call) {
    std::ifstream rollup("/proc/" + std::to_string(call.pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
      if (line.rfind("Pss:", 0) == 0) call.pssKiB = std::max(call.pssKiB, ValueOf(line.substr(4)));
  }

  // ------------------------------------------------------------ settling
  // Each patient whose last visit was killed or hung up calls again and
  // leaves at once: what a start of the module finishes is finished before
  // the check.
  void Settle() {
    for (int patient = 1; patient <= options_.patients; ++patient)
      if (lastCut_[static_cast<size_t>(patient)]) settling_.push_back(patient);
    settled_ = static_cast<int>(settling_.size());
    for (int node = 1; node <= options_.nodes; ++node) NextSettling(node);
    auto limit = Clock::now() + std::chrono::seconds(60);
    while (Running() > 0 && Clock::now() < limit) Pump(limit, false);
    for (Call& call : calls_)
      if (call.running()) {
        Problem(Describe(call) + ": a short visit after the load did not end");
        kill(call.pid, SIGKILL);
      }
    while (Running() > 0) Pump(Clock::now() + std::chrono::seconds(5), false);
  }

  void NextSettling(int node) {
    if (settling_.empty()) return;
    int patient = settling_.back();
    settling_.pop_back();
    StartVisit(node, true, patient);
  }

  // ------------------------------------------------------------ afterwards
  std::string ModuleErrors() const {
    std::string errors;
    for (const fs::directory_entry& entry : fs::directory_iterator(world_ / "logs")) {
      std::string text = ReadWhole(entry.path());
      if (!text.empty()) errors += entry.path().filename().string() + ": " + text.substr(0, 400);
    }
    return errors;
  }

  // A run that let nothing of a kind happen proves nothing of it.
  void ExpectEveryKind() {
    const std::pair<const char*, int> kinds[] = {
        {"gifts sold", salesInLoad_},
        {"deliveries handed over", handOvers_},
        {"visits killed", killed_},
        {"visits hung up", hungUp_},
        {"whole visits", static_cast<int>(cpu_.values.size())},
        {"keys echoed", static_cast<int>(echo_.values.size())},
    };
    for (const auto& [what, count] : kinds)
      if (count == 0) Problem(std::string("the load had no ") + what);
  }

  const Options& options_;
  fs::path world_, host_;
  std::string module_, program_;
  std::mt19937_64 random_;
  LoadJournal journal_;
  std::vector<std::vector<bool>> used_;           // [buyer][recipient]: bought once already
  std::vector<bool> busy_, lastCut_;              // lastCut_: the last visit was killed or hung up
  std::vector<Call> calls_;                       // by node; [0] unused
  std::map<int, std::pair<int, int>> listeners_;  // node: descriptor, port
  std::vector<int> settling_;
  int epoll_ = -1, childrenFd_ = -1;
  bool startMore_ = true;
  int visits_ = 0, killed_ = 0, hungUp_ = 0, settled_ = 0, sales_ = 0, salesInLoad_ = 0;
  int handOvers_ = 0;
  double loadSeconds_ = 0, drainSeconds_ = 0;
  Samples echo_, cpu_, pss_;
  double saleDelay_ = 0.002;  // seconds from paying to the sale told
  std::vector<std::string> problems_;
};

// The load's own host, laid out by the demo host's generator.
fs::path LayOutHost(const Options& options) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wmbls-load-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make " + pattern + ": " + Error());
  fs::path world = pattern;
  std::string command = "'" + ProgramDirectory() + "/make_demo_host' --load '" + world.string() +
                        "' '" + WMBLS_SOURCE_DIR + "' " + std::to_string(options.nodes) + " " +
                        std::to_string(options.patients) + " >/dev/null";
  if (std::system(command.c_str()) != 0) Fail("make_demo_host --load failed");
  return world;
}

int Main(const std::vector<std::string>& args) {
  Options options = ParseOptions(args);
  if (options.seed == 0)
    options.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count() % 2147483647);
  // The module's line settings come from the load alone.
  std::vector<std::string> inherited;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "WMBLS_", 6) == 0)
      inherited.emplace_back(*variable, std::strcspn(*variable, "="));
  for (const std::string& name : inherited) unsetenv(name.c_str());
  signal(SIGPIPE, SIG_IGN);

  fs::path world = LayOutHost(options);
  int status = 1;
  {
    Load load(options, world);
    load.Run();
    status = load.Report();
  }
  if (status == 0 && !options.keep) fs::remove_all(world);
  return status;
}

}  // namespace
}  // namespace wmbls

int main(int argc, char** argv) {
  try {
    return wmbls::Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "wmbls_load: " << error.what() << "\n";
    return 1;
  }
}
