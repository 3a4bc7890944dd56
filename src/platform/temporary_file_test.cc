// The temporaries of replacements: their names, their creation, and which
// of them a sweep removes, on a directory that other machines may share.
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "testing/platform/dead_process.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

// The host holds a dash, which also separates the fields of the name, so reading the owner back
// cannot simply cut at the first dash.
const TemporaryOwner kElsewhere{"bbs-2.example.org", "00112233445566ff", 4242};

TEST(TemporaryNames, NameTheHostItsBootAndPidSpaceTheProcessAndARandomPart) {
  EXPECT_EQ(TemporaryName("TimeLeft.1", kElsewhere, 0xdeadbeefu),
            "TimeLeft.1.tmp-bbs-2.example.org-00112233445566ff-4242-deadbeef");
  // Small numbers need their leading zeros: 1 has to be written as 00000001, because a random part
  // of seven digits names no owner in the table of other forms below.
  for (uint32_t random : {0u, 1u, 0xffffffffu}) {
    std::string name = TemporaryName("FLIRT.12", kElsewhere, random);
    EXPECT_TRUE(IsTemporaryOf("FLIRT.12", name)) << name;
    EXPECT_EQ(OwnerOfTemporary("FLIRT.12", name), kElsewhere) << name;
  }
}

TEST(TemporaryNames, ThisProcessIsNamedByItsHostNameTagAndPid) {
  TemporaryOwner self = ThisTemporaryOwner();
  // One byte more than gethostname may fill, and zeroed, so the name ends in a null even if it is
  // cut short.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string expected = host;
  // A host called "my+bbs" is expected as "my_bbs". The cast matters because isalnum is undefined
  // for a negative char.
  for (char& c : expected)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  EXPECT_EQ(self.host, expected.substr(0, 64));
  EXPECT_EQ(self.tag.size(), 16u);
  EXPECT_EQ(self.pid, getpid());
  EXPECT_EQ(OwnerOfTemporary("SALE.3", TemporaryName("SALE.3", self, 7)), self);
}

// Only the names this version writes name an owner; the rest of the form
// "<file>.tmp-..." are temporaries of no known owner.
TEST(TemporaryNames, NamesOfOtherFormsNameNoOwner) {
  // Most rows break a single field: the random part missing or a digit short, the pid 0 or not a
  // number, the tag of 15 digits or not hexadecimal, the host empty. These still count as
  // temporaries, but with nothing after "tmp-" the name does not. TimeLeft.12 guards against
  // matching by a bare prefix, since it begins with TimeLeft.1.
  const struct {
    const char* entry;
    bool temporary;  // of TimeLeft.1
  } cases[] = {
      {"TimeLeft.1.tmp-4242", true},  // an older version's
      {"TimeLeft.1.tmp-bbs-00112233445566ff-4242", true},
      {"TimeLeft.1.tmp-bbs-0011223344556677-4242-deadbee", true},
      {"TimeLeft.1.tmp-bbs-0011223344556677-0-deadbeef", true},
      {"TimeLeft.1.tmp-bbs-0011223344556677-42x-deadbeef", true},
      {"TimeLeft.1.tmp-bbs-001122334455667-4242-deadbeef", true},
      {"TimeLeft.1.tmp-bbs-00112233445566GG-4242-deadbeef", true},
      {"TimeLeft.1.tmp--0011223344556677-4242-deadbeef", true},
      {"TimeLeft.1.tmp-", false},
      {"TimeLeft.12.tmp-bbs-0011223344556677-4242-deadbeef", false},
      {"TimeLeft.1", false},
      {"TimeLeft.1.LCK", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryOf("TimeLeft.1", c.entry), c.temporary) << c.entry;
    EXPECT_EQ(OwnerOfTemporary("TimeLeft.1", c.entry), std::nullopt) << c.entry;
  }
}

// Whether a lock of another process stands on the file.
bool Held(const std::string& path) {
  // The probe needs a descriptor of its own. Open file description locks conflict between separate
  // opens even within one process, so this also sees a lock that the test itself holds.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock whole {};
  // Asking for a write lock meets read and write locks alike; the zero start and length cover the
  // whole file.
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // F_OFD_GETLK takes no lock. It sets l_type to F_UNLCK when the lock could be had, and otherwise
  // describes the one in the way. A file that cannot be opened counts as not held.
  bool held = fd >= 0 && fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
  if (fd >= 0) close(fd);
  return held;
}

TEST(CreateTemporary, MakesANewFileOfItsOwnBesideTheFileLockedWhileOpen) {
  TempDir dir;
  std::set<std::string> names;
  // The descriptors stay open through the loop, since closing one would drop its lock.
  std::vector<std::pair<int, std::string>> made;
  for (int i = 0; i < 20; ++i) {
    std::string temporary;
    int fd = CreateTemporary(dir.path() + "TimeLeft.1", 0600, temporary);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    made.emplace_back(fd, temporary);
    EXPECT_EQ(temporary.rfind(dir.path(), 0), 0u) << temporary;
    std::string name = temporary.substr(dir.path().size());
    EXPECT_EQ(OwnerOfTemporary("TimeLeft.1", name), ThisTemporaryOwner()) << name;
    EXPECT_TRUE(names.insert(name).second) << name << " made twice";
    struct stat info {};
    ASSERT_EQ(stat(temporary.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    EXPECT_TRUE(Held(temporary)) << name;
  }
  close(made.front().first);
  EXPECT_FALSE(Held(made.front().second)) << "the lock goes with the descriptor";
  for (size_t i = 1; i < made.size(); ++i) close(made[i].first);
}

// Which temporaries a sweep of TimeLeft.1 removes.
struct SweepCase {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* label;
  std::string name;
  bool old = false;   // unchanged for longer than kForeignTemporaryAge
  bool held = false;  // locked by a writer
  bool removed = false;
};
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.label; }

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, RemovesThisHostsDeadOnesAndOtherHostsOnlyWhenOldAndFree) {
  const SweepCase& c = GetParam();
  TempDir dir;
  std::string path = dir.path() + c.name;
  // The unnamed stream closes at the end of this statement, so no later flush can renew the time
  // set below.
  std::ofstream(path) << "half written";
  if (c.old) {
    timespec times[2] = {{std::time(nullptr) - kForeignTemporaryAge - 60, 0},
                         {std::time(nullptr) - kForeignTemporaryAge - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  int writer = -1;
  if (c.held) {
    // A write lock needs a descriptor open for writing. The sweep runs in this same process, but
    // opens of its own still conflict with this lock.
    writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(writer, F_OFD_SETLK, &whole), 0);
  }
  std::ofstream(dir.path() + "TimeLeft.1") << " 5 \r\n 0 \r\n";

  SweepTemporariesOf(dir.path() + "TimeLeft.1");

  EXPECT_EQ(fs::exists(path), !c.removed);
  EXPECT_TRUE(fs::exists(dir.path() + "TimeLeft.1"));
  if (writer >= 0) close(writer);
}

TemporaryOwner Here(pid_t pid) {
  TemporaryOwner owner = ThisTemporaryOwner();
  owner.pid = pid;
  return owner;
}

TemporaryOwner SameNameOtherBoot() {
  TemporaryOwner owner = ThisTemporaryOwner();
  // Picks whichever constant differs from the real tag. With the dead pid, a sweep that compared
  // host names alone would wrongly remove the fresh file.
  owner.tag = owner.tag == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
  owner.pid = DeadProcess();
  return owner;
}

TemporaryOwner OtherHost(pid_t pid) {
  TemporaryOwner owner = kElsewhere;
  owner.pid = pid;
  return owner;
}

// The random part is fixed, so the name depends on the owner alone.
std::string Of(const TemporaryOwner& owner) { return TemporaryName("TimeLeft.1", owner, 0x1234u); }

// The running processes' files are marked old to show that age does not count against a live owner
// on this host. For other hosts, other boots and the older form the pid is dead in both the fresh
// and the old rows, so only age and lock decide. The last row is dead and old, yet stays because
// it belongs to TimeLeft.12.
INSTANTIATE_TEST_SUITE_P(
    Temporaries, Sweep,
    ::testing::Values(
        SweepCase{"OursOfADeadProcess", Of(Here(DeadProcess())), false, false, true},
        SweepCase{"OursOfARunningProcess", Of(Here(getppid())), true, false, false},
        SweepCase{"OursOfThisProcess", Of(Here(getpid())), true, false, false},
        // No process of that number here says nothing of the other host.
        SweepCase{"AnotherHostsFresh", Of(OtherHost(DeadProcess())), false, false, false},
        SweepCase{"AnotherHostsOldAndFree", Of(OtherHost(DeadProcess())), true, false, true},
        SweepCase{"AnotherHostsOldAndHeld", Of(OtherHost(DeadProcess())), true, true, false},
        SweepCase{"SameHostNameOtherBootFresh", Of(SameNameOtherBoot()), false, false, false},
        SweepCase{"SameHostNameOtherBootOld", Of(SameNameOtherBoot()), true, false, true},
        SweepCase{"AnOlderVersionsFresh", "TimeLeft.1.tmp-" + std::to_string(DeadProcess()), false,
                  false, false},
        SweepCase{"AnOlderVersionsOld", "TimeLeft.1.tmp-" + std::to_string(DeadProcess()), true,
                  false, true},
        SweepCase{"AnotherFilesOfADeadProcess",
                  TemporaryName("TimeLeft.12", Here(DeadProcess()), 1), true, false, false}),
    [](const ::testing::TestParamInfo<SweepCase>& param) { return param.param.label; });

// A directory or a link named as a temporary is no temporary of ours.
TEST(SweepTemporaries, LeavesWhatIsNoFileAlone) {
  TempDir dir;
  // The pids 1 and 2 only serve to make two different names.
  std::string asDirectory = dir.path() + Of(OtherHost(1));
  std::string asLink = dir.path() + Of(OtherHost(2));
  fs::create_directory(asDirectory);
  std::ofstream(dir.path() + "victim") << "keep";
  fs::create_symlink(dir.path() + "victim", asLink);
  // One second after the epoch, so that age gives no reason to spare these entries.
  timespec old[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, asDirectory.c_str(), old, 0), 0);
  // Without AT_SYMLINK_NOFOLLOW this would date the victim and leave the link itself fresh.
  ASSERT_EQ(utimensat(AT_FDCWD, asLink.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  // The target is aged too, so a check that followed the link would also find it old.
  ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() + "victim").c_str(), old, 0), 0);

  SweepTemporariesOf(dir.path() + "TimeLeft.1");

  EXPECT_TRUE(fs::is_directory(asDirectory));
  EXPECT_TRUE(fs::is_symlink(asLink));
  EXPECT_TRUE(fs::exists(dir.path() + "victim"));
}

}  // namespace
}  // namespace wmbls
