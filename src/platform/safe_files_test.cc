#include "platform/safe_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/disk.h"
#include "testing/platform/file_modes.h"
#include "testing/platform/other_user.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

std::string Mend(const std::string& directory) { return "chmod o-w " + directory + " mends it"; }

// Others may write in a directory when it grants them write, unless it is
// sticky and ours; its group may.
TEST(UntrustedDirectory, OthersWritingRefusedGroupWritingAndOurStickyDirectoriesNot) {
  struct Case {
    mode_t mode;
    const char* refused;  // the mode as the report gives it, or nothing
  };
  const Case cases[] = {
      {0700, nullptr},  {0755, nullptr}, {0770, nullptr}, {0775, nullptr}, {01777, nullptr},
      {01773, nullptr}, {0777, "0777"},  {0757, "0757"},  {0703, "0703"},  {0002, "0002"},
  };
  TempDir root;
  for (const Case& c : cases) {
    std::string directory = root.path() + "d" + std::to_string(c.mode);
    fs::create_directory(directory);
    ASSERT_EQ(chmod(directory.c_str(), c.mode), 0);
    std::string problem = UntrustedDirectory(directory);
    if (c.refused == nullptr) {
      EXPECT_EQ(problem, "") << std::oct << c.mode;
    } else {
      EXPECT_EQ(problem, std::string("other users may write in it (mode ") + c.refused +
                             ") and so swap its files; " + Mend(directory));
    }
    chmod(directory.c_str(), 0700);
  }
}

// A directory above the one used that others may write in lets them swap
// the whole directory: it is named as the one to mend, also when the path
// reaches the directory through a link.
TEST(UntrustedDirectory, ADirectoryAboveThatOthersMayWriteInIsNamed) {
  TempDir root;
  std::string open = root.path() + "open";
  fs::create_directories(open + "/board/data");
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  std::string expected =
      "other users may write in " + open + " (mode 0777) and so swap its files; " + Mend(open);
  EXPECT_EQ(UntrustedDirectory(open + "/board/data/"), expected);
  fs::create_directory_symlink(open + "/board", root.path() + "linked");
  EXPECT_EQ(UntrustedDirectory(root.path() + "linked/data"), expected);
  // A name with a blank is quoted for the shell.
  fs::create_directory(root.path() + "with blank");
  ASSERT_EQ(chmod((root.path() + "with blank").c_str(), 0777), 0);
  EXPECT_NE(UntrustedDirectory(root.path() + "with blank")
                .find("chmod o-w '" + root.path() + "with blank' mends it"),
            std::string::npos);
  chmod(open.c_str(), 0700);
  EXPECT_EQ(UntrustedDirectory(root.path() + "linked/data"), "");
  EXPECT_EQ(UntrustedDirectory(root.path() + "missing/"), "");
}

// A sticky directory that all may write in is safe only when ours or
// root's: its owner may rename what is in it.
TEST(UntrustedDirectory, AStickyDirectoryOfAnotherUserIsRefused) {
  std::string whyNot;
  std::optional<OtherUser> nobody = Nobody(whyNot);
  if (!nobody) GTEST_SKIP() << whyNot;
  TempDir root;
  std::string shared = root.path() + "shared";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  EXPECT_EQ(UntrustedDirectory(shared), "");
  ASSERT_EQ(chown(shared.c_str(), nobody->uid, nobody->gid), 0);
  EXPECT_EQ(UntrustedDirectory(shared),
            "other users may write in it (mode 1777, sticky but of user " +
                std::to_string(nobody->uid) + ") and so swap its files; " + Mend(shared));
}

TEST(OpenToOthers, SaysWhatOthersMayDoAndHowToStopIt) {
  TempDir root;
  std::string directory = root.path() + "d";
  fs::create_directory(directory);
  for (mode_t mode : {0700, 0750, 0770}) {
    ASSERT_EQ(chmod(directory.c_str(), mode), 0);
    EXPECT_EQ(OpenToOthers(directory), "") << mode;
  }
  ASSERT_EQ(chmod(directory.c_str(), 0711), 0);
  EXPECT_EQ(OpenToOthers(directory),
            directory + " (mode 0711; chmod o-rwx " + directory + " closes it)");
  ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
  EXPECT_NE(OpenToOthers(directory).find("mode 0755"), std::string::npos);
}

TEST(OpenFile, AFileMadeIsTheOwnersOnlyOrTheBoardGroupsAndAFoundOneKeepsItsMode) {
  TempDir root;
  OpenedFile made = OpenFile(root.path() + "NEW.DAT", O_WRONLY | O_APPEND, true);
  ASSERT_GE(made.fd, 0);
  EXPECT_TRUE(made.created);
  close(made.fd);
  EXPECT_EQ(ModeOf(root.path() + "NEW.DAT"), 0600u);

  PutFile(root.path() + "OLD.DAT", "old", 0644);
  OpenedFile found = OpenFile(root.path() + "OLD.DAT", O_RDWR, true);
  ASSERT_GE(found.fd, 0);
  EXPECT_FALSE(found.created);
  close(found.fd);
  EXPECT_EQ(ModeOf(root.path() + "OLD.DAT"), 0644u);

  // A directory the board's group writes in: the group may open it too.
  std::string board = root.path() + "board/";
  fs::create_directory(board);
  ASSERT_EQ(chmod(board.c_str(), 0770), 0);
  ASSERT_EQ(chown(board.c_str(), static_cast<uid_t>(-1), getegid()), 0);
  OpenedFile shared = OpenFile(board + "MAIL.1", O_WRONLY, true);
  ASSERT_GE(shared.fd, 0);
  close(shared.fd);
  EXPECT_EQ(ModeOf(board + "MAIL.1"), 0660u);

  // Without create nothing is made.
  OpenedFile missing = OpenFile(root.path() + "NONE.DAT", O_RDONLY, false);
  EXPECT_EQ(missing.fd, -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(missing.refusal, "");
  EXPECT_FALSE(fs::exists(root.path() + "NONE.DAT"));
}

// In a directory where only its owner and group can make names, a link is
// theirs and is followed, to a target that exists or is still to be made.
TEST(OpenFile, ALinkInADirectoryOthersCannotWriteIsFollowed) {
  TempDir root;
  fs::create_directory(root.path() + "elsewhere");
  PutFile(root.path() + "elsewhere/NEWS.TXT", "news\n", 0640);
  fs::create_symlink(root.path() + "elsewhere/NEWS.TXT", root.path() + "NEWS.TXT");
  fs::create_symlink("elsewhere/MAIL.3", root.path() + "MAIL.3");  // relative, to nothing yet
  OpenedFile news = OpenFile(root.path() + "NEWS.TXT", O_WRONLY | O_APPEND, true);
  ASSERT_GE(news.fd, 0) << news.refusal;
  EXPECT_EQ(write(news.fd, "more\n", 5), 5);
  close(news.fd);
  EXPECT_EQ(FileBytes(root.path() + "elsewhere/NEWS.TXT"), "news\nmore\n");
  OpenedFile mail = OpenFile(root.path() + "MAIL.3", O_WRONLY, true);
  ASSERT_GE(mail.fd, 0) << mail.refusal;
  close(mail.fd);
  EXPECT_TRUE(fs::is_symlink(root.path() + "MAIL.3"));
  EXPECT_EQ(ModeOf(root.path() + "elsewhere/MAIL.3"), 0600u);
  std::string refusal;
  EXPECT_EQ(ReplacedPath(root.path() + "NEWS.TXT", refusal), root.path() + "elsewhere/NEWS.TXT");
  EXPECT_EQ(ReplacedPath(root.path() + "PLAIN.TXT", refusal), root.path() + "PLAIN.TXT");
  EXPECT_EQ(refusal, "");
}

// A link into a directory that others may write in leads where they
// choose: refused, naming the link and the directory to mend.
TEST(OpenFile, ALinkIntoADirectoryOthersMayWriteInIsRefused) {
  TempDir root;
  std::string open = root.path() + "open/";
  fs::create_directory(open);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  fs::create_symlink(open + "MAIL.1", root.path() + "MAIL.1");
  OpenedFile opened = OpenFile(root.path() + "MAIL.1", O_WRONLY, true);
  EXPECT_EQ(opened.fd, -1);
  EXPECT_EQ(opened.refusal, root.path() + "MAIL.1 is a symbolic link to " + open +
                                "MAIL.1, not followed: in " + open +
                                " other users may write in it (mode 0777) and so swap its "
                                "files; " +
                                Mend(root.path() + "open"));
  EXPECT_FALSE(fs::exists(open + "MAIL.1"));
  chmod(open.c_str(), 0700);
}

// A FIFO would hold the open or the write up for as long as its reader
// likes: refused at once.
TEST(OpenFile, AFifoIsRefusedWithoutWaiting) {
  TempDir root;
  ASSERT_EQ(mkfifo((root.path() + "MAIL.2").c_str(), 0666), 0);
  auto start = std::chrono::steady_clock::now();
  for (int flags : {O_WRONLY | O_APPEND, O_RDWR, O_RDONLY}) {
    OpenedFile opened = OpenFile(root.path() + "MAIL.2", flags, true);
    EXPECT_EQ(opened.fd, -1);
    if (flags != (O_WRONLY | O_APPEND)) {  // a FIFO without a reader is not even opened
      EXPECT_EQ(opened.refusal, root.path() + "MAIL.2 is a FIFO, not a file");
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Links that another user planted in a sticky directory that all may write
// in, as /tmp is: not followed, whatever fs.protected_symlinks says, and the
// file they lead to keeps its bytes and its mode. Links of ours there are
// followed.
TEST(OpenFile, AStrangersLinkInAStickySharedDirectoryIsRefused) {
  std::string whyNot;
  std::optional<OtherUser> nobody = Nobody(whyNot);
  if (!nobody) GTEST_SKIP() << whyNot;
  TempDir root;
  std::string shared = root.path() + "shared/";
  fs::create_directory(shared);
  ASSERT_TRUE(OpenToAll(shared, true));
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  const std::string victim = root.path() + "victim";
  PutFile(victim, "root's own\n", 0644);
  ASSERT_TRUE(PlantLink(*nobody, victim, shared + "MAIL.2"));
  for (int flags : {O_WRONLY | O_APPEND, O_RDWR, O_RDONLY}) {
    OpenedFile opened = OpenFile(shared + "MAIL.2", flags, true);
    EXPECT_EQ(opened.fd, -1);
    EXPECT_EQ(opened.refusal, shared + "MAIL.2 is a symbolic link of user " +
                                  std::to_string(nobody->uid) +
                                  " in a directory that others may write in (mode 1777): not "
                                  "followed");
  }
  std::string refusal;
  EXPECT_EQ(ReplacedPath(shared + "MAIL.2", refusal), "");
  EXPECT_EQ(refusal, shared + "MAIL.2 is a symbolic link of user " + std::to_string(nobody->uid) +
                         " in a directory that others may write in (mode 1777): not followed");
  EXPECT_EQ(FileBytes(victim), "root's own\n");
  EXPECT_EQ(ModeOf(victim), 0644u);

  fs::create_symlink(victim, shared + "OURS");
  OpenedFile ours = OpenFile(shared + "OURS", O_RDONLY, false);
  EXPECT_GE(ours.fd, 0) << ours.refusal;
  close(ours.fd);
}

}  // namespace
}  // namespace wmbls
