// The CSV field matching: two modal dialogs in which the user tells the
// program which column of a comma-separated file holds which field, one for
// the transactions of a bank or credit-card account ("Import Transactions
// from CSV") and one for the investment transactions of an investment
// account ("Import Investments from CSV"). The program's fields are listed
// on the left, each with a drop-down of the texts of the file's first line,
// which the list on the right previews. OK hands the map to the CSV import
// (LCSVImport.h), which reads the file and writes the book; the dialogs run
// no SQL.
#pragma once

#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "toolkit/LDialog.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// Controls of both dialogs.
constexpr int kIdCSVMatchIntro = 104;
constexpr int kIdCSVFieldList = 106;
constexpr int kIdCSVPreviewList = 107;
constexpr int kIdCSVFirstRow = 110;
constexpr int kIdCSVFirstRowLabel = 111;
// What the amounts' signs mean in a liability account (empty in others).
constexpr int kIdCSVSignNote = 112;
// The dialogs' size in points.
constexpr int kCSVMatchDialogWidth = 960;
constexpr int kCSVMatchDialogHeight = 407;

// The controls of either dialog at the origin; the standard button row when
// withButtons is set.
void CSVMatchDialogLayout(LWindow* dialog, int x, int y, bool withButtons);

// What the two dialogs share: the field list with its drop-downs, the
// preview, the first data row and OK's field map.
class LCSVMatchDialog : public LDialog, public LListViewExtColumnHandler {
 public:
  // investments: the investment fields, else the transaction fields.
  LCSVMatchDialog(LProfile* document, const char* accountKey, const char* path, bool investments);

  // Checks that the file can be read (its first record within the 5000 ms
  // lock wait), else tells the user why not (missing or unreadable, in use,
  // empty) and answers false without a dialog; then runs the dialog over
  // the view. True when OK imported.
  bool Run(LNativeView parentView);

  // The fields offered as last imported into the account when the file's
  // first line has as many fields, and the first data row: the one last
  // used, else 2 when the first line holds headings, else 1.
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnHelp() override;
  // Builds the map and imports; the dialog stays open after a message that
  // refuses the file.
  bool OnOK() override;
  void OnDropDownOpen(int listId, int dataColumn, int row) override;
  void OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex, const char* itemTitle) override;

 private:
  LProfile* pDocument;  // not owned
  char szAccountKey[kShortTextSize] = {};
  char szPath[kShortTextSize] = {};  // the CSV file
  bool bInvestments;                 // the investment fields
  LStringList lstHeadings;           // the fields of the file's first line
  int nFieldCount = 0;               // the number of fields of that line
  int nSkipLines = 0;                // records before the data: the row in 110, less 1, on OK
};

class LCSVTransactionMatchDialog : public LCSVMatchDialog {
 public:
  LCSVTransactionMatchDialog(LProfile* document, const char* accountKey, const char* path)
      : LCSVMatchDialog(document, accountKey, path, false) {}
};

class LCSVInvestmentMatchDialog : public LCSVMatchDialog {
 public:
  LCSVInvestmentMatchDialog(LProfile* document, const char* accountKey, const char* path)
      : LCSVMatchDialog(document, accountKey, path, true) {}
};

// The field matching of the account's kind over the file args.pszInput
// (the main window's Import from CSV file); true when it imported.
bool RunCSVMatchDialog(const LShellWindowArgs& args);
