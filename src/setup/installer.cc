/*
 * Runs the installer's menu loop and turns a failure into an error screen. Each round draws the
 * menu, waits for a choice and hands the screen to the list dialogue, which either comes back to
 * the menu or ends the program. Exceptions from a dialogue leave the loop altogether and are
 * caught in one place.
 */
#include "setup/installer.h"

#include <exception>

#include "setup/list_dialogue.h"
#include "setup/local_screen.h"
#include "setup/menu.h"

namespace wmbls {
namespace {

enum MenuChoice { kEscaped = 0, kInstallChoice = 1, kUninstallChoice = 2, kExitChoice = 3 };

// The row above the first menu entry.
constexpr int kMenuTopRow = 9;

const std::string kRule = std::string(16, ' ') + std::string(49, '-');

// The lines printed here must agree with kMenuTopRow: the title block fills rows 2 to 7, two blank
// rows follow, and the first entry lands on row 10, one below 9.
void ShowTitleAndMenu(LocalScreen& screen, const std::string& menuMargin) {
  screen.Clear();
  screen.NewLine();
  screen.PrintLine(kRule, kLightBlue);
  screen.PrintLine("                           The Wimblestall of Glimmerfold!", kLightCyan);
  screen.PrintLine("                                 A Quorvex IGM", kBlue);
  screen.NewLine();
  screen.NewLine();
  screen.PrintLine(kRule, kLightBlue);
  screen.NewLine();
  screen.NewLine();
  struct Entry {
    const char* number;
    const char* text;
  };
  for (const Entry& entry :
       {Entry{"1)", " Install Wimblestall IGM"}, Entry{"2)", " Un-Install Wimblestall IGM"},
        Entry{"3)", " Exit from Setup"}}) {
    screen.Print(menuMargin + entry.number, kWhite);
    screen.PrintLine(entry.text, kLightCyan);
  }
}

void RunMenu(LocalScreen& screen) {
  const std::string menuMargin(24, ' ');
  // Kept across rounds, but each dialogue asks for the host directory again before using it.
  SetupPaths paths;
  for (;;) {
    ShowTitleAndMenu(screen, menuMargin);
    int menuChoice = MenuSelect(screen, 3, kMenuTopRow);
    if (menuChoice == kExitChoice || menuChoice == kEscaped) {
      screen.Clear();
      return;
    }
    if (RunListDialogue(screen, paths, menuChoice == kInstallChoice) == DialogueEnd::kEndProgram)
      return;
  }
}

}  // namespace

std::string RunSetup(Platform& platform) {
  LocalScreen screen(platform);
  std::string errorLine;
  try {
    RunMenu(screen);
  } catch (const std::exception& error) {
    // The usual cause first, then what actually failed; what was done
    // before the failure stays done.
    errorLine = "Sysop: An error was encountered, most likely due to a mis-type path name.";
    screen.Clear();
    screen.PrintLine(errorLine, kLightRed);
    screen.PrintLine(error.what(), kLightGrey);
    screen.NewLine();
    errorLine += "\n" + std::string(error.what());
  }
  // Reached after a normal end and after an error alike, so the last state of the screen is shown
  // either way.
  screen.Refresh();
  return errorLine;
}

}  // namespace wmbls
