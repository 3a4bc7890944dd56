// The lock-file protocol on a seam that tells each of its calls: what runs
// under the file's lock and in which order, whatever keeps the files.
#include "platform/locked_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/placed_append.h"
#include "testing/platform/memory_disk.h"

namespace wmbls {
namespace {

// Files in memory whose seam calls are told in `calls`, by name and file.
class ToldFiles : public MemoryFiles {
 public:
  explicit ToldFiles(std::vector<std::string>& calls) : MemoryFiles("/HOST/"), calls_(calls) {}
  void AppendWhole(const std::string& path, const std::string& data) override {
    calls_.push_back("append " + path);
    MemoryFiles::AppendWhole(path, data);
  }
  void Replace(const std::string& path, const std::string& data) override {
    calls_.push_back("replace " + path);
    MemoryFiles::Replace(path, data);
  }
  void Remove(const std::string& path) override {
    calls_.push_back("remove " + path);
    MemoryFiles::Remove(path);
  }
  std::unique_ptr<GuardLock> LockGuard(const std::string& path) override {
    calls_.push_back("lock " + path);
    return std::make_unique<ToldGuard>(MemoryFiles::LockGuard(path), calls_);
  }

 private:
  class ToldGuard : public GuardLock {
   public:
    ToldGuard(std::unique_ptr<GuardLock> inner, std::vector<std::string>& calls)
        : inner_(std::move(inner)), calls_(calls) {}
    ~ToldGuard() override { calls_.push_back("unlock"); }
    std::string Left() const override { return inner_->Left(); }
    void Leave(const std::string& text) override {
      calls_.push_back("leave");
      inner_->Leave(text);
    }
    void Clear() override {
      calls_.push_back("clear");
      inner_->Clear();
    }

   private:
    std::unique_ptr<GuardLock> inner_;
    std::vector<std::string>& calls_;
  };
  std::vector<std::string>& calls_;
};

class LockedFilesTest : public ::testing::Test {
 protected:
  LockedFilesTest() : told(new ToldFiles(calls)), disk(std::unique_ptr<FileSystem>(told)) {}
  std::vector<std::string> calls;
  ToldFiles* told;  // owned by `disk`
  LockedFiles disk;
};

// Pointer, note, data, and the pointer cleared, all under the lock.
TEST_F(LockedFilesTest, APlacedAppendLeavesItsPointerFirstAndClearsItLast) {
  disk.AppendPlaced("MAIL.2", "hint\r\n",
                    PlaceNote{"SALE.1", [](int64_t at) { return std::to_string(at); }, {}});
  EXPECT_EQ(calls, (std::vector<std::string>{"lock MAIL.2", "leave", "replace /HOST/SALE.1",
                                             "append MAIL.2", "clear", "unlock"}));
  EXPECT_EQ(disk.ReadFile("SALE.1"), "0");
  EXPECT_EQ(disk.ReadFile("MAIL.2"), "hint\r\n");
  EXPECT_FALSE(told->Exists("MAIL.2.LCK"));
}

// What a dead holder left is finished by the next one to take the lock,
// before its own step: a read, a drop, an append alike.
TEST_F(LockedFilesTest, TheNextHolderFinishesADeadHoldersAppendFirst) {
  struct Step {
    const char* name;
    void (*run)(LockedFiles&);
    std::string after;  // MAIL.2 afterwards
  } steps[] = {
      {"read", [](LockedFiles& d) { d.ReadLocked("MAIL.2"); }, "old\r\nhint\r\n"},
      {"drop", [](LockedFiles& d) { d.DropPrefixLocked("MAIL.2", 5); }, "hint\r\n"},
      {"append", [](LockedFiles& d) { d.Append("MAIL.2", "next\r\n"); }, "old\r\nhint\r\nnext\r\n"},
  };
  for (const Step& step : steps) {
    told->files.clear();
    told->Replace("MAIL.2", "old\r\n");
    told->Replace("SALE.1", "noted");
    told->Replace("MAIL.2.LCK", PlacedAppendText({5, "hint\r\n", "/HOST/SALE.1", "noted"}));
    calls.clear();
    step.run(disk);
    ASSERT_GE(calls.size(), 4u) << step.name;
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"lock MAIL.2", "append MAIL.2", "clear"}))
        << step.name;
    EXPECT_EQ(told->ReadFile("MAIL.2"), step.after) << step.name;
    EXPECT_FALSE(told->Exists("MAIL.2.LCK")) << step.name;
  }
}

// A pointer whose note no longer says so (settled since) is only cleared.
TEST_F(LockedFilesTest, APointerWhoseNoteWasSettledIsOnlyCleared) {
  told->Replace("MAIL.2", "old\r\n");
  told->Replace("MAIL.2.LCK", PlacedAppendText({5, "hint\r\n", "/HOST/SALE.1", "noted"}));
  calls.clear();
  EXPECT_EQ(disk.ReadLocked("MAIL.2"), "old\r\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"lock MAIL.2", "clear", "unlock"}));
}

// A rewrite that leaves nothing removes the file; one that changes nothing
// writes nothing.
TEST_F(LockedFilesTest, ARewriteRemovesAnEmptiedFileAndLeavesAnUnchangedOne) {
  told->Replace("FLIRT.1", "abc");
  calls.clear();
  disk.RewriteLocked("FLIRT.1", [](const std::string& data) { return data; });
  EXPECT_EQ(calls, (std::vector<std::string>{"lock FLIRT.1", "unlock"}));
  calls.clear();
  disk.DropPrefixLocked("FLIRT.1", 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"lock FLIRT.1", "remove FLIRT.1", "unlock"}));
  EXPECT_FALSE(disk.Exists("FLIRT.1"));
}

}  // namespace
}  // namespace wmbls
