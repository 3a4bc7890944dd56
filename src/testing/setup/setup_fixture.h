// What the installer's tests share: a fake console whose keys come from a
// script, a real disk on a fresh temporary directory (nothing is written
// outside it), and screen readers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "setup/local_screen.h"
#include "testing/platform/confined_disk.h"
#include "testing/platform/fake_platform.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {

// Raised by the waiter when the script has no keys left, so that a test can
// look at the screen where the program stopped for input.
struct OutOfKeys {};

class SetupWorld : public FakeWorld {
 public:
  void WaitUntil(double deadline, bool wakeOnInput = true) override {
    if (onWait) onWait(deadline);
    if (ScriptDone() && console.keys.empty()) throw OutOfKeys{};
    if (--waitBudget_ < 0) throw OutOfKeys{};  // a loop that never ends
    FakeWorld::WaitUntil(deadline, wakeOnInput);
  }
  std::function<void(double deadline)> onWait;

 private:
  int waitBudget_ = 100000;
};

// An extended key: character 0 and the scan code.
inline std::string Extended(char scanCode) { return std::string(1, '\0') + scanCode; }

class SetupTest : public ::testing::Test {
 protected:
  // The module directories the tests install from, each with the module's
  // files, so that the installer finds them there.
  SetupTest()
      : disk_(std::make_unique<ConfinedDisk>(MakeSystemDisk(root_.path()), root_.path(),
                                             root_.path())) {
    for (const char* module :
         {"C:/WMBLS/", "D:/OLD/", "opt/wmbls/", "srv/bbs/wmbls/", "srv/wmbls/", "relative/dir/"}) {
      MakeDirectory(module);
      for (const char* file : {"WMBLS.EXE", "WIMBLEST.ANS", "INVENTS.DAT", "GLITCH.DAT"})
        Write(std::string(module) + file, "");
    }
  }

  void MakeDirectory(const std::string& name) {
    std::filesystem::create_directories(root_.path() + name);
  }
  void Write(const std::string& path, const std::string& data) { disk_->Replace(path, data); }
  std::string Read(const std::string& path) { return disk_->ReadFile(path); }
  bool Exists(const std::string& path) { return disk_->Exists(path); }

  // Each character is a key of its own, read as the sysop types it.
  void Type(const std::string& text) {
    for (char c : text) world_.Key(std::string(1, c));
  }
  void TypeLine(const std::string& text) { Type(text + "\r"); }

  // Row text without its trailing blanks.
  std::string Row(int row) {
    std::string text = Cells().RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The colour of the characters from `column` on, when they all share one.
  int ColourOf(int row, int column, size_t length) {
    int colour = Cells().At(row, column).fg;
    for (int c = column; c < column + static_cast<int>(length); ++c)
      if (Cells().At(row, c).fg != colour) return -1;
    return colour;
  }
  // The first row that holds `text`, or 0.
  int RowHolding(const std::string& text) {
    for (int row = 1; row <= ScreenBuffer::kRows; ++row)
      if (Row(row).find(text) != std::string::npos) return row;
    return 0;
  }
  int RowsHolding(const std::string& text) {
    int count = 0;
    for (int row = 1; row <= ScreenBuffer::kRows; ++row)
      if (Row(row).find(text) != std::string::npos) ++count;
    return count;
  }

  ScreenBuffer& Cells() { return world_.console.Screen(); }
  Platform MakePlatform() { return world_.Make(*disk_); }

  TempDir root_;
  std::unique_ptr<Disk> disk_;
  SetupWorld world_;
};

}  // namespace wmbls
