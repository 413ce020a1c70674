// Reports as PDF files, by e-mail and by fax (LReportOutput.h). The report
// view calls these; they never call the view.
#include "app/reports/LReportOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/settings/LAddressChecks.h"
#include "app/settings/LEmailSettings.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "net/LMailDispatch.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
// How long the CSV and PDF writers wait for another program's lock, ms.
constexpr int kFileLockWaitMs = 1000;

constexpr const char* kTempPDFPrefix = "Pursewell-";
// A report PDF handed to the desktop's mail program is removed by a later
// report mail once it is this old (seconds).
constexpr time_t kMailProgramPDFLifetime = 24 * 60 * 60;
// The longest file name made from a report's title, in bytes before ".pdf".
constexpr size_t kMostFileNameBytes = 120;

// A new file "<name>.pdf" that only this user can read, in a new folder of
// the cache folder that no other run or thread shares; the file and its
// folder are removed when the object goes unless kept.
class LPrivateTempPDF {
 public:
  explicit LPrivateTempPDF(const std::string& name) {
    char caches[kShortTextSize];
    GetCachesFolder(caches);
    std::string pattern = std::string(caches) + "/" + kTempPDFPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return;  // mode 0700
    folder = pattern;
    const std::string file = folder + "/" + name + ".pdf";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    path = file;
  }
  ~LPrivateTempPDF() {
    if (keep) return;
    if (!path.empty()) std::remove(path.c_str());
    if (!folder.empty()) ::rmdir(folder.c_str());
  }
  LPrivateTempPDF(const LPrivateTempPDF&) = delete;
  LPrivateTempPDF& operator=(const LPrivateTempPDF&) = delete;

  std::string folder;  // the private folder; empty when none could be made
  std::string path;    // empty when no file could be made
  bool keep = false;   // the file outlives the object
};

// Removes the report PDFs (and their folders) of earlier mails that the
// desktop's mail program was given and has long read.
void RemoveOldMailProgramPDFs() {
  char caches[kShortTextSize];
  GetCachesFolder(caches);
  std::error_code error;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(caches, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kTempPDFPrefix, 0) != 0) continue;
    const bool folder = entry.is_directory(error) && !entry.is_symlink(error);
    if (!folder && entry.path().extension() != ".pdf") continue;
    const auto written = entry.last_write_time(error);
    if (error || now - written <= std::chrono::seconds(kMailProgramPDFLifetime)) continue;
    if (folder) {
      // Only what a mail left there: its PDF files, then the folder when
      // that leaves it empty.
      for (const auto& inner : std::filesystem::directory_iterator(entry.path(), error))
        if (inner.path().extension() == ".pdf" && inner.is_regular_file(error) && !inner.is_symlink(error))
          std::filesystem::remove(inner, error);
      ::rmdir(entry.path().c_str());
    } else {
      std::filesystem::remove(entry, error);
    }
  }
}

// Draws the report into the PDF file at the path, with the report's title
// as the document's; true when it was written whole.
bool WriteReportPDF(const char* path, LReportPrintJob* job, int paperCode) {
  LPDFPaintTarget target(path, paperCode, job->pReport ? job->pReport->szTitle : nullptr);
  if (!target.paintContext.context) return false;
  DrawReportPDF(&target, job);
  return target.Close();
}

}  // namespace

// ---- PDF file ----

bool SaveReportAsPDF(LNativeView owner, LReportPrintJob* job, const char* suggestedName) {
  char folder[kShortTextSize], documents[kShortTextSize];
  GetDocumentsFolder(documents);
  GetCurrentUserProfileString(kSettingsSection, "SavePDFFolder", documents, folder);
  char path[kShortTextSize];
  CopyStringBounded(path, suggestedName ? suggestedName : "Report", sizeof path);
  static const char kFilter[] = "PDF File\0*.pdf\0";
  if (!ShowSaveFilePanel(owner, path, "Save As PDF", folder, kFilter, "pdf")) return false;
  SetProfileString(kSettingsSection, "SavePDFFolder", folder);
  if (IsFileLocked(path)) {
    ShowMessageOk(owner, "The document is in use by another application and cannot be accessed", "Save to PDF");
    return false;
  }
  // The pages go to a private file first, so that the chosen file changes
  // only once the whole document exists.
  LPrivateTempPDF temporary("Report");
  LString bytes;
  const bool drawn = !temporary.path.empty() && WriteReportPDF(temporary.path.c_str(), job, GetReportPaperCode(*job)) &&
                     ReadWholeFile(temporary.path.c_str(), bytes);
  if (drawn && ReplaceReportFile(path, bytes.c_str(), bytes.nLength)) return true;
  ShowReportNotSaved(owner, path, "Save to PDF");
  return false;
}

// ---- E-mail ----

void BuildReportEmailText(const char* title, const char* subtitle, const char* comment, char subject[kShortTextSize],
                          LString* body) {
  SNPrintf(subject, kShortTextSize, "%s %s", title, subtitle);
  std::string text;
  if (comment && *comment) text = std::string(comment) + "\r\n\r\n";
  text += std::string(title) + " " + subtitle +
          " is attached to this email.\r\n\r\nThis report has been generated automatically by Pursewell Personal "
          "Finance Software. ";
  body->Assign(text.c_str());
}

LReportEmailTask::LReportEmailTask(const char* recipients, const char* subject, const LString& body,
                                   LReportPrintJob* job, int paperCode)
    : LProgressDialog("Sending"), strRecipients(recipients), strSubject(subject), pJob(job), nPaperCode(paperCode) {
  strBody.Assign(body.c_str());
}

LTaskResult LReportEmailTask::RunTask() {
  SetStatusText("Sending Email", 0);
  SetStatusText(strRecipients.c_str(), 1);
  if (IsStopRequested()) return nResult = kTaskStopped;
  RemoveOldMailProgramPDFs();
  LPrivateTempPDF pdf(MakeReportFileName(pJob->pReport ? pJob->pReport->szTitle : ""));
  if (pdf.path.empty() || !WriteReportPDF(pdf.path.c_str(), pJob, nPaperCode)) {
    ReportError("The report could not be written as a PDF file for the email. The disk may be full.");
    return nResult = kTaskFailed;
  }
  // A stop while the pages were drawn sends nothing.
  if (IsStopRequested()) return nResult = kTaskStopped;
  SetDefaultEmailSettings();
  LEmailRequest request;
  request.strRecipients.Assign(strRecipients.c_str());
  request.strSubject.Assign(strSubject.c_str());
  request.strBody.Assign(strBody.c_str());
  const char* attachments[] = {pdf.path.c_str()};
  request.ppAttachments = attachments;
  request.nAttachmentCount = 1;
  GetCurrentUserProfileString("Email", "ReplyToEmail", "", request.szSender);
  nResult = SendEmail(*this, request);
  bOpenedInMailProgram = request.bOpenedInMailProgram;
  // The mail program reads the attachment when it gets to it, maybe after
  // xdg-email has returned: the file stays for a day (only this user can
  // read it) and a later report mail removes it.
  if (nResult == kTaskDone && bOpenedInMailProgram) pdf.keep = true;
  return nResult;
}

std::string MakeReportFileName(const char* title) {
  std::string name;
  for (const char* p = title ? title : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    name += c < 32 || c == 127 || std::strchr("/\\:*?\"<>|", c) ? '-' : *p;
  }
  // No leading dot (a hidden file) and no blanks or dots at either end.
  const size_t first = name.find_first_not_of(" .");
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" .") - first + 1);
  char bounded[kMostFileNameBytes + 1];
  StrlcpyUTF8(bounded, name.c_str(), sizeof bounded);
  name = bounded;
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() ? std::string("Report") : name;
}

LTaskResult SendReportByEmail(LNativeView owner, LReport* report, const char* recipients, const char* comment,
                              const char* faxNumber) {
  char subject[kShortTextSize];
  LString body;
  BuildReportEmailText(report->szTitle, report->szSubtitle, comment, subject, &body);
  LReportPrintJob job(report->pProfile, report);
  LReportEmailTask task(recipients, subject, body, &job, GetReportPaperCode(job));
  task.nResult = kTaskFailed;
  task.Run(owner);
  if (task.nResult != kTaskDone) return task.nResult;
  char text[kShortTextSize * 3];
  if (faxNumber && task.bOpenedInMailProgram)
    SNPrintf(text, sizeof text,
             "The fax of the report to %s was opened in your mail program as a new message to %s. Send it from "
             "there.",
             faxNumber, recipients);
  else if (faxNumber)
    SNPrintf(text, sizeof text, "The report was sent as a fax to %s, by email to %s.", faxNumber, recipients);
  else if (task.bOpenedInMailProgram)
    SNPrintf(text, sizeof text,
             "The report was opened in your mail program as a new message to %s. Send it from there.", recipients);
  else
    SNPrintf(text, sizeof text, "The report was sent to %s.", recipients);
  ShowMessageOk(owner, text, faxNumber ? "Fax" : "Email");
  return kTaskDone;
}

std::string MakeFaxAddress(const char* number, const char* gateway) {
  const std::string address = std::string(number ? number : "") + "@" + (gateway ? gateway : "");
  const bool digits = number && *number && number[std::strspn(number, "0123456789")] == '\0';
  return digits && IsValidEmailAddress(address.c_str()) ? address : std::string();
}

bool ReplaceReportFile(const char* path, const void* data, size_t size) {
  const bool existed = FileExists(path);
  if (ReplaceFileLocked(path, data, size, kFileLockWaitMs)) return true;
  // The lock made an empty file where there was none: it goes again.
  LString left;
  if (!existed && ReadWholeFile(path, left) && left.nLength == 0) std::remove(path);
  return false;
}

void ShowReportNotSaved(LNativeView owner, const char* path, const char* heading) {
  char text[kShortTextSize * 2];
  SNPrintf(text, sizeof text,
           "The report could not be saved to \"%s\". The file may be in use, the folder may not allow writing, "
           "or the disk may be full. An existing file was left as it was.",
           path);
  ShowMessageOk(owner, text, heading);
}
