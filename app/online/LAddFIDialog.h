// The Add Financial Institution dialog: a new institution's name, OFX FID
// and ORG, server address, port and bank id, stored protected with the
// institutions' integrity digest. Its layout table and descriptor
// (kInstitutionDialogInfo) are in LAddFIDialog.cpp; the account dialog's
// institution list opens it as LInstitutionDialog (LInstitutionDialog.h).
#pragma once

#include "app/kit/LDialogLayout.h"
#include "datastore/LDocument.h"

// Controls of the dialog.
constexpr int kIdFIName = 102;
constexpr int kIdFIId = 104;
constexpr int kIdFIOrg = 106;
constexpr int kIdFIUrl = 108;
constexpr int kIdFIPort = 110;
constexpr int kIdFIBankId = 112;

// The port a server address without one is reached on.
constexpr int kDefaultOFXPort = 443;

// The dialog's layout: the callback creates the controls of the table at their
// places (points from the origin), the standard buttons only with the flag;
// and the descriptor (title, size, help topic, OK text) the dialog runs under.
void InstitutionDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kInstitutionDialogTable;
extern const LRecordDialogInfo kInstitutionDialogInfo;

class LAddFIDialog : public LRecordDialog {
 public:
  // keyOut (260 bytes) receives the new row's key on OK.
  LAddFIDialog(LDataStore* store, char* keyOut);

  void OnInitDialog() override;
  // Refuses an empty name, an address that is not a valid https address
  // (the server receives the bank password) and a port outside 1-65535,
  // each with a balloon on its field; otherwise stores the institution.
  bool OnOK() override;
  void OnHelp() override;

  LDataStore* pStore;
  char* pKeyOut;
};
