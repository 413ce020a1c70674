// The Payees window (every live payee by name, with adding, editing,
// deleting and finding payees) and the Add/Edit Payee dialog, whose OK can
// merge the payee into another payee of the same name. Both go through the
// payee operations of LPayees.h; neither runs SQL.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/kit/LRecordListWindow.h"
#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"

// The notes box of the Add/Edit Payee dialog (the name box is
// kPayeeNameControl).
constexpr int kPayeeNotesControl = 106;

// The Add/Edit Payee dialog's layout: the callback creates the controls of the
// table at their places (points from the origin), the standard buttons only
// with the flag; and the descriptor (title, size, help topic, OK text) the
// dialog runs under.
void PayeeDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kPayeeDialogTable;
extern const LRecordDialogInfo kPayeeDialogInfo;

class LPayeeDialog : public LRecordDialog {
 public:
  // key empty or "0": a new payee.
  LPayeeDialog(LProfile* document, const char* key);

  void OnInitDialog() override;
  // Saves the payee; a name that another payee has asks whether to replace
  // that payee. Stays open on a refused or unwritten save.
  bool OnOK() override;

  char szPayeeKey[kShortTextSize] = {};  // the payee edited; empty for a new one
  char szSavedKey[kShortTextSize] = {};  // after OK: the payee that holds the name
  LProfile* pDocument;                   // not owned
};

class LPayeesWindow : public LRecordListWindow {
 public:
  explicit LPayeesWindow(LProfile* document);

  void FillList() override;
  bool RunDialog(const char* key, char keyOut[kShortTextSize]) override;
  bool DeleteRecords(const std::vector<std::string>& keys) override;
  bool FindMatches(const char* text, std::vector<int64_t>* keys) override;
};

// The main window's windows: the list (true when the book changed while it
// was open) and the dialog of a new payee (true on OK).
bool RunPayeesWindow(const LShellWindowArgs& args);
bool RunAddPayeeDialog(const LShellWindowArgs& args);
