// What a launcher needs to hand a caller to the module on a free node.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wmbls {

// Takes the exclusive lock of the file at `path` (created when missing,
// with no access for other users, as every lock file) without waiting. Answers the descriptor that
// holds it, or -1 when another process holds it or the file cannot be opened or locked; in those
// two cases `problem`, when given, is set to the reason (it is left alone when the lock is merely
// held). The descriptor is passed on to the program this process becomes, so the lock lasts as long
// as the visit's processes; the kernel releases it when the last of them ends.
int TryLockFile(const std::string& path, std::string* problem = nullptr);

// Why this process cannot list, enter and write in the directory at
// `path` (the system's reason), or why no file there is to be used (other
// users may write in it, platform/safe_files.h), or empty text when it
// can.
std::string DirectoryProblem(const std::string& path);

// The directory of the running program.
std::string ProgramDirectory();

// Sends standard error to the end of the file at `path`: a launcher's
// standard error may be the caller's connection. The file is opened and
// made as every file is (platform/safe_files.h). Answers the reason when
// that fails, else empty text.
std::string SendErrorsTo(const std::string& path);

// Becomes `program` with `args` in `directory`, with `env` added to the
// environment. Returns only when that fails, with the reason.
std::string BecomeProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& directory,
                          const std::map<std::string, std::string>& env);

}  // namespace wmbls
