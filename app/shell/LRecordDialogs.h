// The application's record dialogs as the shell builds them: the
// institution dialog and the three password dialogs; and the layouts and
// descriptors of the transaction, investment, reconcile, category, payee,
// security and the two schedule dialogs, whose classes come with the
// subsystems that own their records (LTransactionDialog.h,
// LInvestmentDialog.h, LReconcileWindow.h, LCategoriesWindow.h,
// LPayeesWindow.h, LSecuritiesWindow.h, LScheduledTransactionsWindow.h,
// LScheduledInvestmentsWindow.h). Each runs under its descriptor (LDialogLayout.h) and
// lays out its controls by id from its layout table; what the dialogs do with
// their controls comes with the subsystems that own the records.
#pragma once
#include "app/shell/LDialogLayout.h"

// Layout callbacks.
void TransactionDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void InvestmentDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void ReconcileStartDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void CategoryDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void PayeeDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void SecurityDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void InstitutionDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void ScheduledTransactionDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void ScheduledInvestmentDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
void PasswordPromptLayout(LWindow* dialog, int x, int y, bool withButtons);
void ChangePasswordLayout(LWindow* dialog, int x, int y, bool withButtons);
void RemovePasswordLayout(LWindow* dialog, int x, int y, bool withButtons);

// Descriptors, help topics and OK texts.
extern const LRecordDialogInfo kTransactionDialogInfo;
extern const LRecordDialogInfo kInvestmentDialogInfo;
extern const LRecordDialogInfo kReconcileStartDialogInfo;
extern const LRecordDialogInfo kCategoryDialogInfo;
extern const LRecordDialogInfo kPayeeDialogInfo;
extern const LRecordDialogInfo kSecurityDialogInfo;
extern const LRecordDialogInfo kInstitutionDialogInfo;
extern const LRecordDialogInfo kScheduledTransactionDialogInfo;
extern const LRecordDialogInfo kScheduledInvestmentDialogInfo;
extern const LRecordDialogInfo kPasswordPromptDialogInfo;
extern const LRecordDialogInfo kChangePasswordDialogInfo;
extern const LRecordDialogInfo kRemovePasswordDialogInfo;

// The layout tables, for the dialogs and their tests.
extern const LLayoutTable kTransactionDialogTable;
extern const LLayoutTable kInvestmentDialogTable;
extern const LLayoutTable kReconcileStartDialogTable;
extern const LLayoutTable kCategoryDialogTable;
extern const LLayoutTable kPayeeDialogTable;
extern const LLayoutTable kSecurityDialogTable;
extern const LLayoutTable kInstitutionDialogTable;
extern const LLayoutTable kScheduledTransactionDialogTable;
extern const LLayoutTable kScheduledInvestmentDialogTable;
extern const LLayoutTable kPasswordPromptTable;
extern const LLayoutTable kChangePasswordTable;
extern const LLayoutTable kRemovePasswordTable;

class LInstitutionDialog : public LRecordDialog {
 public:
  LInstitutionDialog() : LRecordDialog(kInstitutionDialogInfo) {}
};

// The three password dialogs (LLoginDialog, LPasswordDialog,
// LRemovePasswordDialog) are built on these descriptors in app/settings.
