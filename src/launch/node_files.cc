/*
 * Turns a user name, a port and a number of minutes into a node's two files, on top of a
 * whole-file read and write that report failure by throwing through Fail.
 */
#include "launch/node_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/text.h"

namespace wmbls {

void Fail(const std::string& what) { throw std::runtime_error(what); }

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWhole(const std::filesystem::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  if (!out) Fail("cannot write " + path.string());
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

std::string ModemFileText(const std::string& user, int port) {
  // The quotes keep a comma inside the name from reading as the end of the item: `A,B` is written
  // as `"A,B"`, `AB` as it stands.
  std::string name = user.find(',') == std::string::npos ? user : "\"" + user + "\"";
  return CrLfLines({name, std::to_string(port), "0", "8", "0", "1", "38400", "0", "1"});
}

void WriteNodeFiles(const std::filesystem::path& host, int node, const std::string& user, int port,
                    int minutes) {
  WriteWhole(host / ModemFileName(node), ModemFileText(user, port));
  // Reached only once the modem file is written; a failure there throws and leaves this file
  // untouched.
  WriteWhole(host / TimeLeftFileName(node), TimeLeftText(minutes, 0));
}

}  // namespace wmbls
