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
#include "foundation/LXML.h"
#include "net/LHTTPClient.h"
#include "net/LSocket.h"

namespace {

constexpr const char* kListFileName = "FIList.xml";
constexpr const char* kRecordFileName = "FIData.xml";
// The port and OFX version of every institution from the directory.
constexpr int kDirectoryPort = 443;
constexpr int kDirectoryOFXVersion = 22;

// "<shared data folder>/<name>".
void SharedFilePath(char out[kShortTextSize], const char* name) {
  char folder[kShortTextSize];
  GetSharedDataFolder(folder);
  SNPrintf(out, kShortTextSize, "%s/%s", folder, name);
}

// The base address followed by the request (a '/' between them when the
// base lacks one).
void DirectoryURL(LString& out, const char* base, const char* request) {
  out.Set(base);
  if (out.IsEmpty() || out.c_str()[out.Length() - 1] != '/') out.Append("/");
  out.Append(request);
}

// Downloads one institution's record and adds it when it parses and names
// an https server.
void ImportInstitution(LTaskContext& task, LFinancialInstitutionsTable& table, const char* base,
                       const char* id) {
  // The id stands in the query percent-encoded, so that no character of it
  // can end the query or the request line.
  LString request("api.php?lookup=");
  for (const char* p = id; *p; ++p) AppendURLEncodedChar(request, *p);
  LString url;
  DirectoryURL(url, base, request.c_str());
  char path[kShortTextSize];
  SharedFilePath(path, kRecordFileName);
  if (DownloadURLToFile(task, url.c_str(), path) != kTaskDone) return;

  task.SetStatusTextF(1, "Institution id %s -- Parsing data...", id);
  LXMLNode root;
  char error[kShortTextSize] = "";
  if (LoadXMLFile(&root, &task, path, error) != 0 || error[0]) return;
  const LXMLNode* record = root.FindChild("institution");
  if (!record) return;
  char name[kShortTextSize], fid[kShortTextSize], org[kShortTextSize], server[kShortTextSize];
  record->GetChildText("name", "", name);
  record->GetChildText("fid", "", fid);
  record->GetChildText("org", "", org);
  record->GetChildText("url", "", server);
  if (!IsAcceptableOFXServerURL(server)) return;
  task.SetStatusTextF(1, "Institution id %s -- Importing data...", id);
  char key[kShortTextSize];
  table.AddInstitution(key, name, fid, org, server, "", kDirectoryPort, true, kDirectoryOFXVersion);
}

}  // namespace

const char* GetInstitutionDirectoryURL() { return PW_INSTITUTION_DIRECTORY_URL; }

int DownloadInstitutionDirectory(LTaskContext& task, LFinancialInstitutionsTable& table) {
  return DownloadInstitutionDirectoryFrom(task, table, GetInstitutionDirectoryURL());
}

int DownloadInstitutionDirectoryFrom(LTaskContext& task, LFinancialInstitutionsTable& table,
                                     const char* baseURL) {
  task.SetStatusText("Downloading financial institution list...", 1);
  char listPath[kShortTextSize];
  SharedFilePath(listPath, kListFileName);
  LString url;
  DirectoryURL(url, baseURL ? baseURL : "", "api.php?all=yes");
  if (!baseURL || !IsValidURL(baseURL) || strncasecmp(baseURL, "https://", 8) != 0 ||
      DownloadURLToFile(task, url.c_str(), listPath) != kTaskDone) {
    task.ReportError("Financial institution list could not be downloaded.");
    return kTaskFailed;
  }

  task.SetStatusText("Parsing financial institution list...", 1);
  LXMLNode root;
  char error[kShortTextSize] = "";
  const int loaded = LoadXMLFile(&root, &task, listPath, error);
  if (loaded == kTaskStopped) return kTaskStopped;
  if (loaded != 0 || error[0]) {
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
  if (count == 0) return kTaskDone;

  task.SetStatusText("Downloading data for institution:", 0);
  double progress = 0.0;
  for (bool more = it.Start(list, "institutionid"); more; more = it.Next()) {
    if (task.IsStopRequested()) return kTaskStopped;
    const LStringMap& attributes = it.pPosition->mapAttributes;
    const char* id = GetXMLAttributeText(attributes, "id", "");
    if (!*id) continue;
    task.SetStatusText(GetXMLAttributeText(attributes, "name", ""), 1);
    progress += 1.0 / count;
    task.SetProgress(progress);
    ImportInstitution(task, table, baseURL, id);
  }
  return kTaskDone;
}

int RestoreFinancialInstitutions(LTaskContext& task, LFinancialInstitutionsTable& table,
                                 const char* baseURL) {
  {
    LSQLWriteTransaction transaction(table.pStore);
    if (!transaction.IsActive() ||
        !ExecFormattedSQL(table.pStore, "UPDATE FinancialInstitutions SET Deleted = 1") ||
        !ExecFormattedSQL(table.pStore, "DELETE FROM Variables WHERE ID = 'HSFIUL'") ||
        !transaction.Commit())
      return kTaskFailed;
  }
  const int result = DownloadInstitutionDirectoryFrom(task, table, baseURL);
  table.StoreUrlDigest();
  return result;
}
