#include "codec/line_setting.h"

#include <gtest/gtest.h>

#include <map>

namespace wmbls {
namespace {

using Kind = LineSetting::Kind;

struct SettingCase {
  const char* name;
  std::string value;
  Kind kind;
  std::string what;  // the path, the descriptor, host and port
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const SettingCase& c, std::ostream* out) { *out << c.name; }

class LineSettingForms : public ::testing::TestWithParam<SettingCase> {};

TEST_P(LineSettingForms, Parse) {
  LineSetting s = ParseLineSetting("WMBLS_COM1", GetParam().value);
  EXPECT_EQ(s.kind, GetParam().kind) << s.problem;
  std::string what;
  if (s.kind == Kind::kDevice) what = s.path;
  if (s.kind == Kind::kDescriptor) what = std::to_string(s.fd);
  if (s.kind == Kind::kTcp) what = s.host + " " + s.port;
  EXPECT_EQ(what, GetParam().what);
  EXPECT_EQ(s.problem.empty(), s.kind != Kind::kBad);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineSettingForms,
    ::testing::Values(SettingCase{"DevicePath", "/dev/ttyUSB0", Kind::kDevice, "/dev/ttyUSB0"},
                      SettingCase{"RelativeDevicePath", "line", Kind::kDevice, "line"},
                      SettingCase{"PathWithAColonAfterASlash", "/dev/by-id/usb:1", Kind::kDevice,
                                  "/dev/by-id/usb:1"},
                      SettingCase{"Stdio", "stdio", Kind::kStdio, ""},
                      SettingCase{"Descriptor", "fd:3", Kind::kDescriptor, "3"},
                      SettingCase{"DescriptorZero", "fd:0", Kind::kDescriptor, "0"},
                      SettingCase{"Tcp", "tcp:127.0.0.1:5000", Kind::kTcp, "127.0.0.1 5000"},
                      SettingCase{"TcpHostName", "tcp:bbs.local:23", Kind::kTcp, "bbs.local 23"},
                      SettingCase{"TcpIpv6", "tcp:[::1]:2323", Kind::kTcp, "::1 2323"},
                      SettingCase{"DescriptorNotANumber", "fd:x", Kind::kBad, ""},
                      SettingCase{"DescriptorMissing", "fd:", Kind::kBad, ""},
                      SettingCase{"DescriptorNegative", "fd:-1", Kind::kBad, ""},
                      SettingCase{"TcpNoPort", "tcp:host", Kind::kBad, ""},
                      SettingCase{"TcpNoHost", "tcp::23", Kind::kBad, ""},
                      SettingCase{"TcpPortZero", "tcp:h:0", Kind::kBad, ""},
                      SettingCase{"TcpPortTooLarge", "tcp:h:65536", Kind::kBad, ""},
                      SettingCase{"UnknownKind", "serial:/dev/x", Kind::kBad, ""},
                      SettingCase{"StdioMisspelt", "stdio:", Kind::kBad, ""}),
    [](const ::testing::TestParamInfo<SettingCase>& param) { return param.param.name; });

TEST(LineSetting, ProblemNamesTheVariableAndItsValue) {
  EXPECT_EQ(ParseLineSetting("WMBLS_COM2", "fd:x").problem,
            "WMBLS_COM2=\"fd:x\": fd: needs a descriptor number, as in fd:3");
}

EnvLookup Env(const std::map<std::string, std::string>& values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(LineCoding, DefaultIsPlainCodePage437) {
  LineCoding c = ReadLineCoding(Env({}));
  EXPECT_FALSE(c.telnet);
  EXPECT_FALSE(c.utf8);
  EXPECT_EQ(c.problem, "");
  c = ReadLineCoding(Env({{"WMBLS_TELNET", "0"}, {"WMBLS_CHARSET", "CP437"}}));
  EXPECT_FALSE(c.telnet || c.utf8 || !c.problem.empty());
}

TEST(LineCoding, TelnetAndUtf8) {
  for (const char* name : {"utf-8", "UTF-8", "utf8"}) {
    LineCoding c = ReadLineCoding(Env({{"WMBLS_TELNET", "1"}, {"WMBLS_CHARSET", name}}));
    EXPECT_TRUE(c.telnet && c.utf8) << name;
    EXPECT_EQ(c.problem, "");
  }
}

TEST(LineCoding, OtherValuesAreProblems) {
  EXPECT_NE(ReadLineCoding(Env({{"WMBLS_TELNET", "on"}})).problem, "");
  EXPECT_NE(ReadLineCoding(Env({{"WMBLS_CHARSET", "latin-1"}})).problem, "");
}

}  // namespace
}  // namespace wmbls
