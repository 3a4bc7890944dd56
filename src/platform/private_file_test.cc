/*
 * Tries ReadPrivateFile on real files in a temporary directory, changing one property at a time:
 * mode, directory, kind, size and owner. The fixture starts each test from a file that is
 * accepted, so a refusal comes from what the test changed. Cases that depend on being root, or on
 * not being root, skip themselves otherwise.
 */
#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/platform/temp_dir.h"

namespace wmbls {
namespace {

class PrivateFile : public ::testing::Test {
 protected:
  PrivateFile() : path(dir.path() + "callers") {
    std::ofstream(path) << "Tessa Tumble:$y$...\n";
    chmod(path.c_str(), 0640);
  }
  std::string Read() {
    // Stale text put in first shows that a refusal empties the contents and that a success
    // replaces them.
    contents = "left over";
    return ReadPrivateFile(path, contents);
  }

  TempDir dir;
  std::string path;
  std::string contents;
};

TEST_F(PrivateFile, AFileOnlyItsOwnerMayWriteIsRead) {
  EXPECT_EQ(Read(), "");
  EXPECT_EQ(contents, "Tessa Tumble:$y$...\n");
  chmod(path.c_str(), 0400);
  EXPECT_EQ(Read(), "");
}

TEST_F(PrivateFile, AFileOthersOrItsGroupMayWriteIsRefusedWithTheChmodThatMendsIt) {
  // 0642 lets others write, 0660 the group, 0666 and 0622 both; one such bit is enough for a
  // refusal.
  for (mode_t mode : {0642, 0660, 0666, 0622}) {
    SCOPED_TRACE(mode);
    chmod(path.c_str(), mode);
    EXPECT_EQ(Read(), path + " may be written by its group or by others (chmod go-w " + path + ")");
    EXPECT_EQ(contents, "");
  }
}

TEST_F(PrivateFile, ADirectoryOthersMayWriteIsRefusedUnlessItIsSticky) {
  // The temporary path ends in a slash, which the directory named in the message does not have.
  std::string directory = dir.path().substr(0, dir.path().size() - 1);
  chmod(directory.c_str(), 0777);
  EXPECT_EQ(Read(), "the directory " + directory + " of " + path +
                        " may be written by its group or by others (chmod go-w " + directory + ")");
  chmod(directory.c_str(), 01777);  // as /tmp: only the file's owner may replace it
  EXPECT_EQ(Read(), "");
  chmod(directory.c_str(), 0700);
}

TEST_F(PrivateFile, AMissingFileALinkAndADirectoryAreNamed) {
  EXPECT_EQ(ReadPrivateFile(dir.path() + "none", contents),
            "cannot read " + dir.path() + "none: No such file or directory");
  ASSERT_EQ(symlink(path.c_str(), (dir.path() + "link").c_str()), 0);
  EXPECT_EQ(ReadPrivateFile(dir.path() + "link", contents),
            dir.path() + "link is a symbolic link: name the file itself");
  // Opening a directory for reading succeeds, so it is the check for a regular file that refuses
  // it, not the open.
  EXPECT_EQ(ReadPrivateFile(dir.path(), contents), dir.path() + " is not a regular file");
}

TEST_F(PrivateFile, AFileTooLargeIsNotRead) {
  // Lengthening the file to one byte over the limit is enough: its size refuses it before a read.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMostPrivateFileBytes) + 1), 0);
  EXPECT_EQ(Read(), path + " is larger than " + std::to_string(kMostPrivateFileBytes) + " bytes");
  EXPECT_EQ(contents, "");
}

TEST_F(PrivateFile, AFileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(Read(), path +
                        " belongs to the user 65534, who is neither root nor the user this "
                        "program runs as");
  // Mode 0640 lets the group read but not write, so the group's identity does not matter.
  ASSERT_EQ(chown(path.c_str(), 0, 65534), 0);  // root's, the group's to read: as packaged
  EXPECT_EQ(Read(), "");
}

TEST_F(PrivateFile, AFileItCannotReadIsNamedWithTheReason) {
  // Mode 0200 denies its owner the read, but root is not held to it.
  if (geteuid() == 0) GTEST_SKIP() << "root reads the file whatever its mode";
  chmod(path.c_str(), 0200);
  EXPECT_EQ(Read(), "cannot read " + path + ": Permission denied");
}

}  // namespace
}  // namespace wmbls
