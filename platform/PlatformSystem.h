// Questions to the system and the two hand-offs to the desktop: which system
// version to report, whether accessibility features may be used, opening an
// address or file with the user's default application, and the display
// adapters of the machine.
#pragma once

#include <string>
#include <vector>

// The system version the program works with. Linux has no version of the
// desktop system the program was first written for, so this is one fixed
// modern version, newer than every version the program compares with; every
// version-dependent choice therefore takes its modern branch. The kernel's
// version is never reported.
void PlatformSystemVersion(int* major, int* minor, int* patch);

// Linux desktops have no per-program accessibility permission: always true.
bool PlatformAccessibilityTrusted();

// Hands the address (a URL, a file URL) to xdg-open, started from an argument
// vector without a shell and found on PATH; the child is reaped in the
// background. True when it was started.
bool PlatformOpenWithDefaultApplication(const char* address);

// The display adapters (PCI class 03) under <sysRoot>/bus/pci/devices, each
// named "<vendor> <device>" from the PCI name list (pci.ids) when it knows
// the ids, else "<vendor id>:<device id>" in hexadecimal. sysRoot and
// pciIdsPath default to /sys and the system's list.
std::vector<std::string> PlatformDisplayAdapters(const char* sysRoot = nullptr, const char* pciIdsPath = nullptr);

// The system-wide folder where applications other than the user's own are
// installed: "applications" in the first folder of XDG_DATA_DIRS
// (/usr/local/share when it is unset).
std::string PlatformLocalApplicationsFolder();
