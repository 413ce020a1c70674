// The native side of the dialog services: the progress window's bar and
// icon, tip windows and tool tips, and the file panels over Qt's own
// (non-native) file dialog.
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTabViewImpl.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LGuiImage.h"

// Creates and drives the native views behind the dialog services, and runs the file panels.
// Progress bars and tips are passed around as plain views; each call looks up the real type and
// does nothing when the view is of another kind. A file panel takes its settings from an
// LFilePanelRun, which also carries the answer back: RunNativeFilePanel sets up the dialog, adds
// the group box, sizes the panel, runs it and stores the path and group.
LNativeView NewProgressBarView(int x, int y, int width, int height, int id) {
  auto* bar = new LCocoaProgressBarImpl(QRect(x, y, width, height));
  SetViewTag(bar, id);
  return bar;
}

void SetProgressBarViewValue(LNativeView view, double percent) {
  if (auto* bar = dynamic_cast<LCocoaProgressBarImpl*>(view)) bar->setDoubleValue(percent);
}

void SetProgressBarViewIndeterminate(LNativeView view, bool indeterminate) {
  if (auto* bar = dynamic_cast<LCocoaProgressBarImpl*>(view)) bar->enableIndeterminate(indeterminate);
}

// A picture that can't be loaded leaves an empty label with its tag and place, so the result is
// not null. The label has no parent yet.
LNativeView NewImageView(int x, int y, int width, int height, int id, int resourceId) {
  auto* label = new QLabel();
  label->setGeometry(x, y, width, height);
  SetViewTag(label, id);
  double scale = std::max(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
  LGuiCocoaImage picture;
  // The picture is loaded in device pixels and then marked with the scale: a 64 by 64 view at
  // scale 2 loads 128 by 128 and still shows it at 64 by 64.
  if (resourceId > 0 &&
      picture.LoadResourceSized(resourceId, static_cast<int>(width * scale), static_cast<int>(height * scale))) {
    QPixmap pixmap = QPixmap::fromImage(*picture.GetNativeImage());
    pixmap.setDevicePixelRatio(scale);
    label->setPixmap(pixmap);
  }
  return label;
}

LNativeView GetModalWindowContentView() {
  LCocoaWindowBase* window = LCocoaWindowBase::currentModalWindow();
  return window ? window->contentView() : nullptr;
}

LNativeView NewTooltipWindow(LNativeView ownerView, bool bubble) {
  return new LCocoaTooltipImpl(QString(), bubble, ownerView ? ownerView->window() : nullptr);
}

bool TooltipWindowExists(LNativeView tip) { return LCocoaTooltipImpl::fromWidget(tip) != nullptr; }

void DeleteTooltipWindow(LNativeView tip) { delete LCocoaTooltipImpl::fromWidget(tip); }

void AttachTooltipToWindowOf(LNativeView tip, LNativeView view) {
  LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip);
  if (!impl || !view) return;
  QWidget* window = view->window();
  if (impl->parentWidget() != window) {
    // The flags are passed again because setParent with a parent alone would turn the tip into a
    // child drawn inside the window. Changing the parent also hides a widget, hence the test
    // above.
    impl->setParent(window, impl->windowFlags());
  }
  impl->setParentWindow(window);
}

void SetTooltipText(LNativeView tip, const char* text) {
  if (LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip)) impl->setText(MakeNSString(text));
}

void MoveTooltipToControl(LNativeView tip, LNativeView control) {
  if (LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip)) impl->moveToControl(control);
}

void MoveTooltipToScreenPixel(LNativeView tip, int x, int y) {
  if (LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip)) impl->moveToScreenPixel(x, y);
}

void ShowTooltipWindow(LNativeView tip) {
  if (LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip)) impl->show();
}

void HideTooltipWindow(LNativeView tip) {
  if (LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip)) impl->hide();
}

bool IsTooltipWindowShown(LNativeView tip) {
  LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip);
  return impl && impl->isShown();
}

void SetViewToolTipText(LNativeView view, const char* text) {
  if (view) view->setToolTip(ToolTipText(MakeNSString(text)));
}

void ClientPixelToScreenPixel(LNativeView windowView, int x, int y, int* screenX, int* screenY) {
  *screenX = x;
  *screenY = y;
  // Without a view the client position is returned unchanged.
  if (!windowView) return;
  QPoint global = windowView->mapToGlobal(QPoint(0, 0));
  LScreenList screens = GetScreenList();
  int screen = GetScreenIndexOfView(windowView);
  // Only the view's top left corner is converted, as a 1 by 1 rectangle; x and y are pixels
  // already and are added afterwards. An origin of (200, 100) and a position of (10, 5) give (210,
  // 105).
  LPixelRect origin = ScreenRectToPixelRect(screens, screen, LPointRect{double(global.x()), double(global.y()), 1, 1});
  *screenX = origin.left + static_cast<int>(x);
  *screenY = origin.top + static_cast<int>(y);
}

namespace {

// The group pop-up of an open or save panel: the panel's own file-type box,
// labelled "Enable:" or "Format:", which narrows the files the panel offers
// to the chosen group.
class LSavePanelFileTypesControl : public QObject {
 public:
  // Null when the run has no groups.
  static std::unique_ptr<LSavePanelFileTypesControl> initWithSavePanel(QFileDialog* panel, const LFilePanelRun& run) {
    // The counts must match because the constructor reads groupTypes at each name's index. At
    // least one group is also what keeps its clamp range valid.
    if (run.groupNames.empty() || run.groupNames.size() != run.groupTypes.size()) return nullptr;
    auto control = std::unique_ptr<LSavePanelFileTypesControl>(new LSavePanelFileTypesControl(panel, run));
    control->handleSelection(panel->selectedNameFilter());
    return control;
  }
  int getSelectedGroup() const { return iSelectedGroupIndex; }
  // The chosen group becomes the selected one.
  void handleSelection(const QString& filter) {
    // The whole filter text is compared, such as "Images (*.png *.jpg)"; index 0 is group 1. An
    // unknown text keeps the previous choice, and of two identical filters the first is reported.
    qsizetype index = naFileGroups.indexOf(filter);
    if (index >= 0) iSelectedGroupIndex = static_cast<int>(index) + 1;
  }

 private:
  LSavePanelFileTypesControl(QFileDialog* panel, const LFilePanelRun& run) : pSavePanel(panel) {
    for (size_t i = 0; i < run.groupNames.size(); ++i) {
      QStringList patterns;
      for (const std::string& type : run.groupTypes[i]) patterns << QStringLiteral("*.") + QString::fromStdString(type);
      if (patterns.isEmpty()) patterns << QStringLiteral("*");
      naFileGroups << QString::fromStdString(run.groupNames[i]) + QStringLiteral(" (") + patterns.join(' ') + ')';
    }
    // A group out of range is moved to the nearest one: of three groups, 0 becomes 1 and 9 becomes
    // 3.
    iDefaultGroupIndex = std::clamp(run.selectedGroup, 1, static_cast<int>(naFileGroups.size()));
    iSelectedGroupIndex = iDefaultGroupIndex;
    panel->setNameFilters(naFileGroups);
    panel->selectNameFilter(naFileGroups[iDefaultGroupIndex - 1]);
    panel->setLabelText(QFileDialog::FileType, QString::fromStdString(run.groupLabel));
    QObject::connect(panel, &QFileDialog::filterSelected, this, [this](const QString& f) { handleSelection(f); });
  }

  QFileDialog* pSavePanel;      // the panel; not owned
  QStringList naFileGroups;     // one name filter per group: "name (*.a *.b)", "name (*)" for every file
  int iDefaultGroupIndex = 1;   // 1-based
  int iSelectedGroupIndex = 1;  // 1-based
};

// Opens the panel wide enough for its places and for the details of a
// file (size, type, date modified) beside a name of some length: Qt's own
// size cuts the type and the date.
void FitFilePanel(QFileDialog* panel) {
  // These are the object names inside Qt's own dialog. If one is not found, the panel keeps the
  // size Qt gives it.
  auto* details = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* places = panel->findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = panel->findChild<QSplitter*>(QStringLiteral("splitter"));
  if (!details || !places || !splitter) return;
  QHeaderView* header = details->header();
  const QFontMetrics text = details->fontMetrics(), titles = header->fontMetrics();
  const int margin = 2 * details->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                     details->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 8;
  // The wider of a column's title and the longest of its usual texts.
  auto need = [&](int column, const QString& sample) {
    const QString title =
        details->model() ? details->model()->headerData(column, Qt::Horizontal).toString() : QString();
    return std::max(titles.horizontalAdvance(title), text.horizontalAdvance(sample)) + margin;
  };
  // Month, day, hour, minute and second all have two digits, so the sample is about as long as a
  // short date gets.
  const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
  const int columns[3] = {need(1, QStringLiteral("1023.99 KiB")), need(2, QStringLiteral("plain text document")),
                          need(3, date)};
  const int name = 30 * text.averageCharWidth();
  // Never narrower than the user left them last time.
  for (int column = 1; column <= 3; ++column)
    header->resizeSection(column, std::max(header->sectionSize(column), columns[column - 1]));
  const int side = 22 * places->fontMetrics().averageCharWidth();
  const int frames = details->verticalScrollBar()->sizeHint().width() + 4 * details->frameWidth() +
                     splitter->handleWidth() + 2 * panel->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  int width = side + name + columns[0] + columns[1] + columns[2] + frames;
  int height = std::max(panel->sizeHint().height(), 28 * text.height());
  if (const QScreen* screen = panel->screen()) {
    const QRect room = screen->availableGeometry();
    // On a work area of 1280 by 800 the panel asks for at most 1152 by 640. The resize below still
    // keeps a panel that is already larger.
    width = std::min(width, room.width() * 9 / 10);
    height = std::min(height, room.height() * 8 / 10);
  }
  panel->resize(std::max(width, panel->width()), std::max(height, panel->height()));
  splitter->setSizes({side, splitter->width() - side});
  // The places as wide as their names, within reason, once they are known
  // (a place's name comes when its folder is first read).
  auto fitPlaces = [places, splitter] {
    const int most = 32 * places->fontMetrics().averageCharWidth();
    const int need = std::min(most, places->sizeHintForColumn(0) + 2 * places->frameWidth() + 4);
    // Places are only widened, and the total stays the same: {150, 450} with a need of 200 becomes
    // {200, 400}.
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() == 2 && sizes[0] < need) splitter->setSizes({need, sizes[0] + sizes[1] - need});
  };
  QObject::connect(places->model(), &QAbstractItemModel::dataChanged, splitter, fitPlaces);
  QObject::connect(places->model(), &QAbstractItemModel::rowsInserted, splitter, fitPlaces);
  // Runs once the panel's event loop has started. The splitter is the context here and in the
  // connections above, so none of them runs after it is gone.
  QTimer::singleShot(0, splitter, fitPlaces);
  // The name takes what the details leave, so that they end at the list's
  // right edge (on a small screen too) and no scroll bar comes.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

}  // namespace

// Returns false when the user cancels or nothing is selected, and then leaves the run as it was.
bool RunNativeFilePanel(LNativeView parentView, LFilePanelRun* run) {
  QFileDialog panel(parentView ? parentView->window() : nullptr);
  panel.setObjectName(QStringLiteral("LFilePanel"));
  // Set before the other properties, since the widgets FitFilePanel looks for exist only in Qt's
  // own dialog.
  panel.setOption(QFileDialog::DontUseNativeDialog, true);
  panel.setWindowModality(Qt::ApplicationModal);
  panel.setWindowTitle(WindowTitleText(QString::fromStdString(run->title)));
  if (!run->startFolder.empty()) panel.setDirectory(QString::fromStdString(run->startFolder));
  if (!run->prompt.empty()) panel.setLabelText(QFileDialog::Accept, QString::fromStdString(run->prompt));
  switch (run->kind) {
    case kFilePanelFolder:
      panel.setFileMode(QFileDialog::Directory);
      panel.setOption(QFileDialog::ShowDirsOnly, true);
      // ReadOnly takes away creating folders, and renaming and deleting in the panel with it.
      panel.setOption(QFileDialog::ReadOnly, !run->canCreateFolders);
      break;
    case kFilePanelSave:
      panel.setAcceptMode(QFileDialog::AcceptSave);
      panel.setFileMode(QFileDialog::AnyFile);
      break;
    default:
      panel.setFileMode(QFileDialog::ExistingFile);
      break;
  }
  // Declared after the panel, so it is destroyed first, and its connection to the panel ends with
  // it.
  std::unique_ptr<LSavePanelFileTypesControl> types;
  if (run->kind != kFilePanelFolder) types = LSavePanelFileTypesControl::initWithSavePanel(&panel, *run);
  if (run->kind == kFilePanelSave && !run->nameField.empty()) panel.selectFile(QString::fromStdString(run->nameField));
  FitFilePanel(&panel);
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return false;
  run->chosenPath = panel.selectedFiles().first().toStdString();
  // Without groups the caller's selectedGroup is kept; otherwise it receives the 1-based choice.
  if (types) run->selectedGroup = types->getSelectedGroup();
  return true;
}
