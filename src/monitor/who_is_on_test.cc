#include "monitor/who_is_on.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

TEST(WhoIsOnWords, NodeListsReadAsASentence) {
  EXPECT_EQ(NodeList({3}), "node 3");
  EXPECT_EQ(NodeList({1, 4}), "nodes 1 and 4");
  EXPECT_EQ(NodeList({1, 2, 5}), "nodes 1, 2 and 5");
}

TEST(WhoIsOnWords, ABoardInAListOfBoardsNamesItsNodes) {
  EXPECT_EQ(BoardWithNodes("/srv/quorvex", {1, 3}), "/srv/quorvex: nodes 1 and 3");
  // Nothing in a directory's name acts on the sysop's terminal.
  EXPECT_EQ(BoardWithNodes("/srv/\x1b[2Jbad", {2}), "/srv/?[2Jbad: node 2");
}

// Many stale sockets of one board are one line that names the board and
// the socket directory; each board has a line of its own, and a board that
// no running visit names is told by its id.
TEST(WhoIsOnWords, StaleSocketsAreOneLinePerBoard) {
  std::vector<NodeSocket> stale;
  for (int node = 1; node <= 42; ++node)
    stale.push_back(
        {node, "aaaaaaaaaaaa", "/run/wmbls/node" + std::to_string(node) + "-aaaaaaaaaaaa"});
  stale.push_back({7, "bbbbbbbbbbbb", "/run/wmbls/node7-bbbbbbbbbbbb"});
  std::vector<std::string> lines =
      StaleSocketLines("/run/wmbls", stale, {{"aaaaaaaaaaaa", "/srv/quorvex"}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0].rfind("stale sockets of /srv/quorvex skipped in /run/wmbls: nodes 1, 2, 3, ", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find(
                ", 41 and 42 (no visit runs there; the next visit on a node replaces its socket)"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1],
            "stale socket of the board with the id bbbbbbbbbbbb skipped in /run/wmbls: node 7 (no "
            "visit runs there; the next visit on a node replaces its socket)");
  EXPECT_TRUE(StaleSocketLines("/run/wmbls", {}, {}).empty());
}

}  // namespace
}  // namespace wmbls
