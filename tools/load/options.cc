/*
 * Reads the arguments one at a time into LoadOptions, then checks the rules that span several
 * options, so the order on the command line does not matter. A repeated option keeps its last
 * value, except --host, which adds a range each time. Whatever is wrong ends the parse through
 * Fail.
 */
#include "load/options.h"

#include <algorithm>
#include <optional>

#include "codec/whole_number.h"
#include "launch/node_files.h"

namespace wmbls {
namespace {

// Both bounds are allowed values; text that is no whole number gets the same message as one out of
// range.
int Number(const std::string& text, const std::string& what, int low, int high) {
  std::optional<int> value = WholeNumber(text);
  if (!value || *value < low || *value > high)
    Fail(what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
  return *value;
}

}  // namespace

LoadOptions ParseLoadOptions(const std::vector<std::string>& args) {
  LoadOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Each call moves i on by one argument, so a branch must call it exactly once. The next
    // argument is taken whatever it looks like, even another option.
    auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) Fail(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--nodes") {
      options.nodes = Number(value(), arg, 1, 999);
    } else if (arg == "--seconds") {
      options.seconds = Number(value(), arg, 1, 86400);
    } else if (arg == "--line") {
      const std::string& line = value();
      if (line != "stdio" && line != "tcp") Fail("--line takes stdio or tcp");
      options.tcp = line == "tcp";
    } else if (arg == "--patients") {
      options.patients = Number(value(), arg, 2, 2000);
    } else if (arg == "--kills") {
      options.kills = Number(value(), arg, 0, 100);
    } else if (arg == "--hangups") {
      options.hangups = Number(value(), arg, 0, 100);
    } else if (arg == "--seed") {
      options.seed = static_cast<uint64_t>(Number(value(), arg, 1, 2147483647));
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--expect-every-kind") {
      options.expectEveryKind = true;
    } else if (arg == "--world") {
      options.world = value();
    } else if (arg == "--host") {
      options.hosts.push_back(ParseNodeHost(value()));
    } else {
      Fail("unknown argument " + arg);
    }
  }
  if (options.kills + options.hangups > 100) Fail("--kills and --hangups add up to over 100");
  // 10 nodes get 100 patients, 99 get 297 and 999 get 2000. This must come before the comparison
  // with the nodes below, which would refuse the 0.
  if (options.patients == 0) options.patients = std::min(2000, std::max(3 * options.nodes, 100));
  CheckNodeHosts(options.hosts, options.nodes);
  // A tcp: line is a port of ours on this host's loopback.
  if (options.tcp && !options.hosts.empty()) Fail("--host takes the stdio line only");
  if (options.patients < options.nodes + 1)
    Fail("--patients must be more than --nodes, so that a caller is always free");
  return options;
}

}  // namespace wmbls
