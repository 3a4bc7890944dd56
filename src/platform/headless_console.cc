/*
 * Supplies a console with no keyboard behind it, whose reads return empty text at once.
 */
#include "platform/console.h"

namespace wmbls {
namespace {

class HeadlessConsole : public Console {
 public:
  std::string ReadKey() override { return {}; }
};

}  // namespace

std::unique_ptr<Console> MakeHeadlessConsole() { return std::make_unique<HeadlessConsole>(); }

}  // namespace wmbls
