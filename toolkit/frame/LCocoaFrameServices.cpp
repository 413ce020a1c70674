// The frame widgets' native services over Qt Widgets (LCocoaFrameServices.h).
#include "toolkit/frame/LCocoaFrameServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QToolTip>
#include <QUrl>
#include <cstring>

#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LGuiImage.h"

namespace {

LGuiColorAlpha FromQColor(const QColor& c) { return MakeColorAlpha(c.red(), c.green(), c.blue(), c.alpha()); }

// The address when it is an http or https address with a host, else empty.
QUrl WebAddress(const QString& text) {
  QUrl url(text, QUrl::StrictMode);
  QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return QUrl();
  return url;
}

// A link label that keeps its address and its window.
class LCocoaLinkLabel : public QLabel {
 public:
  LCocoaLinkLabel(LWindow* window, const QString& text, const QString& address)
      : pWindow(window), url(WebAddress(address)) {
    setText(QStringLiteral("<a href=\"link\">%1</a>").arg(text.toHtmlEscaped()));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QLabel::linkActivated, [this] {
      if (url.isValid()) {
        OpenURL(url.toString(QUrl::FullyEncoded).toUtf8().constData());
        return;
      }
      LWindowSpecific::sendCommand(this, GetViewTag(this), pWindow);
    });
  }
  LWindow* pWindow;  // receives the id of a link without an address
  QUrl url;          // empty when the link has no web address
};

// A tab bar that, as the property sheets' tab views do, takes Ctrl+Tab and
// Ctrl+Shift+Tab typed anywhere in its window (once no control kept them)
// to the next or the previous enabled tab, round from the last to the first.
class LCocoaTabBar : public QTabBar {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != hWatchedWindow || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || !(key->modifiers() & Qt::ControlModifier) || count() < 2 || !isVisible()) return false;
    const int step = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    for (int pass = 1, n = count(); pass < n; ++pass) {
      const int index = ((currentIndex() + step * pass) % n + n) % n;
      if (!isTabEnabled(index)) continue;
      setCurrentIndex(index);
      break;
    }
    return true;
  }

 protected:
  // The window is known once the bar is shown in it.
  void showEvent(QShowEvent* event) override {
    QTabBar::showEvent(event);
    if (window() == hWatchedWindow) return;
    if (hWatchedWindow) hWatchedWindow->removeEventFilter(this);
    hWatchedWindow = window();
    hWatchedWindow->installEventFilter(this);
  }

 private:
  QPointer<QWidget> hWatchedWindow;  // the window whose keys the bar watches; null before it is shown
};

}  // namespace

LGuiColorAlpha GetDesktopColor(int role) {
  QPalette palette = QApplication::palette();
  switch (role) {
    case kDesktopColorWindowFrame:
      return FromQColor(palette.color(QPalette::Active, QPalette::Dark));
    case kDesktopColorWindowFrameText:
      return FromQColor(palette.color(QPalette::Active, QPalette::WindowText));
    default:
      return FromQColor(palette.color(QPalette::Inactive, QPalette::Mid));
  }
}

QWidget* NewTabBarView(LWindow* window, int id, int command) {
  auto* tabs = new LCocoaTabBar();
  tabs->setDrawBase(false);
  tabs->setExpanding(false);
  SetViewTag(tabs, id);
  QObject::connect(tabs, &QTabBar::currentChanged, tabs, [tabs, window, command](int) {
    if (tabs->property("pwFilling").toBool()) return;
    LWindowSpecific::sendCommand(tabs, command, window);
  });
  return tabs;
}

void AddTabBarTab(QWidget* view, const char* title) {
  if (auto* tabs = qobject_cast<QTabBar*>(view)) {
    tabs->setProperty("pwFilling", true);
    tabs->addTab(MakeNSString(title));
    tabs->setProperty("pwFilling", false);
  }
}

void RemoveTabBarTab(QWidget* view, int index) {
  if (auto* tabs = qobject_cast<QTabBar*>(view)) {
    tabs->setProperty("pwFilling", true);
    tabs->removeTab(index);
    tabs->setProperty("pwFilling", false);
  }
}

int GetTabBarCount(QWidget* view) {
  auto* tabs = qobject_cast<QTabBar*>(view);
  return tabs ? tabs->count() : 0;
}

int GetTabBarCurrent(QWidget* view) {
  auto* tabs = qobject_cast<QTabBar*>(view);
  return tabs ? tabs->currentIndex() : -1;
}

void SetTabBarCurrent(QWidget* view, int index) {
  if (auto* tabs = qobject_cast<QTabBar*>(view)) tabs->setCurrentIndex(index);
}

QWidget* NewPictureView(int id, int resourceId, int width, int height) {
  auto* label = new QLabel();
  SetViewTag(label, id);
  // The frame is given in the window's pixels (as MoveControl takes it):
  // the picture has that many, shown at the screen's scale.
  double scale = qApp ? qApp->devicePixelRatio() : 1.0;
  LGuiCocoaImage picture;
  if (picture.LoadResourceSized(resourceId, width, height)) {
    QPixmap pixmap = QPixmap::fromImage(*picture.GetNativeImage());
    pixmap.setDevicePixelRatio(scale);
    label->setPixmap(pixmap);
  }
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QWidget* NewLinkView(LWindow* window, int id, const char* text, const char* address) {
  auto* label = new LCocoaLinkLabel(window, MakeNSString(text), MakeNSString(address));
  SetViewTag(label, id);
  return label;
}

void GetLinkViewAddress(QWidget* view, char out[kShortTextSize]) {
  out[0] = '\0';
  if (auto* link = dynamic_cast<LCocoaLinkLabel*>(view))
    CopyNSStringToBuffer(link->url.toString(QUrl::FullyEncoded), out, kShortTextSize);
}
