// The suite launcher: a modal dialog that presents the maker's programs of
// the catalogue (LSuiteCatalogue) by tab. A list of the tab's programs (title
// as a link to its page, its description and a "Run It Now" button while it
// is installed) above a "Featured Tasks" panel of up to three tasks picked at
// random; a search of the maker's site and links to its software list and
// newsletter. The two lists are drawn by the dialog's own panels.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "services/LSuiteCatalogue.h"
#include "toolkit/LDialog.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintContext.h"
#include "toolkit/views/LScrollPaintControl.h"

class LSuiteDialog;

// Control ids and commands of the dialog.
constexpr int kIdSuiteTabs = 101;
constexpr int kIdSuiteProducts = 102;
constexpr int kIdSuiteTasks = 103;
constexpr int kIdSuiteSearchIcon = 104;
constexpr int kIdSuiteSearchText = 105;
constexpr int kCmdSuiteSearch = 106;
constexpr int kIdSuiteMoreIcon = 107;
constexpr int kCmdSuiteMoreSoftware = 108;
constexpr int kIdSuiteNewsIcon = 109;
constexpr int kCmdSuiteNewsletter = 110;
constexpr int kCmdSuiteLogo = 113;
constexpr int kCmdSuiteTabChanged = 5012;
constexpr int kCmdSuiteLaunchMenu = 1001;

// Panel messages to the dialog.
constexpr int kSuiteMessageLaunch = 1;
constexpr int kSuiteMessageWebPage = 2;

struct LSuiteTaskNode {
  int top = 0, bottom = 0, left = 0, right = 0;  // the link, in the panel's pixels
  const LSuiteTaskRow* pTask = nullptr;
  const LSuiteCatalogRow* pProduct = nullptr;
};

struct LSuiteProductNode {
  int top = 0, bottom = 0, left = 0, right = 0;  // the row, in document pixels
  const LSuiteCatalogRow* pProduct = nullptr;
  int buttonTop = 0, buttonBottom = 0, buttonLeft = 0, buttonRight = 0;  // visible-area pixels
  bool bPressed = false;
  bool bButtonHovered = false;
  std::vector<LSuiteTaskNode> tasks;
  bool bInstalled = false;  // found installed when the node was made
};

// What both panels share: their list, fonts and the hovered node.
class LSuitePanel {
 public:
  virtual ~LSuitePanel() = default;
  // The three base fonts from the control's view; remembers the dialog.
  void SetFonts(LSuiteDialog* dialog, int id);
  // The tool tip of the panel's control (empty: none).
  void SetPanelTip(const char* text);

  std::vector<LSuiteProductNode> products;
  LGuiFont smallFont;      // size -2
  LGuiFont smallLinkFont;  // size -2, underlined
  LGuiFont headingFont;    // size +2, bold
  LGuiColorAlpha border = MakeColorAlpha(137, 140, 149);
  LSuiteDialog* pDialog = nullptr;
  int nControlId = 0;
  int nHoveredProduct = -1;  // index into products; -1 none
  int nHoveredTask = -1;     // index into the hovered product's tasks (task panel)
  bool bHover = false;
  std::string strTip;  // the tool tip shown now
};

// Adds the task row to the panel: its product's node (made once, in order of
// first appearance) gets the task. Nothing for an unknown product, or for
// this program's own while the dialog has a parent window.
void AddSuiteTask(LSuiteDialog* dialog, LSuitePanel* panel, const LSuiteTaskRow* task);
void FreeSuiteProducts(std::vector<LSuiteProductNode>& list);

class LSuiteProductPanel : public LScrollPaintControl, public LSuitePanel {
 public:
  void Paint(LPaintContext* context, int* height, int* width, bool measureOnly) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  // The row under the point (view pixels), and whether it is on its button.
  int RowAt(int x, int y, bool* onButton);
  void MakeFonts();

  LGuiFont titleFont, titleLinkFont, descriptionFont, buttonFont;
  bool bFontsMade = false;
};

class LSuiteTaskPanel : public LPaintControl, public LSuitePanel {
 public:
  void OnPaint(LPaintContext* context) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  // The (product, task) of the link under the point; false when none.
  bool LinkAt(int x, int y, int* product, int* task);
};

class LSuiteDialog : public LDialog {
 public:
  explicit LSuiteDialog(const char* startTab);
  ~LSuiteDialog() override;

  // Runs the dialog over the parent view (none: "has no parent").
  bool Run(LNativeView parentView);
  void OnInitDialog() override;
  void OnDestroy() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void OnLayout(int x, int y, int width, int height) override;
  // A panel's message: 1 launch the node's program, 2 open the row's page.
  void OnPanelMessage(int message, const LSuiteProductNode* product, const LSuiteTaskNode* task);

  void FillTabs();
  void FillPanels();
  // The "Launch..." menu for the hovered node at the point of the view.
  void ShowLaunchMenu(LNativeView view, int x, int y);
  void LaunchProduct(const LSuiteCatalogRow* row, const LSuiteTaskRow* task);
  // The current tab's label.
  void GetCurrentTabLabel(char out[kShortTextSize]);

  char szStartTab[kShortTextSize] = {};  // the tab to start on; empty: the one last shown
  time_t tOpened = 0;
  bool bNoParent = false;
  LSuiteTaskPanel taskPanel;
  LSuiteProductPanel productPanel;
  const LSuiteCatalogue* pCatalogue;  // the program's catalogue, not owned
  // The node remembered for the "Launch..." menu.
  const LSuiteCatalogRow* pMenuProduct = nullptr;
  const LSuiteTaskRow* pMenuTask = nullptr;
  std::vector<std::string> tabLabels;  // the tab strip's labels, in order
  int nClientWidth = 0;                // pixels, set by OnInitDialog
  int nClientHeight = 0;
};

// Counts the opening and runs the dialog over the view (may be none).
void RunSuiteDialog(LNativeView parentView, const char* startTab);
