// The Securities window (every live security by name, with adding,
// editing, deleting and finding securities by name or symbol) and the
// Add/Edit Security dialog (name, symbol and price per share). Both go
// through the operations of LSecurities.h; neither runs SQL.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/kit/LRecordListWindow.h"
#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"

// The Add/Edit Security dialog's layout: the callback creates the controls of
// the table at their places (points from the origin), the standard buttons
// only with the flag; and the descriptor (title, size, help topic, OK text)
// the dialog runs under.
void SecurityDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kSecurityDialogTable;
extern const LRecordDialogInfo kSecurityDialogInfo;

class LSecurityDialog : public LRecordDialog {
 public:
  // key empty or "0": a new security.
  LSecurityDialog(LProfile* document, const char* key);

  void OnInitDialog() override;
  // Checks and saves the security; stays open on a refused or unwritten
  // save.
  bool OnOK() override;

  char szSecurityKey[kShortTextSize] = {};  // the security edited; empty for a new one
  char szSavedKey[kShortTextSize] = {};     // after OK: the key of the security saved
  LProfile* pDocument;                      // not owned
};

class LSecuritiesWindow : public LRecordListWindow {
 public:
  explicit LSecuritiesWindow(LProfile* document);

  void FillList() override;
  bool RunDialog(const char* key, char keyOut[kShortTextSize]) override;
  bool DeleteRecords(const std::vector<std::string>& keys) override;
  // The question, and which of the securities investments or schedules
  // still name.
  std::string DeleteQuestion(const std::vector<std::string>& keys) override;
  bool FindMatches(const char* text, std::vector<int64_t>* keys) override;
};

// The list as the main window opens it; true when the book changed while it
// was open.
bool RunSecuritiesWindow(const LShellWindowArgs& args);
