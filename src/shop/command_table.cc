/*
 * Keeps the keys of each shop place in constant tables, from which the key list, the menu lines
 * and the dispatch of a key are all derived. TableOf picks the table of a place, and the command
 * found there returns the CommandResult that says what comes next. The order of rows matters:
 * KeyListAt keeps it, and the prompt takes the last key for Enter.
 */
#include "shop/command_table.h"

#include <array>
#include <string>

#include "listings/listings.h"
#include "shop/commands.h"
#include "shop/shop_visit.h"

namespace wmbls {
namespace {

using enum CommandResult;

CommandResult Redraw(ShopVisit&) { return kRedraw; }
CommandResult OwnStats(ShopVisit& visit) {
  ShowOwnStats(visit.line, visit.caller, visit.stuff, kCurrencyName);
  return kRedraw;
}
CommandResult PatientListing(ShopVisit& visit) {
  ShowPatientListing(visit.line, visit.files);
  return kRedraw;
}
CommandResult GoToCounter(ShopVisit&) { return kCounter; }
CommandResult GoOutside(ShopVisit&) { return kOutside; }
CommandResult Leave(ShopVisit&) { return kLeave; }
// A table row can hold only a function that takes the visit, so the gift's number is fixed at
// compile time.
template <int gift>
CommandResult Buy(ShopVisit& visit) {
  return BuyGift(visit, gift);
}

// The keys of every place, on no menu and in no key list.
constexpr std::array<ShopCommand, 2> kEverywhere = {{
    {'?', "", 0, 0, Redraw},
    {'V', "", 0, 0, OwnStats},
}};

// The key list is "SE*", so Enter at the prompt leaves the shop.
constexpr std::array<ShopCommand, 3> kOutsideCommands = {{
    {'S', "", 0, 0, nullptr},  // listed since the first version, never a command
    {'E', "Enter the Wimblestall", 0, 0, GoToCounter},
    {'*', "Return to the Elevator", 0, 1, Leave},
}};

// The numbers are menu line and column, so the menu opens with G and R although the key list opens
// with B.
constexpr std::array<ShopCommand, 6> kCounterCommands = {{
    {'B', "Buy a gift for somebody", 2, 0, ChooseRecipient},
    {'E', "Enter the Weird Spinning Door", 1, 1, UseSpinningDoor},
    {'L', "Look at a Patient Listing", 2, 1, PatientListing},
    {'T', "Talk to Glitch", 1, 0, TalkToGlitch},
    {'G', "Gaze at Greeting Cards", 0, 0, SendInvitation},
    {'R', "Return to the Hallway", 0, 1, GoOutside},
}};

// The purchase screen shows the gifts itself; "0" and every other key
// cancel the purchase.
constexpr std::array<ShopCommand, 5> kBuyingCommands = {{
    {'1', "", 0, 0, Buy<1>},
    {'2', "", 0, 0, Buy<2>},
    {'3', "", 0, 0, Buy<3>},
    {'4', "", 0, 0, Buy<4>},
    {'0', "", 0, 0, GoToCounter},
}};

struct PlaceTable {
  std::span<const ShopCommand> commands;
  size_t menuWidth;         // the left column's width, as the caller sees it
  CommandResult otherwise;  // what any other key does
};

PlaceTable TableOf(ShopPlace place) {
  switch (place) {
    case ShopPlace::kOutside:
      return {kOutsideCommands, 33, kNoCommand};
    case ShopPlace::kCounter:
      return {kCounterCommands, 34, kNoCommand};
    case ShopPlace::kBuying:
      break;
  }
  // No row here has a label, so no menu line is built and the width of 0 is never used.
  return {kBuyingCommands, 0, kCounter};
}

// "(K)abel" for a label that begins with its key K, "(K)Label" otherwise.
std::string MenuEntry(const ShopCommand& command) {
  std::string_view rest = command.label;
  if (!rest.empty() && rest.front() == command.key) rest.remove_prefix(1);
  return "(`!" + std::string(1, command.key) + "`9)`3" + std::string(rest);
}

// How wide an entry is on the caller's screen.
size_t EntryWidth(const ShopCommand& command) {
  // Colour codes take no room: "Enter the Wimblestall" is 21 + 2 = 23 wide. The label must not be
  // empty, which MenuLinesAt ensures.
  return command.label.size() + (command.label.front() == command.key ? 2 : 3);
}

}  // namespace

std::span<const ShopCommand> CommandsAt(ShopPlace place) { return TableOf(place).commands; }

std::string KeyListAt(ShopPlace place) {
  std::string keys;
  for (const ShopCommand& command : CommandsAt(place)) keys += command.key;
  return keys;
}

std::vector<std::string> MenuLinesAt(ShopPlace place) {
  const PlaceTable table = TableOf(place);
  std::vector<std::array<const ShopCommand*, 2>> lines;
  for (const ShopCommand& command : table.commands) {
    if (command.label.empty()) continue;
    if (lines.size() <= static_cast<size_t>(command.menuLine))
      lines.resize(static_cast<size_t>(command.menuLine) + 1, {nullptr, nullptr});
    lines[static_cast<size_t>(command.menuLine)][command.menuColumn == 0 ? 0 : 1] = &command;
  }
  std::vector<std::string> menu;
  for (const auto& [left, right] : lines) {
    std::string line = "`9  ";
    size_t width = 2;
    if (left != nullptr) {
      line += MenuEntry(*left);
      width += EntryWidth(*left);
    }
    if (right != nullptr) {
      // Outside, 2 + 23 = 25 columns are used, so 8 blanks bring the right entry to column 33.
      if (width < table.menuWidth) line += std::string(table.menuWidth - width, ' ');
      line += "`9" + MenuEntry(*right);
    }
    menu.push_back(line);
  }
  return menu;
}

// The common keys are tried first and would win over a place's own. Letters must arrive in upper
// case, as the prompt sends them.
CommandResult RunCommandAt(ShopVisit& visit, ShopPlace place, char key) {
  for (const ShopCommand& command : kEverywhere) {
    if (command.key == key) return command.run(visit);
  }
  const PlaceTable table = TableOf(place);
  for (const ShopCommand& command : table.commands) {
    // A listed key without a function gives kNoCommand, whatever the table's otherwise says.
    if (command.key == key) return command.run != nullptr ? command.run(visit) : kNoCommand;
  }
  return table.otherwise;
}

}  // namespace wmbls
