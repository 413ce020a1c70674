// The related programs' table, the count of programs to offer and the
// offer at a closing of the main window.
#include "services/LRelatedPrograms.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/LProcess.h"
#include "foundation/LSharedSettings.h"
#include "services/LProductNames.h"
#include "services/LRelatedProgramsWindows.h"
#include "services/LUsageCounts.h"

namespace {

// The shipped table: only its end row, since none of the maker's other
// programs exists for this system.
LRelatedProgram g_shippedRows[1] = {};
LRelatedProgram* g_pRows = g_shippedRows;
// The programs chosen for installation: bit n for row n.
uint32_t g_relatedInstallMask = 0;

// The groups that make a user an administrator here.
bool IsAdminGroupName(const char* name) {
  return std::strcmp(name, "sudo") == 0 || std::strcmp(name, "admin") == 0 || std::strcmp(name, "wheel") == 0;
}

}  // namespace

LRelatedProgram* GetRelatedProgramsTable() { return g_pRows; }

void SetRelatedProgramsTable(LRelatedProgram* rows) { g_pRows = rows ? rows : g_shippedRows; }

int GetRelatedProgramCount() {
  int n = 0;
  while (n < kMaxRelatedRows && g_pRows[n].szTitle) ++n;
  return n;
}

uint32_t GetRelatedInstallMask() { return g_relatedInstallMask; }

void SetRelatedInstallMask(uint32_t mask) { g_relatedInstallMask = mask; }

int CountRelatedProgramsToOffer() {
  int count = 0;
  int rows = GetRelatedProgramCount();
  for (int i = 0; i < rows && count <= 3; ++i) {
    const LRelatedProgram& row = g_pRows[i];
    if (IsProductInstalled(row.szAppName)) continue;
    if (row.needsAdmin && !IsUserAdmin()) continue;
    ++count;
  }
  return count;
}

bool IsUserAdmin() {
  if (IsRunningAsRoot()) return true;
  long most = sysconf(_SC_NGROUPS_MAX);
  if (most <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(most) + 1);
  int n = getgroups(static_cast<int>(groups.size()), groups.data());
  if (n < 0) return false;
  for (int i = 0; i < n; ++i) {
    const group* entry = getgrgid(groups[static_cast<size_t>(i)]);
    if (entry && entry->gr_name && IsAdminGroupName(entry->gr_name)) return true;
  }
  return false;
}

void OfferRelatedPrograms() {
  char text[kShortTextSize];
  GetSharedSetting("Settings", "RelatedRuns", "0", text);
  char* end = nullptr;
  long runs = std::strtol(text, &end, 10);
  if (end == text) runs = 0;
  if (runs > 3 || runs < 0) return;
  char next[16];
  std::snprintf(next, sizeof next, "%ld", runs + 1);
  if (!SetSharedSetting("Settings", "RelatedRuns", next)) return;
  if (runs == 3 && CountRelatedProgramsToOffer() > 0 && IsSplitTestOn("CFRc")) RunRelatedProgramsOfferDialog();
}
