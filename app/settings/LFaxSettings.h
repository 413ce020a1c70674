// The Fax Settings dialog: the domain of the e-mail-to-fax gateway that a
// fax is mailed to (<number>@<gateway>), kept as the preference Fax/Gateway.
#pragma once

#include "app/kit/LDialogLayout.h"

// Controls of the dialog.
constexpr int kIdFaxExplanation = 103;
constexpr int kIdFaxGateway = 107;
constexpr int kIdFaxGatewayLabel = 108;
constexpr int kIdFaxGatewayLink = 109;

class LFaxSettingsDialog : public LRecordDialog {
 public:
  LFaxSettingsDialog();

  // The stored gateway; the link to the page of recommended gateways,
  // hidden when the maker's web host is not set up.
  void OnInitDialog() override;
  // Stores the trimmed domain (without a leading '@') when it makes a valid
  // address after "0@"; otherwise a balloon with an example.
  bool OnOK() override;
};

void FaxSettingsLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kFaxSettingsTable;
extern const LRecordDialogInfo kFaxSettingsDialogInfo;

// Runs the dialog over the view; true when a gateway was stored.
bool RunFaxSettingsDialog(LNativeView parentView);
