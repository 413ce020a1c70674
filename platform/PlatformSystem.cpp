// Questions to the system and the hand-offs to the desktop (PlatformSystem.h).
#include "platform/PlatformSystem.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/PlatformProcess.h"

namespace {

// Newer than every version the program compares with.
constexpr int kSystemVersion[3] = {26, 0, 0};

// The first line of a small file without its line break, or "".
std::string ReadFirstLine(const std::string& path) {
  // A file that cannot be opened needs no check of its own: getline then fails and the line stays
  // empty.
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// "<vendor> <device>" for the ids from a pci.ids list, or "".
std::string LookUpPciName(const char* listPath, const std::string& vendor, const std::string& device) {
  std::ifstream in(listPath);
  std::string line, vendorName;
  bool inVendor = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A line without a leading tab starts a vendor: four digits, two spaces, then the name from
    // index 6. Its devices follow with one tab, which moves their name to index 7.
    if (line[0] != '\t') {
      if (inVendor) break;  // the vendor's devices are over
      if (line.compare(0, 4, vendor) == 0 && line.size() > 6) {
        inVendor = true;
        vendorName = line.substr(6);
      }
    } else if (inVendor && line.size() > 7 && line[1] != '\t' && line.compare(1, 4, device) == 0) {
      // Lines with two tabs are subsystems of a device and were excluded above, as their digits
      // could be mistaken for a device id. A known vendor with an unknown device ends in "", so
      // the caller shows both ids instead.
      return vendorName + " " + line.substr(7);
    }
  }
  return std::string();
}

// A sysfs id "0x10de" as the four lower-case digits pci.ids uses.
std::string PciId(const std::string& text) {
  std::string id = text.compare(0, 2, "0x") == 0 ? text.substr(2) : text;
  // The character is taken as unsigned because tolower is undefined for negative values other than
  // EOF.
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
  return id;
}

}  // namespace

void PlatformSystemVersion(int* major, int* minor, int* patch) {
  *major = kSystemVersion[0];
  *minor = kSystemVersion[1];
  *patch = kSystemVersion[2];
}

bool PlatformAccessibilityTrusted() { return true; }

bool PlatformOpenWithDefaultApplication(const char* address) {
  if (!address || !*address) return false;
  const char* const argv[] = {"xdg-open", address, nullptr};
  // With its input at /dev/null the child cannot read from this program's terminal. True means
  // only that xdg-open started, not that it managed to open the address.
  const int pid = PlatformSpawn("xdg-open", argv, true, kSpawnNullInput, kSpawnInherit);
  if (pid < 0) return false;
  PlatformReapInBackground(pid);
  return true;
}

std::vector<std::string> PlatformDisplayAdapters(const char* sysRoot, const char* pciIdsPath) {
  std::vector<std::string> models;
  const std::string devices = std::string(sysRoot ? sysRoot : "/sys") + "/bus/pci/devices";
  const char* list = pciIdsPath;
  if (!list)
    list = ::access("/usr/share/misc/pci.ids", R_OK) == 0 ? "/usr/share/misc/pci.ids" : "/usr/share/hwdata/pci.ids";
  DIR* dir = ::opendir(devices.c_str());
  if (!dir) return models;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  ::closedir(dir);
  // readdir promises no order. The names are hexadecimal fields padded with zeros, so sorting them
  // as text gives bus order: "0000:00:02.0" comes before "0000:01:00.0".
  std::sort(names.begin(), names.end());  // bus order
  for (const std::string& name : names) {
    const std::string base = devices + "/" + name + "/";
    // The class file holds a number such as "0x030000", whose first two digits are the class. A
    // device whose class cannot be read gives "" and is skipped.
    if (ReadFirstLine(base + "class").compare(0, 4, "0x03") != 0) continue;
    const std::string vendor = PciId(ReadFirstLine(base + "vendor"));
    const std::string device = PciId(ReadFirstLine(base + "device"));
    std::string model = LookUpPciName(list, vendor, device);
    models.push_back(model.empty() ? vendor + ":" + device : model);
  }
  return models;
}

std::string PlatformLocalApplicationsFolder() {
  std::string first;
  // Only a value starting with '/' is used; a relative or empty first entry leads to the default.
  // "/opt/share/:/usr/share" gives "/opt/share/", and after the slash is dropped,
  // "/opt/share/applications".
  if (const char* dirs = std::getenv("XDG_DATA_DIRS"); dirs && *dirs == '/')
    first.assign(dirs, std::strcspn(dirs, ":"));
  if (first.empty()) first = "/usr/local/share";
  if (first.back() == '/') first.pop_back();
  return first + "/applications";
}
