// The shop's frame: locations, the command prompt and the command loop.
#pragma once

#include <cstdint>

namespace wmbls {

struct Visit;

// What a shop command tells the location loop.
namespace CommandResult {
constexpr int16_t kRedraw = -1;
constexpr int16_t kPromptAgain = -2;
constexpr int16_t kNoCommand = 0;
constexpr int16_t kOutside = 1;
constexpr int16_t kCounter = 2;
constexpr int16_t kBuying = 3;
constexpr int16_t kLeave = 101;
}  // namespace CommandResult

// Draws each location, saves the caller's record before every prompt and
// acts on what each command answers; returns when the caller leaves.
void LocationLoop(Visit& visit);

// The header, description and menu of a location; sets commandKeys.
void ShowLocation(Visit& visit, int16_t location);

// The command prompt: reads one key and runs its command.
int16_t RunShopCommand(Visit& visit, int16_t location);

// The line that separates the parts of every shop screen.
void ShowSeparator(Visit& visit);

}  // namespace wmbls
