/*
 * Checks how ChooseSerialDevice turns a port number into a device path. The environment and the
 * tty listing are passed in as functions, so the answers don't depend on the machine's own ports.
 * An empty result means no device.
 */
#include "platform/serial_device.h"

#include <gtest/gtest.h>

#include <map>

namespace wmbls {
namespace {

// The lambda keeps its own copy of the map, so the temporary a test passes may be gone by the time
// of the lookup. A missing name gives nullopt, a name set to "" an empty string.
EnvLookup Env(const std::map<std::string, std::string>& values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TtyPortScan Scan(const std::vector<TtyPortEntry>& entries) {
  return [entries] { return entries; };
}

const EnvLookup kNoEnv = Env({});
const TtyPortScan kNoTtys = Scan({});

TEST(ChooseSerialDevice, PortZeroIsNoDevice) {
  EXPECT_EQ(ChooseSerialDevice(0, Env({{"WMBLS_COM1", "/dev/x"}}), kNoTtys), "");
}

TEST(ChooseSerialDevice, ComPortsAreTtyS0ToTtyS3) {
  EXPECT_EQ(ChooseSerialDevice(1, kNoEnv, kNoTtys), "/dev/ttyS0");
  EXPECT_EQ(ChooseSerialDevice(2, kNoEnv, kNoTtys), "/dev/ttyS1");
  EXPECT_EQ(ChooseSerialDevice(3, kNoEnv, kNoTtys), "/dev/ttyS2");
  EXPECT_EQ(ChooseSerialDevice(4, kNoEnv, kNoTtys), "/dev/ttyS3");
}

TEST(ChooseSerialDevice, EnvironmentNamesAnotherDevice) {
  // Ports 1 and 4 have no variable here and must keep their defaults.
  EnvLookup env = Env({{"WMBLS_COM2", "/dev/ttyUSB0"}, {"WMBLS_COM3", "/dev/pts/7"}});
  EXPECT_EQ(ChooseSerialDevice(1, env, kNoTtys), "/dev/ttyS0");
  EXPECT_EQ(ChooseSerialDevice(2, env, kNoTtys), "/dev/ttyUSB0");
  EXPECT_EQ(ChooseSerialDevice(3, env, kNoTtys), "/dev/pts/7");
  EXPECT_EQ(ChooseSerialDevice(4, env, kNoTtys), "/dev/ttyS3");
}

TEST(ChooseSerialDevice, EmptyVariableCountsAsUnset) {
  EXPECT_EQ(ChooseSerialDevice(1, Env({{"WMBLS_COM1", ""}}), kNoTtys), "/dev/ttyS0");
}

TEST(ChooseSerialDevice, StandardBaseAddressesAreTheComPorts) {
  EnvLookup env = Env({{"WMBLS_COM1", "/dev/pts/3"}});
  EXPECT_EQ(ChooseSerialDevice(1016, env, kNoTtys), "/dev/pts/3");  // 3F8h
  EXPECT_EQ(ChooseSerialDevice(1016, kNoEnv, kNoTtys), "/dev/ttyS0");
  EXPECT_EQ(ChooseSerialDevice(760, kNoEnv, kNoTtys), "/dev/ttyS1");   // 2F8h
  EXPECT_EQ(ChooseSerialDevice(1000, kNoEnv, kNoTtys), "/dev/ttyS2");  // 3E8h
  EXPECT_EQ(ChooseSerialDevice(744, kNoEnv, kNoTtys), "/dev/ttyS3");   // 2E8h
}

TEST(ChooseSerialDevice, StandardAddressWinsOverSysListing) {
  // 0x3F8 is 1016, so ttyS5 matches too, yet COM1's ttyS0 must be chosen.
  TtyPortScan scan = Scan({{"ttyS5", "0x3F8"}});
  EXPECT_EQ(ChooseSerialDevice(1016, kNoEnv, scan), "/dev/ttyS0");
}

TEST(ChooseSerialDevice, OtherAddressIsFoundInSys) {
  // ttyS6 stands before ttyS5 at the same address, so taking the first match in list order would
  // fail.
  TtyPortScan scan = Scan({{"ttyS0", "0x3F8"},
                           {"ttyS4", "0x0"},
                           {"ttyS6", "0x2A0\n"},
                           {"ttyS5", "0x2A0"},
                           {"ttyUSB0", "0x100"}});
  EXPECT_EQ(ChooseSerialDevice(0x2A0, kNoEnv, scan), "/dev/ttyS5");  // first by name
  EXPECT_EQ(ChooseSerialDevice(0x100, kNoEnv, scan), "");            // only ttyS* count
  EXPECT_EQ(ChooseSerialDevice(0x2B0, kNoEnv, scan), "");
}

TEST(ChooseSerialDevice, UnknownAddressWithoutSysIsNoDevice) {
  // 5 is just past the COM numbers, so it counts as an address.
  EXPECT_EQ(ChooseSerialDevice(5, kNoEnv, kNoTtys), "");
  // A null scan must give no device rather than be called.
  EXPECT_EQ(ChooseSerialDevice(672, kNoEnv, nullptr), "");
}

TEST(ChooseSerialDevice, AddressIsTakenAsSixteenBits) {
  // -8 in sixteen bits is 65536 - 8 = 65528, or 0xFFF8.
  TtyPortScan scan = Scan({{"ttyS7", "0xFFF8"}});
  EXPECT_EQ(ChooseSerialDevice(-8, kNoEnv, scan), "/dev/ttyS7");
}

}  // namespace
}  // namespace wmbls
