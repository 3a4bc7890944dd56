/*
 * Tests the mirrored console from both ends: a fake console stands in for the real one, and a fake
 * monitor decodes what is sent and rebuilds the screen from it. Most cases join the two by a
 * socket pair and need no socket file; the directory cases use real node sockets under a temporary
 * directory. Since nothing runs in the background, output moves only when a test calls Refresh,
 * ReadKey, Restore or attaches a monitor, and the monitor sees it only after Drain.
 */
#include "watch/mirrored_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/runtime_dir.h"
#include "testing/platform/fake_platform.h"
#include "watch/monitor_protocol.h"
#include "watch/monitor_socket.h"

namespace wmbls {
namespace {

// The monitor's end of a socket pair, reading what the visit sends.
struct FakeMonitor {
  int fd = -1;
  MonitorStreamReader reader;
  // Blank until a whole screen arrives; later changes are applied on top of it, so a lost or
  // repeated difference would show as wrong cells.
  ScreenImage image = ScreenImage::Of(ScreenBuffer());
  std::optional<VisitStatus> status;
  bool bye = false;
  // Running total of bytes received; tests compare it before and after a step to see how much that
  // step cost.
  size_t bytes = 0;

  ~FakeMonitor() { CloseDescriptor(fd); }
  // Reads all that has arrived and applies it.
  void Drain() {
    std::string got;
    ReceiveSome(fd, got);
    bytes += got.size();
    reader.Feed(got);
    // One read may bring several messages or end inside one, so the loop takes what is complete
    // and the reader keeps the rest for the next Drain.
    while (std::optional<MonitorMessage> message = reader.Next()) {
      if (message->type == MonitorMessageType::kScreen) {
        EXPECT_TRUE(ApplyScreen(message->payload, image));
      }
      if (message->type == MonitorMessageType::kChanges) {
        EXPECT_TRUE(ApplyChanges(message->payload, image));
      }
      if (message->type == MonitorMessageType::kStatus) status = DecodeStatus(message->payload);
      if (message->type == MonitorMessageType::kBye) bye = true;
    }
  }
  void Send(const std::string& bytesOut) const { ASSERT_TRUE(SendAll(fd, bytesOut)); }
};

// With the default empty directory no socket file is made, even when a node is set, so monitors
// come in through Attach alone.
struct Mirror {
  FakeConsole* inner = nullptr;
  std::unique_ptr<MirroredConsole> console;
  explicit Mirror(const std::string& directory = "", const std::string& host = "/tmp") {
    auto fake = std::make_unique<FakeConsole>();
    // Taken before the move: the console owns the fake from then on, and this pointer is good only
    // while the console lives.
    inner = fake.get();
    console = std::make_unique<MirroredConsole>(std::move(fake), directory, host);
  }
  // Attaches a new monitor through a socket pair.
  std::unique_ptr<FakeMonitor> Attach() const {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto monitor = std::make_unique<FakeMonitor>();
    monitor->fd = ends[1];
    // Lets Drain return with what has arrived instead of waiting for more. The other end goes to
    // the console, which closes it when it drops the monitor.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    console->AddMonitor(ends[0]);
    return monitor;
  }
};

void Write(ScreenBuffer& screen, const std::string& text) {
  for (char c : text) screen.Put(static_cast<uint8_t>(c));
}

// A zero timeout asks about this moment only. It works on the console's descriptor too, as an
// epoll descriptor can itself be polled.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(MirroredConsole, SharesTheCellsOfTheConsoleItWraps) {
  Mirror mirror;
  Write(mirror.console->Screen(), "hello");
  EXPECT_EQ(mirror.inner->Screen().RowText(1).substr(0, 5), "hello");
  // The same object, not an equal copy, so a write through either console is seen by both.
  EXPECT_EQ(&mirror.inner->Screen(), &mirror.console->Screen());
}

TEST(MirroredConsole, AMonitorGetsTheWholeScreenFirstThenTheChanges) {
  Mirror mirror;
  ScreenBuffer& screen = mirror.console->Screen();
  Write(screen, "before");
  VisitStatus status;
  status.node = 4;
  status.place = "title";
  // Set before the monitor attaches, so that the status is already part of what AddMonitor sends
  // first.
  mirror.console->SetStatus(status);
  std::unique_ptr<FakeMonitor> monitor = mirror.Attach();
  monitor->Drain();
  EXPECT_EQ(mirror.console->MonitorCount(), 1u);
  EXPECT_EQ(monitor->reader.GetState(), MonitorStreamReader::State::kReady);
  EXPECT_EQ(monitor->image.cells, ScreenImage::Of(screen).cells);
  ASSERT_TRUE(monitor->status);
  EXPECT_EQ(monitor->status->place, "title");

  // Six cells here and six in the next write make the twelve counted below.
  screen.WriteAt(25, 1, "status", 10, 2);
  Write(screen, " after");
  status.place = "outside";
  // SetStatus only stores the new status; the Refresh below is what sends it.
  mirror.console->SetStatus(status);
  size_t before = monitor->bytes;
  mirror.console->Refresh();
  monitor->Drain();
  EXPECT_EQ(monitor->image.cells, ScreenImage::Of(screen).cells);
  EXPECT_EQ(monitor->image.cursorColumn, screen.CursorColumn());
  EXPECT_EQ(monitor->status->place, "outside");
  // Twelve cells changed: far fewer bytes than a whole screen.
  EXPECT_LT(monitor->bytes - before, 200u);

  // Nothing new, nothing sent.
  before = monitor->bytes;
  // Neither the status nor the screen version has moved, so the update queues no bytes.
  mirror.console->Refresh();
  monitor->Drain();
  EXPECT_EQ(monitor->bytes, before);
}

TEST(MirroredConsole, MonitorKeysAreLocalKeysAndWakeTheWaiter) {
  Mirror mirror;
  std::unique_ptr<FakeMonitor> monitor = mirror.Attach();
  mirror.inner->keys.push_back("k");
  // A key waiting in the fake does not make the descriptor readable, so the wake-up seen below can
  // come only from the monitor.
  EXPECT_FALSE(Readable(mirror.console->InputFd()));
  // The length is given because the text holds a zero byte, at which it would otherwise end. The
  // four bytes are three keys: 0x14, x, and the pair 0x00 0x48.
  monitor->Send(std::string("\x14x\x00\x48", 4));
  EXPECT_TRUE(Readable(mirror.console->InputFd()));
  // This first call reads all four bytes and queues the three keys; the next two calls are
  // answered from that queue, ahead of the real keyboard.
  EXPECT_EQ(mirror.console->ReadKey(), "\x14");
  EXPECT_EQ(mirror.console->ReadKey(), "x");
  EXPECT_EQ(mirror.console->ReadKey(), std::string("\x00\x48", 2));
  EXPECT_EQ(mirror.console->ReadKey(), "k");  // the real keyboard's
  EXPECT_EQ(mirror.console->ReadKey(), "");
  EXPECT_FALSE(Readable(mirror.console->InputFd()));
}

TEST(MirroredConsole, KeysOfSeveralMonitorsAllCount) {
  Mirror mirror;
  std::unique_ptr<FakeMonitor> first = mirror.Attach();
  std::unique_ptr<FakeMonitor> second = mirror.Attach();
  first->Send("a");
  second->Send("b");
  std::string keys = mirror.console->ReadKey();
  keys += mirror.console->ReadKey();
  // Sorted because epoll promises no order between two descriptors that are ready together.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, "ab");
}

TEST(MirroredConsole, AMonitorThatStopsReadingNeverHoldsTheVisitAndCatchesUpInOneDifference) {
  Mirror mirror;
  ScreenBuffer& screen = mirror.console->Screen();
  std::unique_ptr<FakeMonitor> monitor = mirror.Attach();
  int small = 4096;
  setsockopt(monitor->fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Screens full of changing text while the monitor reads nothing: every
  // refresh returns at once however full its socket is.
  size_t changesMade = 0;
  // Each row changes its letter every round: row 1 holds B in round 0 and C in round 1. So 24 rows
  // of 79 cells, 1896 in all, differ each time.
  for (int round = 0; round < 400; ++round) {
    screen.ClearWindow();
    for (int row = 1; row <= 24; ++row) {
      screen.SetCursor(row, 1);
      Write(screen, std::string(79, static_cast<char>('A' + (round + row) % 26)));
    }
    // Adds up what it would cost to send each round's screen as a difference from a blank one, as
    // the measure for the byte count at the end.
    changesMade += EncodeChanges(ScreenImage::Of(ScreenBuffer()), ScreenImage::Of(screen)).size();
    mirror.console->Refresh();
  }
  // Being slow is no reason to be dropped; only a failed send or a closed connection is.
  EXPECT_EQ(mirror.console->MonitorCount(), 1u);
  // It reads again: what has piled up, then the rest as the waiter would
  // hand it on, ends at the screen of now.
  for (int i = 0; i < 200 && monitor->image.cells != ScreenImage::Of(screen).cells; ++i) {
    // Reading makes room in the socket, the key read below lets the console fill it again, and the
    // second Drain collects that.
    monitor->Drain();
    mirror.console->ReadKey();  // serves the socket that takes bytes again
    monitor->Drain();
  }
  EXPECT_EQ(monitor->image.cells, ScreenImage::Of(screen).cells);
  // Rounds missed while the monitor was stalled were never encoded for it, so it receives less
  // than a quarter of the sum.
  EXPECT_LT(monitor->bytes, changesMade / 4);
}

TEST(MirroredConsole, AMonitorThatHangsUpIsDropped) {
  Mirror mirror;
  std::unique_ptr<FakeMonitor> monitor = mirror.Attach();
  CloseDescriptor(monitor->fd);
  // Keeps the destructor from closing the same number again, which may belong to another file by
  // then.
  monitor->fd = -1;
  // The hang-up is noticed while looking for keys: the read finds the connection closed, and the
  // monitor is dropped and swept before the call returns.
  EXPECT_EQ(mirror.console->ReadKey(), "");
  EXPECT_EQ(mirror.console->MonitorCount(), 0u);
  Write(mirror.console->Screen(), "more");
  mirror.console->Refresh();  // no one to send to, and no SIGPIPE
}

TEST(MirroredConsole, RestoreSaysGoodbyeWithTheLastScreen) {
  Mirror mirror;
  std::unique_ptr<FakeMonitor> monitor = mirror.Attach();
  Write(mirror.console->Screen(), "last words");
  // No Refresh comes after the write, so the last words can reach the monitor only through the
  // update that Restore makes before its goodbye.
  mirror.console->Restore();
  monitor->Drain();
  EXPECT_TRUE(monitor->bye);
  EXPECT_EQ(monitor->image.cells, ScreenImage::Of(mirror.console->Screen()).cells);
  EXPECT_EQ(mirror.console->MonitorCount(), 0u);
}

// A directory of its own for the node sockets.
class MonitorDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char name[] = "/tmp/wmbls-monitor-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parent_ = name;
    // Only named here, not made: a test either creates it with the mode it wants or leaves that to
    // the console.
    directory_ = parent_ + "/run";
  }
  void TearDown() override { std::filesystem::remove_all(parent_); }
  VisitStatus Node(int node) {
    VisitStatus status;
    status.node = node;
    return status;
  }
  std::string parent_;
  std::string directory_;
};

TEST_F(MonitorDirectoryTest, TheNodeSocketIsPrivateAndGoneAfterTheVisit) {
  {
    // The inner block ends the visit: the destructor calls Restore, and the check after the block
    // finds no socket left.
    Mirror mirror(directory_);
    // No node is known yet, and the socket's name needs one.
    EXPECT_EQ(mirror.console->SocketPath(), "");
    mirror.console->SetStatus(Node(3));
    ASSERT_EQ(mirror.console->SocketPath(), directory_ + "/node3-" + BoardId("/tmp"));
    struct stat found {};
    ASSERT_EQ(stat(directory_.c_str(), &found), 0);
    // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be exactly
    // 0700.
    EXPECT_EQ(found.st_mode & 07777, 0700u);
    ASSERT_EQ(lstat(mirror.console->SocketPath().c_str(), &found), 0);
    EXPECT_TRUE(S_ISSOCK(found.st_mode));
    EXPECT_EQ(found.st_mode & 0777, 0600u);
    std::vector<NodeSocket> sockets = NodeSockets(directory_);
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0].node, 3);
    EXPECT_EQ(sockets[0].boardId, BoardId("/tmp"));
    EXPECT_EQ(sockets[0].path, mirror.console->SocketPath());

    // A monitor that connects is served once the visit looks for keys.
    int fd = -1;
    std::string detail;
    ASSERT_EQ(ConnectToPath(mirror.console->SocketPath(), fd, detail), LinkOutcome::kConnected);
    // The connection has not been accepted yet; the listening socket alone makes the descriptor
    // readable.
    EXPECT_TRUE(Readable(mirror.console->InputFd()));
    mirror.console->ReadKey();
    EXPECT_EQ(mirror.console->MonitorCount(), 1u);
    CloseDescriptor(fd);
    EXPECT_TRUE(mirror.console->TakeReports().empty());
  }
  EXPECT_TRUE(NodeSockets(directory_).empty());
}

TEST_F(MonitorDirectoryTest, AStaleSocketIsReplacedAndALiveOneLeftAlone) {
  ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
  // What a killed visit leaves: a socket file nobody listens on.
  uint64_t inode = 0;
  std::string error;
  int left = ListenAtPath(NodeSocketPath(directory_, 1, BoardId("/tmp")), inode, error);
  ASSERT_GE(left, 0) << error;
  // Closing the descriptor does not remove the file, which is how a socket that refuses
  // connections comes about.
  CloseDescriptor(left);
  int fd = -1;
  ASSERT_EQ(ConnectToPath(NodeSocketPath(directory_, 1, BoardId("/tmp")), fd, error),
            LinkOutcome::kStale);

  Mirror first(directory_);
  first.console->SetStatus(Node(1));
  EXPECT_EQ(first.console->SocketPath(), NodeSocketPath(directory_, 1, BoardId("/tmp")));
  EXPECT_TRUE(first.console->TakeReports().empty());

  Mirror second(directory_);
  // Same directory, node and board, hence the same path, but this time somebody answers on it, so
  // the second visit goes without a socket and reports why.
  second.console->SetStatus(Node(1));
  EXPECT_EQ(second.console->SocketPath(), "");
  std::vector<std::string> reports = second.console->TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("already"), std::string::npos) << reports[0];
  // This console never listened, so its Restore must not touch the file, which belongs to the
  // first visit.
  second.console->Restore();
  // The first visit's socket is still there and answers.
  ASSERT_EQ(ConnectToPath(NodeSocketPath(directory_, 1, BoardId("/tmp")), fd, error),
            LinkOutcome::kConnected);
  CloseDescriptor(fd);
}

// Two boards run by one user share the socket directory: node 1 of each is
// offered on a socket of its own, and each visit tells its monitors which
// board it runs on.
TEST_F(MonitorDirectoryTest, TwoBoardsOfOneUserEachOfferTheirNodeOne) {
  std::string boardA = parent_ + "/board-a", boardB = parent_ + "/board-b";
  ASSERT_EQ(mkdir(boardA.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(boardB.c_str(), 0700), 0);
  Mirror first(directory_, boardA);
  Mirror second(directory_, boardB);
  // Both use node 1 in one directory, so only the board id in the file name keeps the two paths
  // apart.
  first.console->SetStatus(Node(1));
  second.console->SetStatus(Node(1));
  EXPECT_TRUE(first.console->TakeReports().empty());
  EXPECT_TRUE(second.console->TakeReports().empty());
  EXPECT_EQ(first.console->SocketPath(), NodeSocketPath(directory_, 1, BoardId(boardA)));
  EXPECT_EQ(second.console->SocketPath(), NodeSocketPath(directory_, 1, BoardId(boardB)));
  EXPECT_NE(BoardId(boardA), BoardId(boardB));
  std::vector<NodeSocket> sockets = NodeSockets(directory_);
  ASSERT_EQ(sockets.size(), 2u);
  EXPECT_EQ(sockets[0].node, 1);
  EXPECT_EQ(sockets[1].node, 1);

  for (Mirror* mirror : {&first, &second}) {
    std::unique_ptr<FakeMonitor> monitor = mirror->Attach();
    monitor->Drain();
    ASSERT_TRUE(monitor->status);
    // The test's status leaves the directory empty; SetStatus fills in the console's own, and
    // AddMonitor sends it without a Refresh.
    EXPECT_EQ(monitor->status->hostDirectory, mirror == &first ? boardA : boardB);
  }
}

// Two spellings of one host directory (through a link, with "." and "..")
// are one board: the second visit on its node is the one that collides.
TEST_F(MonitorDirectoryTest, TwoSpellingsOfOneHostDirectoryAreOneBoard) {
  std::string board = parent_ + "/board";
  ASSERT_EQ(mkdir(board.c_str(), 0700), 0);
  ASSERT_EQ(symlink(board.c_str(), (parent_ + "/link").c_str()), 0);
  EXPECT_EQ(CanonicalDirectory(parent_ + "/link"), CanonicalDirectory(board));
  EXPECT_EQ(CanonicalDirectory(parent_ + "/./board/../board/"), CanonicalDirectory(board));
  // An empty result is how an unresolvable directory is told; the console's constructor then falls
  // back on the spelling it was given.
  EXPECT_EQ(CanonicalDirectory(parent_ + "/missing"), "");
  Mirror first(directory_, board);
  // Resolves through the link to the first board's directory, so both consoles work out the same
  // board id and socket path.
  Mirror second(directory_, parent_ + "/link/.");
  first.console->SetStatus(Node(2));
  second.console->SetStatus(Node(2));
  EXPECT_NE(first.console->SocketPath(), "");
  EXPECT_EQ(second.console->SocketPath(), "");
  std::vector<std::string> reports = second.console->TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("a running visit already offers"), std::string::npos) << reports[0];
}

// The name of a board's socket is short and fixed, whatever the length of
// the host directory, so that it fits a socket address.
TEST(BoardId, IsTwelveHexDigitsTheSameForTheSameDirectory) {
  // 3005 characters, far more than a socket address can hold, yet the id must still have twelve
  // digits.
  std::string longDirectory = "/srv/" + std::string(3000, 'b');
  for (const std::string& directory : {std::string("/srv/bbs"), longDirectory}) {
    std::string id = BoardId(directory);
    EXPECT_EQ(id.size(), 12u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(BoardId(directory), id);
  }
  // One name is the start of the other, and the next pair differs only in its last letter; neither
  // may share an id.
  EXPECT_NE(BoardId("/srv/bbs"), BoardId("/srv/bbs2"));
  EXPECT_NE(BoardId("/srv/bbs"), BoardId("/srv/bbt"));
}

struct DirectoryCase {
  std::string name;
  mode_t mode;
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

class UnsafeDirectory : public MonitorDirectoryTest,
                        public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(UnsafeDirectory, IsRefusedWithAReportForTheSysop) {
  ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
  // Set by chmod because mkdir's mode is cut by the umask: under 022, a requested 0770 would come
  // out as 0750.
  ASSERT_EQ(chmod(directory_.c_str(), GetParam().mode), 0);
  Mirror mirror(directory_);
  mirror.console->SetStatus(Node(2));
  EXPECT_EQ(mirror.console->SocketPath(), "");
  EXPECT_TRUE(NodeSockets(directory_).empty());
  std::vector<std::string> reports = mirror.console->TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("chmod 700"), std::string::npos) << reports[0];
  // The visit goes on with its keys as before.
  mirror.inner->keys.push_back("x");
  EXPECT_EQ(mirror.console->ReadKey(), "x");
}

// Each mode adds one kind of access to 0700: everything for the group, entry for others, or
// reading for the group. The names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Modes, UnsafeDirectory,
                         ::testing::Values(DirectoryCase{"GroupWritable", 0770},
                                           DirectoryCase{"OthersMayEnter", 0701},
                                           DirectoryCase{"GroupMayRead", 0740}),
                         [](const ::testing::TestParamInfo<DirectoryCase>& one) {
                           return one.param.name;
                         });

TEST_F(MonitorDirectoryTest, APathInTheWayIsNotTakenForADirectory) {
  // The link leads to a directory that exists, yet the check must return a problem and not the
  // empty text that means usable.
  ASSERT_EQ(symlink("/tmp", directory_.c_str()), 0);
  EXPECT_NE(CheckMonitorDirectory(directory_, true), "");
}

}  // namespace
}  // namespace wmbls
