// The Fax Settings dialog (LFaxSettings.h).
#include "app/settings/LFaxSettings.h"

#include <iterator>
#include <string>

#include "app/settings/LAddressChecks.h"
#include "foundation/LPreferences.h"
#include "services/LWebLinks.h"

namespace {

using namespace layout_kinds;

// Appears only in the balloon that refuses a bad entry; it is never stored or offered as a
// default.
constexpr const char* kExampleGateway = "fax.example.com";
// The maker's page of recommended gateways.
constexpr const char* kGatewaysPage = "+faxgateways";

// The link to the gateways page has no row here because its height depends on the character size;
// FaxSettingsLayout adds it in the gap between the gateway row and the separator.
constexpr LLayoutControl kFaxSettingsControls[] = {
    {kIdFaxExplanation, kLabel,
     "To send faxes you need an electronic gateway to send direct from your PC using email protocols.  Click on the "
     "recommended gateways link below for more information.",
     18, 14, 604, 55},
    {kIdFaxGatewayLabel, kLabel, "Gateway domain (after @):", 18, 99, 294, 21},
    {kIdFaxGateway, kText, nullptr, 320, 97, 302, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 161, 604, 1},
};

}  // namespace

const LLayoutTable kFaxSettingsTable{kFaxSettingsControls, std::size(kFaxSettingsControls), {177, 18, 522, 408}};

// The link starts at x 320 under the gateway box and ends with it at 622. With characters 13
// points high its height is 1.23 * 13 + 0.5 = 16.49, cut to 16.
void FaxSettingsLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kFaxSettingsTable);
  // The link is as high as a line of text input (1.23 character heights).
  w->AddHyperlink(kIdFaxGatewayLink, "Click here to see recommended gateways", nullptr, 0, x + 320, y + 129, 302,
                  static_cast<int>(1.23 * w->fCharHeightPoints + 0.5));
}

const LRecordDialogInfo kFaxSettingsDialogInfo{"Fax Settings", 640, 214, FaxSettingsLayout, "faxsettings", nullptr};

LFaxSettingsDialog::LFaxSettingsDialog() : LRecordDialog(kFaxSettingsDialogInfo) {}

void LFaxSettingsDialog::OnInitDialog() {
  char gateway[kShortTextSize];
  GetCurrentUserProfileString("Fax", "Gateway", "", gateway);
  SetControlText(kIdFaxGateway, gateway);
  // Starts empty so that the tests below read a defined string even when no address is written; an
  // empty url means there is no page to link to. The explanation then loses its sentence about the
  // link, and the link is hidden.
  char url[kShortTextSize] = "";
  MakeWebPageURL(url, kGatewaysPage);
  if (url[0])
    SetHyperLinkURL(this, kIdFaxGatewayLink, url);
  else  // no link to point at
    SetStaticText(kIdFaxExplanation,
                  "To send faxes you need an electronic gateway to send direct from your PC using email protocols.");
  ShowControl(kIdFaxGatewayLink, url[0] != '\0');
  // The help pages come with the program.
  ShowControl(kCmdHelp, true);
}

// An empty box is refused like a malformed domain, so a true result means that a gateway was
// stored.
bool LFaxSettingsDialog::OnOK() {
  char text[kShortTextSize];
  GetTrimmedControlText(kIdFaxGateway, text);
  const char* gateway = text[0] == '@' ? text + 1 : text;
  // A fax goes to <number>@<gateway>: the gateway must make such an address.
  if (gateway[0] && IsValidEmailAddress(("0@" + std::string(gateway)).c_str())) {
    SetProfileString("Fax", "Gateway", gateway);
    return true;
  }
  const std::string tip = std::string("Enter the gateway domain. For example to send a fax to [FaxNumber]@") +
                          kExampleGateway + " enter " + kExampleGateway + " as the domain.";
  ShowBubbleTip(&bubbleTip, kIdFaxGateway, tip.c_str(), 0, nullptr);
  return false;
}

bool RunFaxSettingsDialog(LNativeView parentView) {
  LFaxSettingsDialog dialog;
  return dialog.Run(parentView);
}
