// The native side of the message box: a QMessageBox, application-modal, over
// the owner view's window.
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "toolkit/LDialog.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/cocoa/LCocoaString.h"

namespace {

QStyle::StandardPixmap PictureOfStyle(int style) {
  switch (style) {
    case kAlertStyleCritical:
      return QStyle::SP_MessageBoxCritical;
    case kAlertStyleWarning:
      return QStyle::SP_MessageBoxWarning;
    default:
      return QStyle::SP_MessageBoxInformation;
  }
}

// One alert picture made by a style for a kind of box at a device pixel ratio.
struct AlertPicture {
  QStyle::StandardPixmap kind;
  qreal ratio;
  QPointer<QStyle> maker;  // null once the style that drew it is replaced
  QPixmap picture;
};

// The pictures made so far; emptied when the application ends, before the
// window system they were made for goes away.
std::vector<AlertPicture>& AlertPictures() {
  static std::vector<AlertPicture> pictures;
  return pictures;
}

void ForgetAlertPictures() { AlertPictures().clear(); }

// The picture of a box of the style at the box's scale. The style finds it
// in the icon theme, a look-up of files that takes longer than the rest of
// the box, so each picture is made once a style and kept.
const QPixmap& PictureFor(int style, const QMessageBox& alert) {
  const QStyle::StandardPixmap kind = PictureOfStyle(style);
  const qreal ratio = alert.devicePixelRatio();
  QStyle* look = alert.style();
  std::vector<AlertPicture>& pictures = AlertPictures();
  std::erase_if(pictures, [](const AlertPicture& made) { return made.maker.isNull(); });
  for (const AlertPicture& made : pictures)
    if (made.kind == kind && made.ratio == ratio && made.maker == look) return made.picture;
  static const bool forgottenAtTheEnd = (qAddPostRoutine(ForgetAlertPictures), true);
  (void)forgottenAtTheEnd;
  const int side = look->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &alert);
  const QIcon icon = look->standardIcon(kind, nullptr, &alert);
  pictures.push_back({kind, ratio, look, icon.pixmap(QSize(side, side), ratio)});
  return pictures.back().picture;
}

// Left to itself the box is as wide as its heading and wraps the text below
// into a narrow column. The text gets the width its longest line needs, up
// to about 64 average characters and half the screen, so that a sentence or
// two reads on one or two lines.
void WidenForText(QMessageBox& alert, QWidget* parent) {
  auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  if (!label || label->text().isEmpty()) return;
  const QFontMetrics metrics(label->font());
  int needed = 0;
  for (const QString& line : label->text().split(QLatin1Char('\n')))
    needed = std::max(needed, metrics.horizontalAdvance(line));
  QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  int most = 70 * metrics.averageCharWidth();
  if (screen) most = std::min(most, screen->availableGeometry().width() / 2);
  label->setMinimumWidth(std::min(needed + metrics.averageCharWidth(), most));
}

// The heading and the text may hold names from the book, a file or a server:
// both show as typed, never as markup, and neither opens a link. The box
// makes its text's label guessing rich text and opening links.
void ShowLabelsAsTyped(QMessageBox& alert) {
  for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
    if (auto* label = alert.findChild<QLabel*>(QString::fromLatin1(name))) {
      label->setTextFormat(Qt::PlainText);
      label->setOpenExternalLinks(false);
    }
  }
}

}  // namespace

void PrepareAlertPictures() {
  const QMessageBox alert;
  for (int style : {kAlertStyleWarning, kAlertStyleInformational, kAlertStyleCritical}) PictureFor(style, alert);
}

int LMessageBox::Show() {
  QWidget* parent = owner ? owner->window() : nullptr;
  QMessageBox alert(parent);
  alert.setObjectName(QStringLiteral("LMessageBox"));
  alert.setWindowTitle(QString::fromUtf8(kProgramName));
  alert.setWindowModality(Qt::ApplicationModal);
  alert.setIconPixmap(PictureFor(style, alert));
  alert.setText(MakeNSString(heading));
  alert.setTextFormat(Qt::PlainText);
  alert.setInformativeText(MakeNSString(text.pBuffer));
  ShowLabelsAsTyped(alert);
  // The heading is the bold first line.
  if (auto* headingLabel = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);
  }
  WidenForText(alert, parent);
  // Added from the right: the first button is the default and rightmost.
  QPushButton* first = alert.addButton(MakeNSString(button1), QMessageBox::AcceptRole);
  QPushButton* third = button3[0] ? alert.addButton(MakeNSString(button3), QMessageBox::DestructiveRole) : nullptr;
  QPushButton* second = button2[0] ? alert.addButton(MakeNSString(button2), QMessageBox::RejectRole) : nullptr;
  QPushButton* chosenDefault = defaultButton == 2 && second ? second : (defaultButton == 3 && third ? third : first);
  alert.setDefaultButton(chosenDefault);
  // Escape and the close box press the button that changes nothing, whatever
  // its place and role.
  QPushButton* const numbered[] = {first, second, third};
  int cancelNumber = cancelButton ? cancelButton : (second ? 2 : 1);
  if (cancelNumber < 1 || cancelNumber > 3 || !numbered[cancelNumber - 1]) cancelNumber = 1;
  alert.setEscapeButton(numbered[cancelNumber - 1]);
  QCheckBox* suppress = nullptr;
  if (showSuppressionCheckBox) {
    suppress = new QCheckBox(MakeNSString(suppressionTitle));  // owned by the alert
    suppress->setChecked(suppressionState);
    alert.setCheckBox(suppress);
  }
  if (parent && (!parent->isVisible() || !parent->isEnabled())) {
    parent->setEnabled(true);
    parent->show();
  }
  EnterModalState();
  alert.exec();
  LeaveModalState();
  if (suppress) suppressionState = suppress->isChecked();
  QAbstractButton* chosen = alert.clickedButton();
  for (int number = 1; number <= 3; ++number)
    if (chosen && chosen == numbered[number - 1]) return number;
  // Closed without a button (the application ending): nothing is to change.
  return cancelNumber;
}
