// What a placed append leaves in its lock file while under way, and how the
// next holder of the lock finishes it: the dead holder's data goes in at
// its place exactly when the file still ends there and the note still says
// so, and the pointer is cleared in every case.
#include "platform/placed_append.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/disk.h"
#include "testing/platform/case_names.h"
#include "testing/platform/memory_disk.h"
#include "testing/platform/recording_disk.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "earlier\r\n";
const std::string kHint = "hint\r\n";

// A state a dead holder may have left: the mail box, the note, and the
// lock file's bytes; and what the mail box holds once it is finished.
struct Left {
  std::string label;
  std::string mail;  // "-": missing
  std::string note;  // "-": missing
  std::function<std::string(const std::string& notePath)> pointer;
  std::string finished;
};
std::string Label(const Left& left) { return NamePart(left.label); }
void PrintTo(const Left& left, std::ostream* os) { *os << left.label; }

std::string Pointer(int64_t at, const std::string& notePath) {
  return PlacedAppendText({at, kHint, notePath, "place " + std::to_string(at)});
}

const Left kLeft[] = {
    {"the note written, the file at the place", kEarlier, "place 9",
     [](const std::string& note) { return Pointer(9, note); }, kEarlier + kHint},
    {"the note written, the file missing at place 0", "-", "place 0",
     [](const std::string& note) { return Pointer(0, note); }, kHint},
    {"the note not written", kEarlier, "place -1",
     [](const std::string& note) { return Pointer(9, note); }, kEarlier},
    {"the note settled and removed", kEarlier, "-",
     [](const std::string& note) { return Pointer(9, note); }, kEarlier},
    {"the data there already", kEarlier + kHint, "place 9",
     [](const std::string& note) { return Pointer(9, note); }, kEarlier + kHint},
    {"the file moved on by a writer without the lock", kEarlier + "host\r\n", "place 9",
     [](const std::string& note) { return Pointer(9, note); }, kEarlier + "host\r\n"},
    {"a pointer cut short", kEarlier, "place 9",
     [](const std::string& note) {
       std::string whole = Pointer(9, note);
       return whole.substr(0, whole.size() - 3);
     },
     kEarlier},
    {"a pointer with bytes after it", kEarlier, "place 9",
     [](const std::string& note) { return Pointer(9, note) + "x"; }, kEarlier},
    {"no pointer", kEarlier, "place 9", [](const std::string&) { return std::string(); }, kEarlier},
};

// An operation under the mail box's lock, and what it adds of its own.
struct Step {
  std::string label;
  std::function<void(Disk&, const std::string& mail, const std::string& note)> run;
  std::string adds;
};
std::string Label(const Step& step) { return NamePart(step.label); }
void PrintTo(const Step& step, std::ostream* os) { *os << step.label; }

const Step kSteps[] = {
    {"append",
     [](Disk& disk, const std::string& mail, const std::string&) { disk.Append(mail, "mine\r\n"); },
     "mine\r\n"},
    {"placed append",
     [](Disk& disk, const std::string& mail, const std::string& note) {
       disk.AppendPlaced(
           mail, "mine\r\n",
           PlaceNote{
               note + "-mine", [](int64_t at) { return "mine at " + std::to_string(at); }, {}});
     },
     "mine\r\n"},
    {"locked read",
     [](Disk& disk, const std::string& mail, const std::string&) { disk.ReadLocked(mail); }, ""},
    {"locked rewrite",
     [](Disk& disk, const std::string& mail, const std::string&) {
       disk.RewriteLocked(mail, [](const std::string& now) { return now; });
     },
     ""},
    {"held lock",
     [](Disk& disk, const std::string& mail, const std::string&) { disk.HoldLock(mail); }, ""},
};

class FinishingTest : public ::testing::TestWithParam<std::tuple<Left, Step>> {
 protected:
  TempDir dir;
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  std::string mail = dir.path() + "MAIL.2";
  std::string note = dir.path() + "SALE.1";

  void Lay(const Left& left) {
    if (left.mail != "-") disk->Replace(mail, left.mail);
    if (left.note != "-") disk->Replace(note, left.note);
    disk->Replace(mail + ".LCK", left.pointer(note));
  }
};

TEST_P(FinishingTest, TheNextHolderAppendsTheDeadHoldersDataOnlyWhereItIsDue) {
  const auto& [left, step] = GetParam();
  Lay(left);
  step.run(*disk, mail, note);
  EXPECT_EQ(disk->ReadFile(mail), left.finished + step.adds);
  EXPECT_EQ(fs::file_size(mail + ".LCK"), 0u) << "the pointer is cleared";
  if (step.label == "placed append") {
    EXPECT_EQ(disk->ReadFile(note + "-mine"), "mine at " + std::to_string(left.finished.size()));
  }
  // A second finisher finds nothing to do.
  disk->ReadLocked(mail);
  disk->Append(mail, "again\r\n");
  EXPECT_EQ(disk->ReadFile(mail), left.finished + step.adds + "again\r\n");
}

std::string LeftAndStep(const ::testing::TestParamInfo<std::tuple<Left, Step>>& c) {
  return std::to_string(c.index) + "_" + Label(std::get<0>(c.param)) + "_" +
         Label(std::get<1>(c.param));
}

INSTANTIATE_TEST_SUITE_P(, FinishingTest,
                         ::testing::Combine(::testing::ValuesIn(kLeft),
                                            ::testing::ValuesIn(kSteps)),
                         LeftAndStep);

TEST(PlacedAppend, ThePointerReadsBackAsWrittenAndNothingElseDoes) {
  PlacedAppend placed{1234, std::string("a\0b\r\n", 5), "/srv/bbs/module/SALE.1",
                      "WMBLS SALE\r\nmail 2 1234 00ff\r\n"};
  std::optional<PlacedAppend> back = ParsePlacedAppend(PlacedAppendText(placed));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->at, placed.at);
  EXPECT_EQ(back->data, placed.data);
  EXPECT_EQ(back->notePath, placed.notePath);
  EXPECT_EQ(back->noteText, placed.noteText);
  std::string text = PlacedAppendText(placed);
  for (size_t cut = 0; cut < text.size(); ++cut)
    EXPECT_FALSE(ParsePlacedAppend(text.substr(0, cut)).has_value()) << "cut at " << cut;
  EXPECT_FALSE(ParsePlacedAppend(text + "\r\n").has_value());
  EXPECT_FALSE(ParsePlacedAppend("").has_value());
}

// The placed append's own order on the real disk: when the process dies
// between the note and the data, its lock goes with it and its pointer
// stays; the next process to append puts the dead one's data at the noted
// place before its own.
TEST(PlacedAppend, AProcessKilledBetweenTheNoteAndTheDataHasItsDataWrittenByTheNextHolder) {
  TempDir dir;
  const std::string mail = dir.path() + "MAIL.2", note = dir.path() + "SALE.1";
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  disk->Append(mail, kEarlier);
  pid_t child = fork();
  if (child == 0) {
    std::unique_ptr<Disk> own = MakeSystemDisk(dir.path());
    own->AppendPlaced(mail, kHint,
                      PlaceNote{note, [](int64_t at) { return "place " + std::to_string(at); },
                                [] { raise(SIGKILL); }});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(disk->ReadFile(note), "place 9");
  EXPECT_EQ(disk->ReadFile(mail), kEarlier) << "the data was not written";
  EXPECT_GT(fs::file_size(mail + ".LCK"), 0u) << "the pointer stayed";

  disk->Append(mail, "another node's hint\r\n");
  EXPECT_EQ(disk->ReadFile(mail), kEarlier + kHint + "another node's hint\r\n");
  EXPECT_EQ(fs::file_size(mail + ".LCK"), 0u);
}

// A placed append that ends as it should leaves its lock file empty; one
// whose note cannot be written appends nothing, and its pointer is only
// cleared by the next holder.
TEST(PlacedAppend, AWholePlacedAppendLeavesTheLockFileEmptyAndAFailedNoteAppendsNothing) {
  TempDir dir;
  const std::string mail = dir.path() + "MAIL.2";
  std::unique_ptr<Disk> disk = MakeSystemDisk(dir.path());
  disk->AppendPlaced(mail, kHint,
                     PlaceNote{dir.path() + "SALE.1", [](int64_t) { return "noted"; }, {}});
  EXPECT_EQ(disk->ReadFile(mail), kHint);
  EXPECT_EQ(disk->ReadFile(dir.path() + "SALE.1"), "noted");
  EXPECT_EQ(fs::file_size(mail + ".LCK"), 0u);

  EXPECT_THROW(
      disk->AppendPlaced(
          mail, kHint,
          PlaceNote{dir.path() + "no/such/dir/SALE.1", [](int64_t) { return "noted"; }, {}}),
      FileError);
  EXPECT_EQ(disk->ReadFile(mail), kHint);
  disk->Append(mail, "next\r\n");
  EXPECT_EQ(disk->ReadFile(mail), kHint + "next\r\n");
  EXPECT_EQ(fs::file_size(mail + ".LCK"), 0u);
}

// The memory disk of the fuzz targets keeps the same rule: a machine that
// dies between the note and the data leaves the data to the next append.
TEST(PlacedAppend, TheMemoryDiskFinishesWhatADeadHolderLeftAsTheRealDiskDoes) {
  MemoryDisk memory("/HOST/");
  RecordingDisk recorder(memory);
  recorder.dieAtWrite = 2;  // the Replace of the note is the first, the data the second
  memory.Append("MAIL.2", kEarlier);
  EXPECT_THROW(
      recorder.AppendPlaced(
          "MAIL.2", kHint,
          PlaceNote{"SALE.1", [](int64_t at) { return "place " + std::to_string(at); }, {}}),
      MachineDied);
  EXPECT_EQ(memory.ReadFile("SALE.1"), "place 9");
  EXPECT_EQ(memory.ReadFile("MAIL.2"), kEarlier);
  memory.Append("MAIL.2", "next\r\n");
  EXPECT_EQ(memory.ReadFile("MAIL.2"), kEarlier + kHint + "next\r\n");
  EXPECT_FALSE(memory.Exists("MAIL.2.LCK"));
}

}  // namespace
}  // namespace wmbls
