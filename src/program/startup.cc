#include "program/startup.h"

#include "common/error.h"
#include "common/text.h"
#include "gamedata/inside_lock.h"
#include "gamedata/name_list.h"
#include "gamedata/pending.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "program/call_lines.h"
#include "program/exits.h"
#include "program/host_files.h"
#include "program/serial_startup.h"
#include "program/visit.h"
#include "session/timer.h"
#include "shop/location_loop.h"
#include "shop/shop_prompts.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/monitor_status.h"
#include "terminal/prompts.h"
#include "terminal/screen_writer.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

const char* const kNodeMessage[] = {
    "Note: You must now pass a node number to Quorvex, in the",
    "      form Nx.  such as QUORVEX N0 (for a single-node bbs) or",
    "      QUORVEX N1, QUORVEX N2, QUORVEX N3, QUORVEX N18 and",
    "      so on.  Read the .docs for info on setting this up.",
};

// The caller's record is held by a visit on another node: the caller is
// told so, and this visit leaves without writing anything.
[[noreturn]] void TurnAwaySecondVisit(Visit& visit) {
  NoteCallEnding(visit, CallEnding::kAlreadyInside);
  ShowText(visit.line,
           kCrLf + "`9Glitch squints at you, then at the door. `6'Funny... you're already" + kCrLf +
               "`6 in here, on another node. One of you at a time, please.'" + kCrLf + kCrLf);
  WriteLocalLine(visit.line,
                 "Sysop: " + visit.label.callerName + " is already inside on another node.");
  PressAnyKey(visit.line);
  ExitVisit(visit);
}

// What a dead visit of the player left cannot be finished yet (a lock
// another process held all through the wait, `why` naming it): the record
// is not used until it can be, so the caller is told to come back, and
// this visit leaves without writing it.
[[noreturn]] void TurnAwayWhileJammed(Visit& visit, const FoundPlayer& caller,
                                      const std::string& why) {
  CallerRecord probe;
  TakeCallerCopy(probe, caller);
  ShowText(visit.line, kCrLf);
  SayStockRoomJammed(visit.line, probe.address, kTryAgainLater);
  ShowText(visit.line, kCrLf);
  WriteLocalLine(visit.line, "Sysop: what " + visit.label.callerName +
                                 "'s last visit left could not be finished yet.");
  WriteLocalLine(visit.line, why);
  PressAnyKey(visit.line);
  ExitVisit(visit);
}

[[noreturn]] void ShowNodeMessage(Visit& visit) {
  NoteCallEnding(visit, CallEnding::kError, "no node number (N<node>) in the command line");
  ScreenBuffer& screen = visit.io.console.Screen();
  screen.ClearWindow();
  screen.SetColour(15, 0);
  for (const char* line : kNodeMessage) WriteLocalLine(visit.line, line);
  screen.NewLine();
  screen.NewLine();
  EndProgram(visit.timer);
}

}  // namespace

std::string NormaliseCommandTail(const std::string& tail) {
  return FoldUpper(TrimLeadingBlanks(tail)) + "  ";
}

std::optional<int16_t> NodeFromTail(const std::string& tail) {
  size_t n = tail.find('N');
  if (n == std::string::npos) return std::nullopt;
  return ToInt16(ValueOf(tail.substr(n + 1, kNodeDigits)));
}

std::optional<std::string> ModuleDirectoryFromTail(const std::string& tail) {
  size_t hash = tail.find('#');
  if (hash == std::string::npos) return std::nullopt;
  std::string directory = TrimTrailingBlanks(tail.substr(hash + 1));
  // Ended by a separator, so that it is a prefix of file names: "/" when
  // it already ends in one, or is written with "/" alone, else "\\". The
  // reports then name each file with one kind of separator.
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) return directory;
  bool linuxStyle =
      directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
  return directory + (linuxStyle ? '/' : '\\');
}

void StartVisit(Visit& visit) {
  // The visit state starts as the Visit object's initial values.
  visit.paths.moduleDirectory.clear();
  visit.paths.moduleDirectoryAsGiven.clear();

  // The command line names no cause for what fails in reading it.
  InStep("", ErrorReport::kMain, [&visit] {
    std::string tail = NormaliseCommandTail(visit.commandTail);

    // The node.
    std::optional<int16_t> node = NodeFromTail(tail);
    if (!node) ShowNodeMessage(visit);
    visit.label.node = *node;
    PublishStatus(visit.line);
    visit.label.callerName = "IGM";
    visit.caller.loaded = false;

    // The module directory.
    std::optional<std::string> directory = ModuleDirectoryFromTail(tail);
    if (!directory) {
      NoteCallEnding(visit, CallEnding::kError,
                     "no module directory (#<directory>) in the command line");
      EndProgram(visit.timer);
    }
    visit.paths.moduleDirectory = *directory;
    // The same characters with their case: folding changes no position.
    visit.paths.moduleDirectoryAsGiven =
        *ModuleDirectoryFromTail(TrimLeadingBlanks(visit.commandTail) + "  ");
  });

  // Timer held; host files and the caller's line. Once the host
  // configuration is read, a missing node file most likely means the
  // module was not installed for the host.
  SetUpTimer(visit.timer);
  LoadHostConfig(visit);
  InStep("DATA directory not found... please run Install.", ErrorReport::kMain, [&visit] {
    // Every directory the visit uses is looked at by the disk before its
    // first file there; asked about here, one that other users may write
    // in is refused before anything is opened or written in any of them.
    for (const std::string& place :
         {visit.paths.ModuleFile(""), visit.paths.hostDataDirectory, visit.paths.newsFilePath})
      visit.io.disk.Exists(place);
    SafePoint(visit.timer);
    OpenSerialLink(visit);
    SafePoint(visit.timer);
    ReadTimeLeft(visit);
    SafePoint(visit.timer);
  });

  // The item tables, the random seed.
  visit.stuff = InStep("STUFF.DAT is i/c.", ErrorReport::kItemTables,
                       [&visit] { return LoadStuffTables(visit.files); });
  visit.random.Seed(-static_cast<int32_t>(visit.io.clock.SecondsSinceMidnight()));

  // The timer runs; the first status line; output never blocks.
  ReleaseTimer(visit.timer);
  visit.timer.statusLine = true;
  DrawStatusLine(visit.line);

  // The caller's game name and record, marked as inside.
  // A name list that cannot be read gets its own report; it names no cause.
  visit.label.callerName = InStep(kUnknownCause, ErrorReport::kNoName, [&visit] {
    return LookupGameName(visit.files, visit.label.bbsUserName,
                          [&visit] { SafePoint(visit.timer); });
  });
  AnnounceCall(visit);
  if (visit.label.callerName.empty()) {
    NoteCallEnding(visit, CallEnding::kUnknownCaller);
    ExitVisit(visit);
  }
  std::optional<FoundPlayer> caller = FindPlayer(visit.files, visit.label.callerName);
  if (!caller) RaiseError("no player record for " + visit.label.callerName);
  if (!HoldCallersRecord(visit.files, visit.caller, caller->recordNumber))
    TurnAwaySecondVisit(visit);
  // What a dead visit of the same player left pending is finished first;
  // then the record as it is now that this visit holds it: another node's
  // visit of the same player may have saved it just before it let go.
  int16_t held = caller->recordNumber;
  try {
    std::string linesWait = SettlePending(
        visit.files, held, [&visit](const std::string& line) { WriteLocalLine(visit.line, line); });
    // The record is settled; lines still owed wait for this visit's next
    // change or the next start.
    if (!linesWait.empty())
      TellSysopLinesWait(visit.line, "mail or news the last visit owes", linesWait);
  } catch (const LockNotHad& error) {
    TurnAwayWhileJammed(visit, *caller, error.what());
  }
  caller = FindPlayer(visit.files, visit.label.callerName);
  if (!caller || caller->recordNumber != held)
    RaiseError("the record of " + visit.label.callerName + " moved while the visit began");
  TakeCallerCopy(visit.caller, *caller);
  NormaliseShopMarkers(visit.caller.player);
  MarkCallerInside(visit.caller);
  visit.caller.loaded = true;
  SaveCallerInPlace(visit.files, visit.caller, visit.label.callerName);

  // The title screen.
  visit.label.stage = VisitStage::kTitle;
  DrawStatusLine(visit.line);
  ShowText(visit.line, "`7");
  ShowAnsiFile(visit.line, visit.io.disk, visit.paths.ModuleFile(""), "WIMBLEST.ANS");
  MoveCursor(visit.line, 1, 24);
  PressAnyKey(visit.line);

  // The shop, until the caller leaves.
  visit.label.stage = VisitStage::kShop;
  ShopVisit shop = ShopOf(visit);
  LocationLoop(shop);
  NoteCallEnding(visit, CallEnding::kLeft);
  LeaveVisit(visit);
}

}  // namespace wmbls
