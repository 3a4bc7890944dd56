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

[[noreturn]] void LocationLoop(Visit& visit);

}  // namespace wmbls
