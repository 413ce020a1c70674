// The display adapters read from sysfs and named by the PCI list.
#include "platform/PlatformSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testsupport/TestHome.h"

namespace {

// Builds one device the way sysfs shows it: a directory per slot whose class, vendor and device
// files each hold one value and a newline. A failed ASSERT here leaves only this helper, so the
// calling test still runs on.
void AddPciDevice(const std::string& root, const char* slot, const char* cls, const char* vendor, const char* device) {
  const std::string dir = root + "/bus/pci/devices/" + slot;
  ASSERT_EQ(pwtest::RunProgram({"mkdir", "-p", dir}).size(), 0u);
  pwtest::WriteFileText(dir + "/class", std::string(cls) + "\n");
  pwtest::WriteFileText(dir + "/vendor", std::string(vendor) + "\n");
  pwtest::WriteFileText(dir + "/device", std::string(device) + "\n");
}

TEST(PlatformSystem, DisplayAdaptersFromSysfsNamedByThePciList) {
  const std::string root = pwtest::MakeTempDir("sys");
  // The device id is in upper case here and in lower case in the list (3e9b), so the name is found
  // only if case is ignored.
  AddPciDevice(root, "0000:00:02.0", "0x030000", "0x8086", "0x3E9B");
  AddPciDevice(root, "0000:00:03.0", "0x020000", "0x8086", "0x100e");  // network: not listed
  // Classes 0x0300, 0x0302 and 0x0380 are all listed; they share the leading 03, where the network
  // device has 02.
  AddPciDevice(root, "0000:01:00.0", "0x030200", "0x10de", "0x1c82");
  AddPciDevice(root, "0000:02:00.0", "0x038000", "0x1234", "0x1111");  // unknown ids
  const std::string ids = root + "/pci.ids";
  pwtest::WriteFileText(ids,
                        "# comment\n"
                        "10de  NVIDIA Corporation\n"
                        "\t1c81  GP107 [GeForce GTX 1050]\n"
                        "\t1c82  GP107 [GeForce GTX 1050 Ti]\n"
                        "\t\t1043 8613  subsystem line\n"
                        "8086  Intel Corporation\n"
                        "\t3e9b  CoffeeLake-H GT2 [UHD Graphics 630]\n");
  const auto models = PlatformDisplayAdapters(root.c_str(), ids.c_str());
  ASSERT_EQ(models.size(), 3u);
  // Results follow the slot order, not the list's, where 10de comes first.
  EXPECT_EQ(models[0], "Intel Corporation CoffeeLake-H GT2 [UHD Graphics 630]");
  EXPECT_EQ(models[1], "NVIDIA Corporation GP107 [GeForce GTX 1050 Ti]");
  // With no entry in the list, the ids stand in for the name, without their 0x.
  EXPECT_EQ(models[2], "1234:1111");
  EXPECT_TRUE(PlatformDisplayAdapters((root + "/missing").c_str(), ids.c_str()).empty());
}

}  // namespace
