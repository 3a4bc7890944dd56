/*
 * Prints a table of the running visits. ShowWhoIsOn asks the nodes one after another over a
 * short-lived link, waits for a status and has WhoLine format it. Lines and notes are gathered
 * first, so the table comes out whole with the notes below it.
 */
#include "monitor/who_is_on.h"

#include <cstdio>

#include "common/text.h"
#include "monitor/node_link.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"

namespace wmbls {
namespace {

constexpr int kAnswerMs = 2000;

std::string RightAligned(const std::string& text, size_t width) {
  // Text that is too long is kept whole and shifts the columns; the test also keeps the
  // subtraction from wrapping around.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string MinutesAndSeconds(int32_t seconds) {
  // A negative time counts as zero; 125 seconds become 2 minutes and 5 seconds.
  if (seconds < 0) seconds = 0;
  return ClockText(seconds / 60, seconds % 60);
}

std::string WhoHeading() {
  // The widths must match those in WhoLine; "Node" and two blanks stand over its 4 columns and two
  // blanks.
  return "Node  " + PadField("BBS user", 22) + " " + PadField("Game name", 16) + " " +
         PadField("Where", 9) + " " + RightAligned("Left", 7) + " " + RightAligned("Idle", 6);
}

std::string WhoLine(const VisitStatus& status) {
  std::string left = ClockText(status.minutesLeft, status.secondsLeft);
  return RightAligned(std::to_string(status.node), 4) + "  " +
         Cp437ToUtf8(PadField(status.bbsUserName, 22)) + " " +
         Cp437ToUtf8(PadField(status.gameName, 16)) + " " + Cp437ToUtf8(PadField(status.place, 9)) +
         " " + RightAligned(left, 7) + " " + RightAligned(MinutesAndSeconds(status.idleSeconds), 6);
}

int ShowWhoIsOn(const std::string& directory) {
  std::vector<int> nodes = NodeSockets(directory);
  std::vector<std::string> lines;
  std::vector<std::string> notes;
  for (int node : nodes) {
    NodeLink link;
    std::string detail;
    std::string where = "node " + std::to_string(node) + ": ";
    switch (link.Open(directory, node, kAnswerMs, detail)) {
      case NodeLink::Outcome::kConnected:
        break;
      case NodeLink::Outcome::kNoVisit:
        continue;  // gone meanwhile
      case NodeLink::Outcome::kStale:
        notes.push_back(where + "stale socket skipped (no visit runs there; the next visit on " +
                        "the node replaces it)");
        continue;
      default:
        notes.push_back(where + detail);
        continue;
    }
    std::optional<MonitorMessage> message = link.WaitFor(MonitorMessageType::kStatus, kAnswerMs);
    std::optional<VisitStatus> status;
    if (message) status = DecodeStatus(message->payload);
    // Covers a timeout, a closed link and a status that cannot be decoded.
    if (!status) {
      notes.push_back(where + "the visit sent no status");
      continue;
    }
    lines.push_back(WhoLine(*status));
  }
  if (lines.empty()) {
    WriteOutputLine("No visits are running.");
  } else {
    WriteOutputLine(WhoHeading());
    for (const std::string& line : lines) WriteOutputLine(line);
  }
  for (const std::string& note : notes) WriteOutputLine(note);
  return 0;
}

}  // namespace wmbls
