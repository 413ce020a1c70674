// The directory download: "api.php?all=yes" gives the list, "api.php?lookup=
// <id>" each institution's record. Every server address taken from the
// directory later receives a bank password, so only https addresses are
// added, and the directory itself is fetched only over https.
#include "app/online/LInstitutionDirectory.h"

#include <strings.h>

#include <cstring>

#include "LBuildSettings.h"
#include "app/online/LOFXDownload.h"
#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LXML.h"
#include "net/LHTTPClient.h"
#include "net/LSocket.h"

namespace {

constexpr const char* kListFileName = "FIList.xml";
constexpr const char* kRecordFileName = "FIData.xml";
// The port and OFX version of every institution from the directory.
constexpr int kDirectoryPort = 443;
constexpr int kDirectoryOFXVersion = 22;

// "<shared data folder>/<name>", whole; the empty text when there is none.
void SharedFilePath(char out[kPathSize], const char* name) {
  char folder[kPathSize];
  GetSharedDataFolder(folder);
  out[0] = '\0';
  if (*folder) PathJoinWhole(out, kPathSize, folder, name);
}

// The base address followed by the request (a '/' between them when the
// base lacks one).
void DirectoryURL(LString& out, const char* base, const char* request) {
  out.Set(base);
  if (out.IsEmpty() || out.c_str()[out.Length() - 1] != '/') out.Append("/");
  out.Append(request);
}

// Downloads one institution's record; false when it did not download,
// does not parse or names no https server (it is then skipped).
bool ReadInstitution(LTaskContext& task, const char* base, const char* id, LDirectoryInstitution& out) {
  // The id stands in the query percent-encoded, so that no character of it
  // can end the query or the request line.
  LString request("api.php?lookup=");
  for (const char* p = id; *p; ++p) AppendURLEncodedChar(request, *p);
  LString url;
  DirectoryURL(url, base, request.c_str());
  char path[kPathSize];
  SharedFilePath(path, kRecordFileName);
  if (DownloadURLToFile(task, url.c_str(), path) != kTaskDone) return false;

  task.SetStatusTextF(1, "Institution id %s -- Parsing data...", id);
  LXMLNode root;
  char error[kShortTextSize] = "";
  if (LoadXMLFile(&root, &task, path, error) != kTaskDone || error[0]) return false;
  const LXMLNode* record = root.FindChild("institution");
  if (!record) return false;
  record->GetChildText("name", "", out.szName);
  record->GetChildText("fid", "", out.szFIId);
  record->GetChildText("org", "", out.szFIOrg);
  record->GetChildText("url", "", out.szFIUrl);
  if (!IsAcceptableOFXServerURL(out.szFIUrl)) return false;
  task.SetStatusTextF(1, "Institution id %s -- Importing data...", id);
  return true;
}

// Adds the institutions inside the caller's write transaction; false at
// the first that could not be written.
bool AddInstitutions(LFinancialInstitutionsTable& table, const std::vector<LDirectoryInstitution>& list) {
  for (const LDirectoryInstitution& fi : list) {
    char key[kShortTextSize];
    if (!table.AddInstitution(key, fi.szName, fi.szFIId, fi.szFIOrg, fi.szFIUrl, "", kDirectoryPort, true,
                              kDirectoryOFXVersion))
      return false;
  }
  return true;
}

constexpr const char* kNotStored = "The financial institutions could not be stored. Nothing was changed.";
constexpr const char* kKept = "The financial institutions were kept as they are.";
constexpr const char* kChangedMeanwhile =
    "The financial institutions were changed by another program while they were being replaced, or the data file "
    "holds database code (a trigger or a view) that Pursewell does not make.";

}  // namespace

const char* GetInstitutionDirectoryURL() { return PW_INSTITUTION_DIRECTORY_URL; }

LTaskResult DownloadInstitutionDirectory(LTaskContext& task, LFinancialInstitutionsTable& table) {
  return DownloadInstitutionDirectoryFrom(task, table, GetInstitutionDirectoryURL());
}

LTaskResult ReadInstitutionDirectory(LTaskContext& task, const char* baseURL, std::vector<LDirectoryInstitution>& out,
                                     int& listed) {
  out.clear();
  listed = 0;
  task.SetStatusText("Downloading financial institution list...", 1);
  char listPath[kPathSize];
  SharedFilePath(listPath, kListFileName);
  LString url;
  DirectoryURL(url, baseURL ? baseURL : "", "api.php?all=yes");
  const bool secure = baseURL && IsValidURL(baseURL) && strncasecmp(baseURL, "https://", 8) == 0;
  const LTaskResult downloaded = secure ? DownloadURLToFile(task, url.c_str(), listPath) : kTaskFailed;
  if (downloaded == kTaskStopped) return kTaskStopped;
  if (downloaded != kTaskDone) {
    task.ReportError("Financial institution list could not be downloaded.");
    return kTaskFailed;
  }

  task.SetStatusText("Parsing financial institution list...", 1);
  LXMLNode root;
  char error[kShortTextSize] = "";
  const LTaskResult loaded = LoadXMLFile(&root, &task, listPath, error);
  if (loaded == kTaskStopped) return kTaskStopped;
  if (loaded != kTaskDone || error[0]) {
    task.ReportErrorF("XML Parsing Error in list: %s", error);
    return kTaskFailed;
  }
  const LXMLNode* list = root.FindChild("institutionlist");
  if (!list) {
    task.ReportError("Could not find institutionlist element.");
    return kTaskFailed;
  }

  int count = 0;
  LXMLChildIterator it;
  for (bool more = it.Start(list, "institutionid"); more; more = it.Next())
    if (*GetXMLAttributeText(it.pPosition->mapAttributes, "id", "")) ++count;
  listed = count;
  if (count == 0) return kTaskDone;

  task.SetStatusText("Downloading data for institution:", 0);
  double progress = 0.0;
  for (bool more = it.Start(list, "institutionid"); more; more = it.Next()) {
    if (task.IsStopRequested()) {
      out.clear();
      return kTaskStopped;
    }
    const LStringMap& attributes = it.pPosition->mapAttributes;
    const char* id = GetXMLAttributeText(attributes, "id", "");
    if (!*id) continue;
    task.SetStatusText(GetXMLAttributeText(attributes, "name", ""), 1);
    progress += 1.0 / count;
    task.SetProgress(progress);
    LDirectoryInstitution fi;
    if (ReadInstitution(task, baseURL, id, fi)) out.push_back(fi);
  }
  return kTaskDone;
}

LTaskResult DownloadInstitutionDirectoryFrom(LTaskContext& task, LFinancialInstitutionsTable& table,
                                             const char* baseURL) {
  std::vector<LDirectoryInstitution> list;
  int listed = 0;
  const LTaskResult result = ReadInstitutionDirectory(task, baseURL, list, listed);
  if (result != kTaskDone || list.empty()) return result;
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive() || !AddInstitutions(table, list) || !transaction.Commit()) {
    task.ReportError(kNotStored);
    return kTaskFailed;
  }
  return kTaskDone;
}

LTaskResult RestoreFinancialInstitutions(LTaskContext& task, LFinancialInstitutionsTable& table) {
  const char* base = GetInstitutionDirectoryURL();
  if (!base || !*base) {
    task.ReportError(
        "No directory of financial institutions is set up in this copy of Pursewell. The financial "
        "institutions were kept as they are; add your bank's with \"Add new Financial Institution\".");
    return kTaskFailed;
  }
  return RestoreFinancialInstitutionsFrom(task, table, base);
}

LTaskResult RestoreFinancialInstitutionsFrom(LTaskContext& task, LFinancialInstitutionsTable& table,
                                             const char* baseURL) {
  std::vector<LDirectoryInstitution> list;
  int listed = 0;
  const LTaskResult result = ReadInstitutionDirectory(task, baseURL, list, listed);
  if (result != kTaskDone) return result;
  // A directory that gave nothing would leave no institution at all: the
  // ones there are stay, untrusted as they were.
  if (listed == 0) {
    task.ReportErrorF("The directory lists no financial institutions. %s", kKept);
    return kTaskFailed;
  }
  if (list.empty()) {
    task.ReportErrorF("%d of %d financial institutions in the directory could not be read. %s", listed, listed, kKept);
    return kTaskFailed;
  }
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive() || !table.DiscardAll()) {
    task.ReportError(kNotStored);
    return kTaskFailed;
  }
  // The discarded rows are the starting point the digest must hold for
  // (none live, none stored) before the directory's are written and signed:
  // a trigger or view in the book, or a row brought back to life, signs
  // nothing and the discard is undone with the rest.
  const LFinancialInstitutionsTable::LUrlDigestCheck check = table.CheckUrlDigestBeforeWrite();
  if (check == LFinancialInstitutionsTable::kUrlDigestChanged) {
    task.ReportErrorF("%s %s", kChangedMeanwhile, kKept);
    return kTaskFailed;
  }
  if (check != LFinancialInstitutionsTable::kUrlDigestHeld || !AddInstitutions(table, list) ||
      !table.StoreUrlDigest() || !transaction.Commit()) {
    task.ReportError(kNotStored);
    return kTaskFailed;
  }
  return kTaskDone;
}
