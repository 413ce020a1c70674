// A report leaving the program as a PDF file: saved where the user chooses,
// attached to an e-mail, or mailed to an e-mail-to-fax gateway as
// <fax number>@<gateway domain>.
//
// Not for the page layout (LReportPrint.h) nor for the transport
// (net/LMailDispatch.h).
#pragma once

#include <string>

#include "app/reports/LReportPrint.h"
#include "toolkit/LProgressDialog.h"

// Asks for a file ("Save As PDF", starting in Settings/SavePDFFolder) and
// writes the report's pages there; true when the file now holds them. A file
// another program holds locked, or one that cannot be written, is said so
// and an old file there stays as it was.
bool SaveReportAsPDF(LNativeView owner, LReportPrintJob* job, const char* suggestedName);

// The subject "<title> <subtitle>" (at most 259 bytes) and the body: the
// comment and an empty line when there is one, then the sentence saying what
// is attached.
void BuildReportEmailText(const char* title, const char* subtitle, const char* comment, char subject[kShortTextSize],
                          LString* body);

// Writes the report's PDF, named after the report (MakeReportFileName), into
// a new private folder of the cache folder (mode 0700, a name no other run
// shares; the file 0600), sends it with the message and
// removes the file again on every path but one: a message opened in the
// desktop's mail program keeps its file for that program to read, and a
// later report mail removes it once it is a day old.
class LReportEmailTask : public LProgressDialog {
 public:
  LReportEmailTask(const char* recipients, const char* subject, const LString& body, LReportPrintJob* job,
                   int paperCode);

  // kTaskDone sent (or opened in the mail program), kTaskStopped, or
  // kTaskFailed (the dialog showed why).
  LTaskResult RunTask() override;

  std::string strRecipients;
  std::string strSubject;
  LString strBody;
  LReportPrintJob* pJob;              // not owned
  int nPaperCode;                     // page format of the PDF (GetReportPaperCode)
  LTaskResult nResult = kTaskFailed;  // the run's result; failed until it ran
  bool bOpenedInMailProgram = false;  // the desktop's mail program took the message to send
};

// Mails the report to the recipients in the "Sending" progress dialog over
// the view; then says that it was sent or opened in the mail program, as a
// fax to the number when one is given (the recipients then being the
// number at the fax gateway). The dispatch result.
LTaskResult SendReportByEmail(LNativeView owner, LReport* report, const char* recipients, const char* comment,
                              const char* faxNumber = nullptr);

// The report's title made fit for a file name: no '/', '\\', ':', '*', '?',
// '"', '<', '>', '|' or control character (each becomes '-'), no blanks or
// dots at either end, at most 120 bytes (whole UTF-8 characters); "Report"
// when nothing is left.
std::string MakeReportFileName(const char* title);

// The address a fax to the number goes to through the gateway; empty when
// the two do not make a valid address.
std::string MakeFaxAddress(const char* number, const char* gateway);

// Puts the bytes in place of the file at the path under an exclusive lock
// (as WriteReportCSV and SaveReportAsPDF do); false, with an old file as it was and no empty file
// left behind, when that could not be done.
bool ReplaceReportFile(const char* path, const void* data, size_t size);
// Tells the user that the report could not be saved at the path.
void ShowReportNotSaved(LNativeView owner, const char* path, const char* heading);
