/*
 * Leads the sysop through one install or un-install on the local screen. Each round redraws the
 * header, asks for the paths, shows them back and waits for an answer; the list is touched only
 * after a "Y". The answers are stored in the caller's SetupPaths, which the update step then
 * reads.
 */
#include "setup/list_dialogue.h"

#include <string>

#include "common/text.h"
#include "setup/installer.h"
#include "setup/list_update.h"
#include "setup/local_screen.h"

namespace wmbls {
namespace {

// The row of the first path question.
constexpr int kQuestionRow = 4;

// No line break follows the header, because AskPaths places the cursor itself.
void ShowHeader(LocalScreen& screen, bool install) {
  screen.Clear();
  screen.Print("  -----", kWhite);
  screen.Print("-----", kLightGrey);
  screen.Print("-----", kDarkGrey);
  if (install) {
    screen.Print("Installing The Wimblestall of Glimmerfold IGM ", kLightBlue);
  } else {
    screen.Print("Un-Installing The Wimblestall of Glimmerfold ", kLightGreen);
  }
  screen.Print("-----", kDarkGrey);
  screen.Print("-----", kLightGrey);
  screen.Print("-----", kWhite);
}

// Returns the path as typed. No separator is added, although the path later serves as a prefix:
// "host" would lead to "hostIGM.DAT".
std::string AskPath(LocalScreen& screen, const char* question, const char* example, int colour) {
  screen.PrintLine(question, colour);
  screen.PrintLine("        Use a trailing backslash on most systems.", colour);
  screen.PrintLine(example, colour);
  screen.Print("        ----> ", kWhite);
  std::string path = screen.ReadLine(kLightRed);
  screen.NewLine();
  return path;
}

void AskPaths(LocalScreen& screen, SetupPaths& paths, bool install) {
  screen.MoveTo(kQuestionRow, 1);
  paths.setupHostDirectory = AskPath(screen, "        Complete path to MASTER QUORVEX directory.",
                                     "        Example is C:\\QUORVEX\\", kYellow);
  // Removing goes by the text of the lines and needs no module directory, so an un-install leaves
  // that field as it was.
  if (install) {
    paths.setupModuleDirectory =
        AskPath(screen, "        Complete path to MASTER Wimblestall directory.",
                "        Example is C:\\WMBLS\\", kLightGreen);
  }
}

void ShowPaths(LocalScreen& screen, const SetupPaths& paths, bool install) {
  screen.NewLine();
  screen.Print("      Quorvex Directory: ", kLightRed);
  screen.PrintLine(paths.setupHostDirectory, kYellow);
  if (install) {
    screen.Print("              Wimblestall: ", kLightRed);
    screen.PrintLine(paths.setupModuleDirectory, kYellow);
  }
  screen.NewLine();
}

// "Y", "N" or Escape, whatever else is pressed meanwhile.
char AskConfirmation(LocalScreen& screen, bool install) {
  screen.Print(install ? "      Are these paths correct? " : "      Is this path correct? ", kCyan);
  screen.Print("(Y/N) ", kLightCyan);
  screen.Print("<ESC> to cancel: ", kCyan);
  for (;;) {
    std::string key = screen.WaitKey();
    // Special keys can arrive as more than one character and are passed over; the check also makes
    // key[0] valid below.
    if (key.size() != 1) continue;
    char answer = FoldUpper(key[0]);
    if (answer == 'Y' || answer == 'N' || answer == kEscape) return answer;
  }
}

}  // namespace

DialogueEnd RunListDialogue(LocalScreen& screen, SetupPaths& paths, bool install) {
  // "N" starts over from a cleared screen, and the new answers overwrite the old ones.
  for (;;) {
    ShowHeader(screen, install);
    AskPaths(screen, paths, install);
    ShowPaths(screen, paths, install);
    char answer = AskConfirmation(screen, install);
    // Leaves before UpdateList, so neither the list nor the news has been changed.
    if (answer == kEscape) {
      screen.Clear();
      return DialogueEnd::kEndProgram;
    }
    if (answer == 'Y') break;
  }
  screen.NewLine();
  // May raise, for instance on a bad configuration; nothing is caught here, so RunSetup shows the
  // error and the program ends.
  UpdateList(screen, paths, install);
  return DialogueEnd::kBackToMenu;
}

}  // namespace wmbls
