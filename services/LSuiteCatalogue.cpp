// The suite launcher's catalogue, program lookup and counts (LSuiteCatalogue.h).
#include "services/LSuiteCatalogue.h"

#include <strings.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "foundation/LSystemUtils.h"
#include "services/LServiceEndpoints.h"

namespace {

// Reads the tab-separated catalogue, finds and starts the programs it lists, counts their use in
// the preferences and builds the web addresses for them. GetSuiteCatalogue holds the one loaded
// copy, and the lookups hand out pointers into it, so a reload ends their validity. A row leads
// through FindSuiteProgram to an installed folder and on to LaunchSuiteProgram, or through
// MakeProductWebPageURL to a page. An address that cannot be built is left empty, which callers
// test before opening it.
constexpr const char* kUsage = "SuiteUsage";
// Ends in a separator because the record names are appended to it directly.
constexpr const char* kLinks = "SuiteUsage\\Links/";

std::string gCatalogueFile;  // set by tests; empty: the installed data file

// Empty fields between tabs are kept, but one after the last tab is lost: a product line with an
// empty description yields 5 fields, not 6, and is skipped by the loader.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Adds one to SuiteUsage/<key>.
void CountUsage(const char* key) { SetProfileInt(kUsage, key, GetProfileInt(kUsage, key, 0) + 1); }

}  // namespace

bool LoadSuiteCatalogue(const char* path, LSuiteCatalogue& out) {
  // Cleared before the file is opened, so a failed load leaves no rows of an earlier one.
  out = LSuiteCatalogue();
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Accepts files with CR LF line ends; the CR would otherwise stay in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    // Key and title are required, the other product fields may be empty. The first field exists
    // because empty lines were skipped above.
    if (f[0] == "product" && f.size() == 6 && !f[1].empty() && !f[2].empty())
      out.products.push_back({f[1], f[2], f[3], f[4], f[5]});
    else if (f[0] == "task" && f.size() == 4 && !f[1].empty() && !f[2].empty() && !f[3].empty())
      out.tasks.push_back({f[1], f[2], f[3]});
  }
  return true;
}

const LSuiteCatalogue& GetSuiteCatalogue() {
  static LSuiteCatalogue catalogue;
  static std::string loadedFrom;
  std::string path = gCatalogueFile;
  if (path.empty()) {
    char folder[kShortTextSize], file[kShortTextSize];
    GetResourcesFolder(folder, sizeof folder);
    PathJoin(file, folder, kSuiteCatalogueName);
    path = file;
  }
  // Reloads only when the path changes. The path is noted even after a failed load, so an
  // unreadable file leaves an empty catalogue and is not tried again.
  if (path != loadedFrom) {
    LoadSuiteCatalogue(path.c_str(), catalogue);
    loadedFrom = path;
  }
  return catalogue;
}

void SetSuiteCatalogueFileForTesting(const char* path) { gCatalogueFile = path ? path : ""; }

// The first row wins when a key occurs twice. The pointer holds as long as the catalogue's product
// list is unchanged.
const LSuiteCatalogRow* FindSuiteProduct(const LSuiteCatalogue& catalogue, const char* key) {
  for (const LSuiteCatalogRow& row : catalogue.products)
    if (strcasecmp(row.key.c_str(), key) == 0) return &row;
  return nullptr;
}

bool SuiteOffersOtherPrograms() {
  for (const LSuiteCatalogRow& row : GetSuiteCatalogue().products)
    if (strcasecmp(row.key.c_str(), kSuiteOwnKey) != 0) return true;
  return false;
}

bool FindSuiteProgram(const LSuiteCatalogRow& row, char out[kShortTextSize]) {
  // Emptied first, so a rejected name leaves no old path in the caller's buffer.
  out[0] = '\0';
  // An application name is one folder name: no path through it.
  if (row.appName.empty() || row.appName.find('/') != std::string::npos || row.appName[0] == '.') return false;
  return FindApplicationBundle(out, row.appName.c_str());
}

bool LaunchSuiteProgram(const LSuiteCatalogRow& row) {
  char tree[kShortTextSize], program[kShortTextSize];
  if (!FindSuiteProgram(row, tree)) return false;
  GetFirstExecutableInBundle(program, tree);
  // An empty path means the tree holds no executable, and nothing is started.
  return program[0] && LaunchProgram(program) == kTaskDone;
}

void CountSuiteLaunch(const char* key, const char* tab, const char* taskText, bool installed) {
  CountUsage(installed ? "ar" : "ai");
  char name[kShortTextSize] = "";
  // The name is both the position and the result: the empty one starts the walk, and each call
  // replaces it with the next record.
  while (GetNextProfileSubKey(kPreferenceCurrentUser, kLinks, name, name)) {
    char path[2 * kShortTextSize], lk[kShortTextSize], lt[kShortTextSize], lf[kShortTextSize];
    std::snprintf(path, sizeof path, "%s%s/", kLinks, name);
    GetCurrentUserProfileString(path, "lk", "", lk);
    GetCurrentUserProfileString(path, "lt", "", lt);
    GetCurrentUserProfileString(path, "lf", "", lf);
    // A record matches only when key, tab and task text are all equal, case included. A launch
    // from a product row has an empty text and so a record of its own.
    if (std::strcmp(lk, key) == 0 && std::strcmp(lt, tab) == 0 && std::strcmp(lf, taskText) == 0) {
      SetProfileInt(path, "lc", GetProfileInt(path, "lc", 0) + 1);
      return;
    }
  }
  LProfileKey links, record;
  CopyStringBounded(links.szPath, kLinks, sizeof links.szPath);
  // No record matched: a free number is taken for a new one, which starts with a count of 1.
  links.FindFreeNumberedSubKey(&record);
  CreateProfileKeyPath(kPreferenceCurrentUser, record.szPath);
  SetProfileString(record.szPath, "lk", key);
  SetProfileString(record.szPath, "lt", tab);
  SetProfileString(record.szPath, "lf", taskText);
  SetProfileString(record.szPath, "lc", "1");
}

void CountSuiteOpening(bool hasParent) { CountUsage(hasParent ? "oi" : "oe"); }

void AddSuiteOpenSeconds(int seconds) { SetProfileInt(kUsage, "os", GetProfileInt(kUsage, "os", 0) + seconds); }

void MakeProductWebPageURL(LString& url, const LSuiteCatalogRow& row) {
  url.Clear();
  // The leading '+' picks the host and is not part of the path: "+abc" gives "abc" on the product
  // host, "abc" the same path on the company host.
  const bool product = !row.webPath.empty() && row.webPath[0] == '+';
  char host[kShortTextSize];
  if (!GetServiceHost(product ? kServiceProductWeb : kServiceCompanyWeb, host)) return;
  LString path;
  for (char c : row.webPath.substr(product ? 1 : 0)) {
    // Slashes stay as they are so that nested folders remain a path.
    if (c == '/')
      path.AppendChar(c);
    else
      AppendURLEncodedChar(path, c);
  }
  char text[kShortTextSize];
  // snprintf returns the length the whole text needs. At or above the buffer's size the text was
  // cut, and the url stays empty instead of pointing to a wrong page.
  if (std::snprintf(text, sizeof text, "https://%s/%s/index.html?ref=qxvsuite", host, path.c_str()) >=
      static_cast<int>(sizeof text))
    return;
  url = text;
}

void MakeSuiteSearchURL(LString& url, const char* text) {
  url.Clear();
  char host[kShortTextSize], site[kShortTextSize];
  if (!GetServiceHost(kServiceScript, host)) return;
  GetServiceHost(kServiceCompanyWeb, site);
  LString encoded;
  for (const char* c = text; *c; ++c) {
    LString one;
    AppendURLEncodedChar(one, *c);
    // An escape that does not fit whole is dropped.
    if (encoded.nLength + one.nLength > kShortTextSize - 1) break;
    encoded.AppendString(one);
  }
  url = "https://";
  url.Append(host);
  url.Append("/cgi-bin/search.exe?q=");
  url.AppendString(encoded);
  url.Append("&site=");
  url.Append(site);
}
