// The suite launcher dialog and its two drawn panels (LSuiteDialog.h).
#include "services/LSuiteDialog.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LCodecs.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "services/LHelpTopics.h"
#include "services/LWebLinks.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LCocoaFrameServices.h"
#include "toolkit/frame/LPopupMenu.h"

namespace {

// Shows the catalogue's programs by tab, with a scrolling product list above a few randomly picked
// tasks, and starts a program or opens its page. FillTabs builds the tabs and FillPanels turns the
// current tab's tasks into nodes, grouped by product through AddSuiteTask. Painting stores each
// node's rectangles, and the mouse handlers test against them, so a hit is judged by the last
// paint. Panels report clicks to OnPanelMessage, and LaunchProduct does the start and its
// counting. Nodes point into the catalogue, which must outlive the dialog and stay unchanged while
// it is open.
int R(double v) { return static_cast<int>(std::lround(v)); }

LGuiColorAlpha Rgb(int r, int g, int b) { return MakeColorAlpha(r, g, b); }

// Text size in the context's current font, wrapped to the width when given.
void MeasureSuiteText(LPaintContext* c, const char* text, int width, float* w, float* h) {
  LDrawTextFormat format;
  // A width of zero or less means one unwrapped line in a box too wide to matter; callers that
  // want wrapping must pass at least 1.
  format.lineMode = width > 0 ? 1 : 0;
  c->MeasureText(w, h, text, LBoundingBox2T<float>{0, 0, width > 0 ? static_cast<float>(width) : 100000.f, 100000.f},
                 format);
}

// The button of a product row: a vertical gradient from the base colour
// (pressed darker, hovered lighter) with a grey border and a white caption.
void DrawSuiteButton(LPaintContext* c, const LSuiteProductNode& node, int r, int g, int b, const char* caption,
                     const LGuiFont& font, int originY) {
  if (node.bPressed) {
    // Adding 256 before the remainder keeps the result from going negative. The base 83, 215, 192
    // becomes 73, 175, 162.
    r = (r - 10 + 256) % 256, g = (g - 40 + 256) % 256, b = (b - 30 + 256) % 256;
  } else if (node.bButtonHovered) {
    // The sum wraps instead of stopping at the top: 215 gives 245, but a base above 225 would turn
    // dark, as 230 gives 4.
    r = (r + 30) % 256, g = (g + 30) % 256, b = (b + 30) % 256;
  }
  // Needs the cap, since a hovered green of 245 would come to 257. The darker end only shrinks and
  // needs none.
  auto lighter = [](int v) { return std::min(255, R(v * 1.05)); };
  auto darker = [](int v) { return R(v * 0.87); };
  // Paint has already taken the scroll offset out of the button's rectangle and passes 0 for
  // originY; passing the offset again would shift the button twice.
  const int x = node.buttonLeft, y = node.buttonTop + originY;
  const int w = node.buttonRight - node.buttonLeft, h = node.buttonBottom - node.buttonTop;
  c->FillGradientRect(Rgb(lighter(r), lighter(g), lighter(b)), Rgb(darker(r), darker(g), darker(b)), true, x, y, w, h);
  LGuiSolidPen pen;
  pen.color.rgb = node.bPressed ? LRGBColor{209, 209, 209} : LRGBColor{129, 130, 135};
  c->ApplyPen(pen);
  // The border runs one pixel outside the filled area, so it does not cover the gradient.
  c->DrawLine(x - 1, y - 1, x + w, y - 1);
  c->DrawLine(x + w, y - 1, x + w, y + h);
  c->DrawLine(x + w, y + h, x - 1, y + h);
  c->DrawLine(x - 1, y + h, x - 1, y - 1);
  c->ResetPen();
  c->SetFont(font);
  c->textColor = Rgb(255, 255, 255);
  c->DrawText(caption, kAlignCenter, kAlignCenter, 0, kTrimEllipsis, static_cast<float>(x), static_cast<float>(y),
              static_cast<float>(w), static_cast<float>(h), true);
}

}  // namespace

// ---- Panels ----

void LSuitePanel::SetFonts(LSuiteDialog* dialog, int id) {
  // Until this is set the panel neither paints nor reports clicks. The control must already exist,
  // because the fonts are made from its view.
  pDialog = dialog;
  nControlId = id;
  LNativeView view = FindControlById(dialog->hView, id);
  smallFont.InitSystemFont(view, -2, false, false);
  smallLinkFont.InitSystemFont(view, -2, false, true);
  headingFont.InitSystemFont(view, 2, true, false);
}

void LSuitePanel::SetPanelTip(const char* text) {
  // Mouse moves call this over and over; an unchanged text returns before the dialog's tip is set
  // again.
  if (!pDialog || strTip == std::string(text)) return;
  strTip = text;
  pDialog->SetToolTip(nControlId, text, nullptr, 0);
}

void AddSuiteTask(LSuiteDialog* dialog, LSuitePanel* panel, const LSuiteTaskRow* task) {
  const LSuiteCatalogRow* row = FindSuiteProduct(*dialog->pCatalogue, task->key.c_str());
  if (!row) return;
  // With a parent window this program is already running, so its own tasks are left out. They stay
  // when the launcher was opened without one.
  if (strcasecmp(row->key.c_str(), kSuiteOwnKey) == 0 && !dialog->bNoParent) return;
  // Rows can be compared by address because each lookup of a key returns the same row of the
  // catalogue. Several tasks of one product thus share a node.
  auto it = std::find_if(panel->products.begin(), panel->products.end(),
                         [row](const LSuiteProductNode& n) { return n.pProduct == row; });
  if (it == panel->products.end()) {
    LSuiteProductNode node;
    node.pProduct = row;
    char tree[kShortTextSize];
    // Looked up once when the node is made; LaunchProduct looks again at the time of the click.
    node.bInstalled = FindSuiteProgram(*row, tree);
    panel->products.push_back(std::move(node));
    // Adding to the list may move it and invalidate the iterator, so it is taken anew.
    it = panel->products.end() - 1;
  }
  LSuiteTaskNode link;
  link.pTask = task;
  link.pProduct = row;
  it->tasks.push_back(link);
}

void FreeSuiteProducts(std::vector<LSuiteProductNode>& list) { list.clear(); }

void LSuiteProductPanel::MakeFonts() {
  // Paint calls this each time, but the fonts are made once, on the first call after SetFonts has
  // named the dialog.
  if (bFontsMade || !pDialog) return;
  LNativeView view = FindControlById(pDialog->hView, nControlId);
  titleFont.InitSystemFont(view, 4, false, false);
  titleLinkFont.InitSystemFont(view, 4, false, true);
  descriptionFont.InitSystemFont(view, 0, false, false);
  buttonFont.InitSystemFont(view, 2, false, false);
  bFontsMade = true;
}

void LSuiteProductPanel::Paint(LPaintContext* c, int* height, int* width, bool measureOnly) {
  if (!pDialog) return;
  // Works in two modes. Measuring only adds up the height; real painting also stores the
  // rectangles that RowAt tests. Both use the same sums, so the scrolled height fits what is
  // drawn.
  MakeFonts();
  const double cw = pDialog->fCharWidthPixels, ch = pDialog->fCharHeightPixels;
  const int g = R(0.7 * ch), buttonHeight = R(1.8 * ch);
  const int client = GetClientWidth();
  // Leaves room for the left margin, the button and the gaps. The floor of 1 matters in a very
  // narrow panel: zero or less would make MeasureSuiteText measure a single unwrapped line.
  const int descriptionWidth = std::max(1, client - R(1.5 * cw) - R(13.5 * cw) - 4 * R(cw));
  // Added to document positions when drawing: scrolled down by 100, a row at 120 appears at 20.
  const int originY = -GetOriginY();
  if (!measureOnly)
    c->FillRect(LGuiSolidBrush(Rgb(255, 255, 255)), static_cast<float>(c->rect.x), static_cast<float>(c->rect.y),
                static_cast<float>(c->rect.width), static_cast<float>(c->rect.height));
  int y = g / 2;
  for (size_t i = 0; i < products.size(); ++i) {
    LSuiteProductNode& node = products[i];
    const bool hovered = bHover && nHoveredProduct == static_cast<int>(i);
    float tw = 0, th = 0, dw = 0, dh = 0;
    // Chosen before measuring as well as before drawing, so the height belongs to the font the
    // title is shown in.
    c->SetFont(hovered ? titleLinkFont : titleFont);
    MeasureSuiteText(c, node.pProduct->title.c_str(), client, &tw, &th);
    c->SetFont(descriptionFont);
    MeasureSuiteText(c, node.pProduct->description.c_str(), descriptionWidth, &dw, &dh);
    const int titleH = static_cast<int>(std::ceil(th)), descH = static_cast<int>(std::ceil(dh));
    // A short text still gets the height of its button. With g 10, title 20, description 30 and
    // button 26, the row is 10 + 51 = 61 high.
    const int h = g + std::max(titleH + descH + 1, buttonHeight);
    if (!measureOnly) {
      // The row's rectangle is kept in document coordinates, so scrolling does not change it.
      node.top = y;
      node.left = R(1.5 * cw);
      node.right = node.left + client;
      node.bottom = y + titleH + 1 + g + descH;
      // With cw = 8 and client = 600 the button runs from 472 to 584. The description starts at 12
      // and is 448 wide, ending at 460, so the two do not touch.
      node.buttonLeft = client - R(13.5 * cw) + R(1.5 * cw) - 4 * R(cw);
      node.buttonRight = client - 2 * R(cw);
      // Centred in the row and, unlike the row, kept in view coordinates. It holds for the scroll
      // position of this paint.
      node.buttonTop = y + h / 2 - buttonHeight / 2 - GetOriginY();
      node.buttonBottom = node.buttonTop + buttonHeight;
      c->SetFont(hovered ? titleLinkFont : titleFont);
      c->textColor = Rgb(17, 34, 204);
      c->DrawText(node.pProduct->title.c_str(), kAlignLeft, kAlignTop, 0, kTrimEllipsis, static_cast<float>(node.left),
                  static_cast<float>(y + originY), static_cast<float>(client - node.left), th, true);
      c->SetFont(descriptionFont);
      c->textColor = hovered ? Rgb(10, 48, 0) : Rgb(0, 0, 0);
      c->DrawText(node.pProduct->description.c_str(), kAlignLeft, kAlignTop, 1, kTrimNone,
                  static_cast<float>(node.left), static_cast<float>(y + originY + titleH + 1),
                  static_cast<float>(descriptionWidth), dh, true);
      // Installed programs run; the others are pointed to on the maker's site.
      if (node.bInstalled)
        DrawSuiteButton(c, node, 83, 215, 192, "Run It Now", buttonFont, 0);
      else
        DrawSuiteButton(c, node, 83, 215, 92, "Open App", buttonFont, 0);
    }
    y += std::max(titleH + 1 + descH + g, h);
  }
  // Either result may be null when the caller has no use for it.
  if (height) *height = y;
  if (width) *width = client;
}

int LSuiteProductPanel::RowAt(int x, int y, bool* onButton) {
  *onButton = false;
  // Rows are tested with this document position, buttons with the plain y, matching how Paint
  // stored them.
  const int docY = y + GetOriginY();
  for (size_t i = 0; i < products.size(); ++i) {
    const LSuiteProductNode& n = products[i];
    // Tested before the row because the button lies within the row's width; the other way round no
    // click would reach it.
    if (x >= n.buttonLeft && x < n.buttonRight && y >= n.buttonTop && y < n.buttonBottom) {
      *onButton = true;
      return static_cast<int>(i);
    }
    if (docY >= n.top && docY < n.bottom && x >= n.left && x < n.right) return static_cast<int>(i);
  }
  // No row was hit. Callers test for this before they index the list.
  return -1;
}

void LSuiteProductPanel::OnMouseMove(int x, int y) {
  bool onButton = false;
  const int row = RowAt(x, y, &onButton);
  // Goes over all rows, so the button the mouse has just left loses its highlight in the same
  // pass.
  for (size_t i = 0; i < products.size(); ++i) products[i].bButtonHovered = onButton && static_cast<int>(i) == row;
  nHoveredProduct = row;
  // Set together with the row's index, since Paint needs both to show a row as hovered.
  bHover = row >= 0;
  char tip[kShortTextSize] = "";
  if (row >= 0) {
    const LSuiteProductNode& node = products[static_cast<size_t>(row)];
    const char* format = !onButton         ? "Click to visit the webpage for %s"
                         : node.bInstalled ? "Click to run %s"
                                           : "Click to install and run %s";
    std::snprintf(tip, sizeof tip, format, node.pProduct->title.c_str());
  }
  // Off the rows the text is empty, which clears the last tip.
  SetPanelTip(tip);
  if (hView) RedrawView(PaintView());
}

void LSuiteProductPanel::OnMouseLeave() {
  SetPanelTip("");
  bHover = false;
  nHoveredProduct = -1;
  // Dropping the pressed state means that a press followed by leaving the panel no longer launches
  // on release.
  for (LSuiteProductNode& n : products) n.bPressed = n.bButtonHovered = false;
  if (hView) RedrawView(PaintView());
}

void LSuiteProductPanel::OnLButtonDown(int x, int y) {
  bool onButton = false;
  const int row = RowAt(x, y, &onButton);
  if (row < 0) return;
  // A button only goes down here and acts on release. The rest of the row opens the program's page
  // at once.
  if (onButton) {
    products[static_cast<size_t>(row)].bPressed = true;
    if (hView) RedrawView(PaintView());
  } else if (pDialog) {
    pDialog->OnPanelMessage(kSuiteMessageWebPage, &products[static_cast<size_t>(row)], nullptr);
  }
}

void LSuiteProductPanel::OnLButtonUp(int x, int y) {
  bool onButton = false;
  const int row = RowAt(x, y, &onButton);
  for (size_t i = 0; i < products.size(); ++i) {
    LSuiteProductNode& n = products[i];
    if (!n.bPressed) continue;
    n.bPressed = false;
    // The release counts only over the button that was pressed; sliding to another row's button
    // cancels the launch.
    if (onButton && row == static_cast<int>(i) && pDialog) {
      const LSuiteProductNode node = n;  // the dialog may refill the list
      pDialog->OnPanelMessage(kSuiteMessageLaunch, &node, nullptr);
      // Leaves the loop at once, because the list it runs over may have been replaced during the
      // call.
      return;
    }
  }
  if (hView) RedrawView(PaintView());
}

void LSuiteProductPanel::OnRButtonDown(int x, int y) {
  bool onButton = false;
  // ShowLaunchMenu takes its product from this index, so it is set before the menu opens. Beside a
  // button no menu is shown.
  nHoveredProduct = RowAt(x, y, &onButton);
  if (onButton && pDialog) pDialog->ShowLaunchMenu(PaintView(), x, y);
}

void LSuiteTaskPanel::OnPaint(LPaintContext* c) {
  if (!pDialog) return;
  const double cw = pDialog->fCharWidthPixels, ch = pDialog->fCharHeightPixels;
  const int oy = -GetOriginY();
  // The background and the frame fill the panel itself and ignore the scroll offset; only the
  // heading and the links are moved by it.
  c->FillRect(LGuiSolidBrush(Rgb(255, 255, 255)), 0, 0, static_cast<float>(width), static_cast<float>(height));
  LGuiSolidPen pen;
  pen.color.rgb = border.rgb;
  c->ApplyPen(pen);
  c->DrawLine(0, 0, width - 1, 0);
  c->DrawLine(width - 1, 0, width - 1, height - 1);
  c->DrawLine(width - 1, height - 1, 0, height - 1);
  c->DrawLine(0, height - 1, 0, 0);
  c->ResetPen();
  float hw = 0, hh = 0;
  c->SetFont(headingFont);
  MeasureSuiteText(c, "Featured Tasks", 0, &hw, &hh);
  c->textColor = Rgb(0, 0, 0);
  c->DrawText("Featured Tasks", kAlignLeft, kAlignTop, 0, kTrimNone, static_cast<float>(R(1.7 * cw)),
              static_cast<float>(2 + oy), hw + 1, hh, true);
  // The first link starts below the heading's measured height, so a larger system font pushes the
  // list down.
  int y = static_cast<int>(std::ceil(hh)) + R(0.2 * ch) + 2;
  const int bullet = R(0.7 * ch);
  for (size_t p = 0; p < products.size(); ++p) {
    LSuiteProductNode& product = products[p];
    // LinkAt skips the same product. The two tests must agree, or a task could be clickable
    // without being drawn.
    if (strcasecmp(product.pProduct->key.c_str(), kSuiteOwnKey) == 0) continue;
    for (size_t t = 0; t < product.tasks.size(); ++t) {
      LSuiteTaskNode& link = product.tasks[t];
      const bool hovered = bHover && nHoveredProduct == static_cast<int>(p) && nHoveredTask == static_cast<int>(t);
      // The dot is half of "bullet" wide and lowered to sit beside the text: with ch = 16, bullet
      // is 11, the dot 5 wide and 4 below the line's top.
      c->FillEllipse(LGuiSolidBrush(Rgb(0, 50, 198)), static_cast<float>(R(3 * cw)),
                     static_cast<float>(y + oy + 2 + (bullet > 4 ? bullet / 4 : 0)), static_cast<float>(bullet / 2),
                     static_cast<float>(bullet / 2));
      const int x = R(2 * cw) + R(3 * cw);
      float tw = 0, th = 0;
      c->SetFont(hovered ? smallLinkFont : smallFont);
      MeasureSuiteText(c, link.pTask->text.c_str(), 0, &tw, &th);
      c->textColor = hovered ? Rgb(30, 144, 0) : Rgb(0, 50, 198);
      // One pixel of extra width makes up for the fraction lost in measuring, so the last letter
      // is not cut.
      c->DrawText(link.pTask->text.c_str(), kAlignLeft, kAlignTop, 0, kTrimNone, static_cast<float>(x),
                  static_cast<float>(y + oy), tw + 1, th, true);
      c->SetFont(smallLinkFont);
      c->textColor = Rgb(30, 144, 0);
      float ow = 0, oh = 0;
      MeasureSuiteText(c, "Open App", 0, &ow, &oh);
      c->DrawText("Open App", kAlignLeft, kAlignTop, 0, kTrimNone,
                  static_cast<float>(x + static_cast<int>(std::ceil(tw)) + R(3.3 * cw)), static_cast<float>(y + oy),
                  ow + 1, oh, true);
      link.top = y;
      link.bottom = y + static_cast<int>(std::ceil(th));
      link.left = x;
      // Reaches to the panel's edge, so the "Open App" words after the task belong to the same
      // link.
      link.right = width;
      y += static_cast<int>(std::ceil(th)) + R(0.5 * ch);
    }
  }
}

bool LSuiteTaskPanel::LinkAt(int x, int y, int* product, int* task) {
  for (size_t p = 0; p < products.size(); ++p) {
    if (strcasecmp(products[p].pProduct->key.c_str(), kSuiteOwnKey) == 0) continue;
    for (size_t t = 0; t < products[p].tasks.size(); ++t) {
      const LSuiteTaskNode& l = products[p].tasks[t];
      // Right and bottom edges are excluded, so a point between two stacked links belongs to at
      // most one.
      if (l.bottom > l.top && y >= l.top && y < l.bottom && x >= l.left && x < l.right) {
        *product = static_cast<int>(p);
        *task = static_cast<int>(t);
        return true;
      }
    }
  }
  return false;
}

void LSuiteTaskPanel::OnMouseMove(int x, int y) {
  // LinkAt writes these only on a hit. Without one they stay -1 and clear the hover fields below.
  int p = -1, t = -1;
  bHover = LinkAt(x, y, &p, &t);
  nHoveredProduct = p;
  nHoveredTask = t;
  char tip[kShortTextSize] = "";
  // The test also guards the index, which is -1 when no link is under the mouse.
  if (bHover)
    std::snprintf(tip, sizeof tip, "Click to run %s", products[static_cast<size_t>(p)].pProduct->title.c_str());
  SetPanelTip(tip);
  if (hView) RedrawView(hView);
}

void LSuiteTaskPanel::OnMouseLeave() {
  SetPanelTip("");
  bHover = false;
  nHoveredProduct = nHoveredTask = -1;
  if (hView) RedrawView(hView);
}

void LSuiteTaskPanel::OnLButtonDown(int x, int y) {
  int p = -1, t = -1;
  if (!LinkAt(x, y, &p, &t) || !pDialog) return;
  // A copy, since the launch goes through the dialog, which may refill the list. Unlike the
  // product button, a task acts on the press.
  const LSuiteTaskNode link = products[static_cast<size_t>(p)].tasks[static_cast<size_t>(t)];
  pDialog->OnPanelMessage(kSuiteMessageLaunch, nullptr, &link);
}

void LSuiteTaskPanel::OnRButtonDown(int x, int y) {
  int p = -1, t = -1;
  // Sets the same hover fields as a mouse move, because ShowLaunchMenu reads the chosen task from
  // them.
  bHover = LinkAt(x, y, &p, &t);
  nHoveredProduct = p;
  nHoveredTask = t;
  if (bHover && pDialog) pDialog->ShowLaunchMenu(hView, x, y);
}

// ---- The dialog ----

LSuiteDialog::LSuiteDialog(const char* startTab) : pCatalogue(&GetSuiteCatalogue()) {
  // A null tab becomes an empty text, which FillTabs takes as a request for the tab stored last
  // time.
  CopyStringBounded(szStartTab, startTab ? startTab : "", sizeof szStartTab);
}

LSuiteDialog::~LSuiteDialog() = default;

bool LSuiteDialog::Run(LNativeView parentView) {
  // Must be set before the modal run: filling the panels during OnInitDialog already asks for it.
  bNoParent = parentView == nullptr;
  // The size is only a start; OnInitDialog works out the real one from the font's character size.
  return DoModalWithSize(parentView, 200, 200);
}

void LSuiteDialog::OnInitDialog() {
  // OnDestroy takes the time the dialog was open from this.
  tOpened = time(nullptr);
  SetTitle("QXV Software Suite");
  const double cw = fCharWidthPixels, ch = fCharHeightPixels;
  const int W = R(85 * cw), s = R(0.59 * ch), r = R(1.23 * ch);
  // The controls come first, because attaching the panels, making their fonts, the images and the
  // tips all find them by id.
  AddSubview(hView, NewTabBarView(this, kIdSuiteTabs, kCmdSuiteTabChanged));
  LPaintControlFlags scroller;
  scroller.bVerticalScroller = true;
  AddPaintControl(kIdSuiteProducts, 0, 0, 10, 10, &scroller);
  CreatePaintControl(kIdSuiteTasks);
  CreateImageControl(kIdSuiteSearchIcon);
  LInputFlags input;
  CreateTextInput(kIdSuiteSearchText, &input);
  CreatePushButton(kCmdSuiteSearch, "Search");
  SetDefaultButton(kCmdSuiteSearch);
  CreateImageControl(kIdSuiteMoreIcon);
  CreateHyperLink(kCmdSuiteMoreSoftware, "See more of our software");
  CreateImageControl(kIdSuiteNewsIcon);
  CreateHyperLink(kCmdSuiteNewsletter, "Subscribe to our newsletter");
  CreateImageControl(kCmdSuiteLogo);
  productPanel.Attach(this, kIdSuiteProducts);
  productPanel.SetFonts(this, kIdSuiteProducts);
  taskPanel.Attach(this, kIdSuiteTasks);
  taskPanel.SetFonts(this, kIdSuiteTasks);
  SetImageResource(kIdSuiteMoreIcon, 304);
  SetImageResource(kIdSuiteNewsIcon, 307);
  SetImageResource(kCmdSuiteLogo, 303);
  SetImageResource(kIdSuiteSearchIcon, 302);
  SetToolTip(kCmdSuiteMoreSoftware, "See the complete list of products made by QXV Software", nullptr, 0);
  SetToolTip(kCmdSuiteNewsletter, "Subscribe to our newsletter announcing new and updated products", nullptr, 0);
  SetToolTip(kCmdSuiteLogo, "Click to visit our website", nullptr, 0);
  nClientWidth = W;
  // These sums repeat those of OnLayout and must change with them. With ch = 16: s = 9, r = 20, T
  // = 330, C1 = 419, C2 = 457 and the height 544, exactly where the logo, 87 high from C2, ends.
  const int T = r + 6 * s + R(16 * ch), C1 = T + R(5 * ch) + s, C2 = C1 + r + 2 * s;
  nClientHeight = C2 + 3 * r + 3 * s;
  // The tabs are there before the first placement, so the strip is sized
  // for them.
  FillTabs();
  ResizeWindow(nClientWidth, nClientHeight, false);
  OnLayout(0, 0, nClientWidth, nClientHeight);
  FocusControl(kIdSuiteSearchText);
}

void LSuiteDialog::OnLayout(int, int, int, int) {
  if (!hView) return;
  const double cw = fCharWidthPixels, ch = fCharHeightPixels;
  // Places everything by the width fixed in OnInitDialog, not by the size passed in.
  const int W = nClientWidth, m = R(1.25 * cw), s = R(0.59 * ch), r = R(1.23 * ch);
  // Icons are squares no higher than a text row: with cw = 8 and ch = 16 the smaller of 32 and 20.
  const int k = std::min(R(4 * cw), r);
  const int list = R(16 * ch);
  MoveControl(kIdSuiteTabs, m, s, W - 2 * m, r + 2 * s);
  productPanel.MoveWindow(2 * m, r + 3 * s, W - 4 * m, list);
  const int T = r + 6 * s + list;
  MoveControl(kIdSuiteTasks, m, T, W - 2 * m, R(5 * ch));
  const int C1 = T + R(5 * ch) + s;
  MoveControl(kIdSuiteSearchIcon, m, C1, k, k);
  // The field ends one margin before the search button. The term (k - r) / 2 centres it on its
  // icon when the two heights differ.
  MoveControl(kIdSuiteSearchText, 2 * m + k, C1 + (k - r) / 2, W - 4 * m - k - R(12.5 * cw), r);
  MoveControl(kCmdSuiteSearch, W - m - R(12.5 * cw), C1, R(12.5 * cw), r);
  const int C2 = C1 + r + 2 * s;
  // Spans three rows with their gaps, beside both links, whose widths leave this column free.
  MoveControl(kCmdSuiteLogo, W - m - R(12 * cw), C2, R(12 * cw), 3 * (s + r));
  MoveControl(kIdSuiteMoreIcon, m, C2, k, k);
  MoveControl(kCmdSuiteMoreSoftware, 2 * m + k, C2 + (k - r) / 2 + 1, W - 3 * m - k - R(12 * cw), r);
  const int C3 = C2 + r + s / 2;
  MoveControl(kIdSuiteNewsIcon, m, C3, k, k);
  MoveControl(kCmdSuiteNewsletter, 2 * m + k, C3 + (k - r) / 2 + 1, W - 3 * m - k - R(12 * cw), r);
}

void LSuiteDialog::FillTabs() {
  LNativeView tabs = FindControlById(hView, kIdSuiteTabs);
  while (GetTabBarCount(tabs) > 0) RemoveTabBarTab(tabs, 0);
  // Holds one label for each tab in the same order, so the tab bar's index can be used on it
  // directly.
  tabLabels.clear();
  // A tab named by the caller wins over the stored one, and "Business" is the default when nothing
  // was stored.
  if (!szStartTab[0]) GetCurrentUserProfileString("Settings", "SelectedTab", "Business", szStartTab);
  const LSuiteCatalogRow* dictation = FindSuiteProduct(*pCatalogue, kSuiteDictationKey);
  char tree[kShortTextSize];
  const bool dictationInstalled = dictation && FindSuiteProgram(*dictation, tree);
  int selected = -1;
  for (const LSuiteTaskRow& task : pCatalogue->tasks) {
    if (strcasecmp(task.tab.c_str(), "Dictation") == 0 && !dictationInstalled) continue;
    // A tab of no known program would stay empty.
    if (!FindSuiteProduct(*pCatalogue, task.key.c_str())) continue;
    bool known = false;
    // Tabs come from the task rows, in the order of their first appearance. Labels that differ
    // only in case make one tab, with the first spelling.
    for (const std::string& label : tabLabels) known = known || strcasecmp(label.c_str(), task.tab.c_str()) == 0;
    if (known) continue;
    AddTabBarTab(tabs, task.tab.c_str());
    // The size before the label is added is the index the new tab will have.
    if (strcasecmp(task.tab.c_str(), szStartTab) == 0) selected = static_cast<int>(tabLabels.size());
    tabLabels.push_back(task.tab);
  }
  // A wanted tab that is not there, such as "Dictation" once its program is gone, falls back to
  // the first.
  SetTabBarCurrent(tabs, selected >= 0 ? selected : 0);
  FillPanels();
}

void LSuiteDialog::GetCurrentTabLabel(char out[kShortTextSize]) {
  // Stays empty when there are no tabs. FillPanels then finds no tasks, and OnDestroy stores
  // nothing.
  out[0] = '\0';
  const int tab = GetTabBarCurrent(FindControlById(hView, kIdSuiteTabs));
  if (tab >= 0 && tab < static_cast<int>(tabLabels.size()))
    CopyStringBounded(out, tabLabels[static_cast<size_t>(tab)].c_str(), kShortTextSize);
}

void LSuiteDialog::FillPanels() {
  char label[kShortTextSize];
  GetCurrentTabLabel(label);
  FreeSuiteProducts(productPanel.products);
  FreeSuiteProducts(taskPanel.products);
  // The old indexes refer to the lists just emptied; kept, they could pick a wrong row or none at
  // all.
  productPanel.nHoveredProduct = taskPanel.nHoveredProduct = taskPanel.nHoveredTask = -1;
  std::vector<const LSuiteTaskRow*> rows;
  for (const LSuiteTaskRow& task : pCatalogue->tasks) {
    // A task of a program the catalogue does not hold is ignored.
    if (strcasecmp(task.tab.c_str(), label) != 0 || !FindSuiteProduct(*pCatalogue, task.key.c_str())) continue;
    AddSuiteTask(this, &productPanel, &task);
    rows.push_back(&task);
  }
  // Featured tasks: up to three distinct rows at random.
  if (!g_bRandomSeeded) SeedRandom();
  // Never more than there are rows, or the loop below would not end. With no rows it does not run,
  // so the remainder by n is never taken with 0.
  const size_t n = rows.size(), picks = std::min<size_t>(n, 3);
  std::vector<size_t> taken;
  while (taken.size() < picks) {
    const size_t index = static_cast<size_t>(std::rand()) % n;
    // A row drawn twice is drawn again, so the picks are distinct.
    if (std::find(taken.begin(), taken.end(), index) != taken.end()) continue;
    taken.push_back(index);
    // A pick that AddSuiteTask refuses, such as this program's own task under a parent window,
    // still counts, so fewer than three may be shown.
    AddSuiteTask(this, &taskPanel, rows[index]);
  }
  // The new list starts at its top; a position kept from a longer tab could lie past its end.
  productPanel.ScrollToY(0);
  productPanel.UpdateDocumentSize();
  if (productPanel.hView) RedrawView(productPanel.PaintView());
  if (taskPanel.hView) RedrawView(taskPanel.hView);
}

void LSuiteDialog::ShowLaunchMenu(LNativeView view, int x, int y) {
  pMenuProduct = nullptr;
  pMenuTask = nullptr;
  // A task under the mouse goes first, as it also names the text to be counted; otherwise the
  // hovered product is taken.
  if (taskPanel.bHover && taskPanel.nHoveredProduct >= 0) {
    const LSuiteTaskNode& link = taskPanel.products[static_cast<size_t>(taskPanel.nHoveredProduct)]
                                     .tasks[static_cast<size_t>(taskPanel.nHoveredTask)];
    // Catalogue rows are remembered, not nodes, so they stay valid if the panels are refilled
    // before the command arrives.
    pMenuProduct = link.pProduct;
    pMenuTask = link.pTask;
  } else if (productPanel.nHoveredProduct >= 0) {
    pMenuProduct = productPanel.products[static_cast<size_t>(productPanel.nHoveredProduct)].pProduct;
  }
  if (!pMenuProduct) return;
  LPopupMenu menu;
  menu.Create(this, nullptr);
  menu.AddItem(kCmdSuiteLaunchMenu, "Launch...");
  // The choice comes back as kCmdSuiteLaunchMenu in OnCommand, which launches what was remembered
  // here.
  LPopupMenu::TrackAt(&menu, this, view, false, x, y);
}

void LSuiteDialog::LaunchProduct(const LSuiteCatalogRow* row, const LSuiteTaskRow* task) {
  if (!row) return;
  char label[kShortTextSize], tree[kShortTextSize];
  GetCurrentTabLabel(label);
  const bool installed = FindSuiteProgram(*row, tree);
  // Counted before the start is tried, so a program that is missing or fails to start is counted
  // as well.
  CountSuiteLaunch(row->key.c_str(), label, task ? task->text.c_str() : "", installed);
  if (installed && LaunchSuiteProgram(*row)) return;
  // Not installed here (or it would not start): the program's page says
  // where to get it.
  LString url;
  MakeProductWebPageURL(url, *row);
  LString text(
      "Pursewell Personal Finance Software cannot launch the program required to perform the selected task. Please "
      "go to ");
  // The address is empty when its host is not configured or it would be too long; the sentence
  // then names the site in words.
  text.Append(url.nLength ? url.c_str() : "the maker's web site");
  text.Append(" to download it and try again.");
  LMessageBox box(hView, text.c_str(), "Pursewell Personal Finance Software");
  box.style = kAlertStyleCritical;
  box.Show();
}

void LSuiteDialog::OnPanelMessage(int message, const LSuiteProductNode* product, const LSuiteTaskNode* task) {
  // A task brings its own product, so the task panel passes no product node. With neither there is
  // nothing to do.
  const LSuiteCatalogRow* row = task ? task->pProduct : product ? product->pProduct : nullptr;
  if (!row) return;
  if (message == kSuiteMessageLaunch) {
    LaunchProduct(row, task ? task->pTask : nullptr);
  } else {
    // Every message other than a launch opens the program's page, and nothing happens when that
    // has no address.
    LString url;
    MakeProductWebPageURL(url, *row);
    if (url.nLength) OpenURL(url.c_str());
  }
}

bool LSuiteDialog::OnOK() {
  // Posted as a command, so it takes the same path as a click on the button. The answer is false
  // with or without a search.
  if (HasFocus(kIdSuiteSearchText)) PostCommand(kCmdSuiteSearch);
  return false;
}

void LSuiteDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdSuiteSearch: {
      char text[kShortTextSize];
      GetTrimmedControlText(kIdSuiteSearchText, text);
      // An empty search is answered with a tip at the button, and no page opens.
      if (!text[0]) {
        ShowBubbleTip(&bubbleTip, kCmdSuiteSearch, "Please enter keywords to search for", 0, nullptr);
        return;
      }
      LString url;
      MakeSuiteSearchURL(url, text);
      if (url.nLength) OpenURL(url.c_str());
      return;
    }
    case kCmdSuiteMoreSoftware: {
      char page[kShortTextSize];
      MakeWebPageURL(page, "+software/index");
      if (page[0]) OpenURL(page);
      return;
    }
    case kCmdSuiteNewsletter:
      OpenNewsletterPage();
      return;
    case kCmdSuiteLogo: {
      char page[kShortTextSize];
      MakeWebPageURL(page, "+index");
      if (page[0]) OpenURL(page);
      return;
    }
    case kCmdSuiteTabChanged:
      // The tabs stay as they are; only the panels follow, with newly drawn featured tasks.
      FillPanels();
      return;
    case kCmdSuiteLaunchMenu:
      LaunchProduct(pMenuProduct, pMenuTask);
      // Cleared after use, so a later command without a new menu finds a null product and launches
      // nothing.
      pMenuProduct = nullptr;
      pMenuTask = nullptr;
      return;
    default:
      LDialog::OnCommand(command, extraDetail);
  }
}

void LSuiteDialog::OnHelp() { OpenHelpTopic("lqxvsuitedialoglxa"); }

void LSuiteDialog::OnDestroy() {
  char label[kShortTextSize];
  // Read before the base class ends the window, while the tab bar can still be asked. FillTabs
  // selects this label at the next opening.
  GetCurrentTabLabel(label);
  if (label[0]) SetProfileString("Settings", "SelectedTab", label);
  AddSuiteOpenSeconds(static_cast<int>(std::lround(difftime(time(nullptr), tOpened))));
  LDialog::OnDestroy();
}

void RunSuiteDialog(LNativeView parentView, const char* startTab) {
  // Counted before the dialog runs, so an opening is recorded however the dialog ends.
  CountSuiteOpening(parentView != nullptr);
  LSuiteDialog dialog(startTab);
  dialog.Run(parentView);
}
