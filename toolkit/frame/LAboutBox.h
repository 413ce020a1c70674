// The about box: the modal "About Pursewell" dialog of the main window. A
// tab bar selects between the About page (the program's icon, name,
// version, distributor and a link to the distributor's web page) and a
// read-only text page with the licence terms or the credits. The two texts
// are installed with the program (share/pursewell/resources/text/).
#pragma once
#include "foundation/LString.h"
#include "toolkit/LDialog.h"

// Control ids.
constexpr int kIdAboutIcon = 101;
constexpr int kIdAboutProductName = 102;
constexpr int kIdAboutVersion = 103;
constexpr int kIdAboutDistributor = 104;
constexpr int kIdAboutWebLink = 107;
constexpr int kIdAboutTabs = 108;
constexpr int kIdAboutText = 110;
// The tab bar's selection command.
constexpr int kCmdAboutTab = 108;

class LAboutBox : public LDialog {
 public:
  LAboutBox() = default;

  // Runs the box modally over the window of the view, 42.5 x 15 character
  // cells; true when it ended with 'ok  '.
  bool Run(LNativeView parentView);

  void OnInitDialog() override;
  void OnCommand(int command, int extraDetail) override;
  void OnActivate() override;

  LString strLicenseTerms;       // text of the "License Terms" tab
  LString strCredits;            // text of the "Credits" tab
  bool bAboutPageShown = false;  // the About page's controls are visible

 private:
  void ShowSelectedTab();
  void ShowAboutPage();
  void ShowTextPage(const LString& text);
};

// The distributor's web address from the shared settings (Distributor/URL):
// used when it is an http or https address with a host, else the program's
// own page on the product web host, or empty when that host is not
// configured (then the about box shows no link). A text without a scheme is
// taken as an http address.
void GetDistributorWebAddress(char out[kShortTextSize]);
// An installed text resource (resources/text/<name>); empty when missing.
void LoadTextResource(const char* name, LString* text);
