// How the programs open the files they share with the host game, the other
// nodes and the users of the machine, so that no other user can make them
// write (or read) somewhere else, and nothing they make is open to all.
//
// - A directory is used only when no other user can swap the files in it:
//   neither it nor any directory above it (by the path as written or as
//   its links lead) may be writable by others, unless it has the sticky
//   bit and belongs to this user or root (as /tmp does), the rule of
//   OpenSSH's StrictModes. The directory's own group may write in it: that
//   is the board's group.
// - The last name of a path is opened without following a link; a link is
//   then followed only where the kernel's protected_symlinks rule would
//   follow it, whatever that setting is: anywhere but in a sticky directory
//   that others may write, and there only when it belongs to this user or
//   to the directory's owner. Its target must lie in a directory of the
//   kind above. Any other link is refused, and so is a FIFO; and, in a
//   sticky directory that others may write in, a file to be written that
//   belongs neither to this user nor to the directory's owner (the
//   protected_regular rule): anyone could have made it first.
// - A file that this process creates gets mode 0600, or 0660 with the
//   directory's group when the directory is shared with a group of this
//   process (writable by the group, and the group one of ours).
#pragma once

#include <sys/types.h>

#include <string>

namespace wmbls {

// Why files in `directory` (a path that names a directory, with or without
// a "/" at its end) are not to be used, naming the directory to mend ("it"
// for `directory` itself) and the chmod that mends it: "other users may
// write in it (mode 0777) and so swap its files; chmod o-w <dir> mends
// it". Empty text when they may be used. A directory
// that does not exist (or cannot be examined) is not a reason: opening the
// file there fails on its own.
std::string UntrustedDirectory(const std::string& directory);

// Why the directory grants other users any access (reading its names or
// reaching the files in it by name), with the chmod that takes it away;
// empty text when it grants them none, or cannot be examined.
std::string OpenToOthers(const std::string& directory);

struct OpenedFile {
  int fd = -1;           // the descriptor (close-on-exec), or -1
  bool created = false;  // the file was made by this open
  // When fd is -1: why the file was refused by the rules above (a link not
  // followed, a FIFO, a link into a directory that others may write); empty
  // when the system refused it, with errno set.
  std::string refusal;
};

// Opens the file at `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, and
// O_APPEND), by the rules above; with `create`, a missing file is made,
// with the mode of a new file.
OpenedFile OpenFile(const std::string& path, int flags, bool create);

// Where a replacement (or removal) of `path` goes: the path itself, or the
// target of a link there that the rules above follow (a missing target
// included). Empty, with `refusal` set, for a link they refuse or a
// stranger's file they do not write.
std::string ReplacedPath(const std::string& path, std::string& refusal);

// Gives a file this process has just made at `path` (open as `fd`) the mode
// and group of a new file in its directory.
void GiveNewFileMode(int fd, const std::string& path);

// Gives the file that is about to replace `path` (open as `fd`) the mode
// and group of the file it replaces, or those of a new file when `path` is
// missing. Silent: what cannot be changed stays as it is.
void GiveReplacementMode(int fd, const std::string& path);

// The mode a new file in `directory` gets (0600 or 0660), and whether the
// directory's group is to be given to it.
mode_t NewFileMode(const std::string& directory, bool& directoryGroup);

// The directory part of `path`, with its "/" ("./" for a bare name).
std::string DirectoryOf(const std::string& path);

}  // namespace wmbls
