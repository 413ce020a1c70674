// Helpers of the tests that drive the program's windows as a user does:
// waiting for a window of a class, a wizard's page or a window to be up
// again, answering a message box, typing into a text or combo box, and the
// bubble tip shown (the modal window, message box, labels, list cells and
// toolbar buttons of the moment: WindowQueries.h).
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <functional>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/support/ShownText.h"
#include "tests/support/WindowQueries.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {

// The modal window when it is of the class and no message box is up.
template <class Window>
Window* Modal() {
  return OpenBox() ? nullptr : dynamic_cast<Window*>(ModalWindow());
}

// Once a window of the class runs modally (and no box is over it).
template <class Window>
Step WhenWindow(std::function<void(Window*)> action) {
  return When([] { return Modal<Window>() != nullptr; }, [action] { action(Modal<Window>()); });
}

// Once a wizard runs modally on a page of the class and is the active
// window (a cell editor left open hands its text on only when the focus
// moves within an active window), the action on both.
template <class Page>
Step OnWizardPage(std::function<void(LWizard*, Page*)> action) {
  auto page = [] {
    LWizard* wizard = Modal<LWizard>();
    return wizard && wizard->hWindow->isActiveWindow() ? dynamic_cast<Page*>(wizard->GetCurrentPage()) : nullptr;
  };
  return When([page] { return page() != nullptr; }, [page, action] { action(Modal<LWizard>(), page()); });
}

// Once the window is the running modal window, shown, with no box over it.
inline Step WhenUp(LWindow* window, std::function<void()> action) {
  return When(
      [window] {
        return window->hWindow && LCocoaWindowBase::currentModalWindow() == window->hWindow &&
               window->hWindow->isVisible() && !OpenBox();
      },
      std::move(action));
}

// Waits for a message box, keeps "heading|text" as the box shows them and
// clicks the button.
inline Step AnswerBox(const char* button, std::string* seen = nullptr) {
  return When([] { return OpenBox() != nullptr; },
              [button, seen] {
                QMessageBox* box = OpenBox();
                if (seen)
                  *seen = ShownText(box->findChild<QLabel*>("qt_msgbox_label")).toStdString() + "|" +
                          ShownText(box->findChild<QLabel*>("qt_msgbox_informativelabel")).toStdString();
                for (QAbstractButton* b : box->buttons())
                  if (b->text() == QString::fromUtf8(button)) return Click(b);
                ADD_FAILURE() << "no button " << button << " in " << box->text().toStdString();
              });
}

// Replaces the text of a text box or combo box by typing, as the user does
// (the box takes the focus, loses its old text, gets the keys).
inline void Type(LWindow* w, int id, const char* text) {
  QWidget* control = Control(w, id);
  ASSERT_NE(control, nullptr) << id;
  QLineEdit* edit = qobject_cast<QLineEdit*>(control);
  if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
  ASSERT_NE(edit, nullptr) << id;
  control->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  edit->del();
  TypeText(control, text);
}

// The text of the window's bubble tip while it is shown; empty otherwise.
inline std::string TipText(LWindow* w) {
  auto* tip = LCocoaTooltipImpl::fromWidget(w->bubbleTip.hTipWindow);
  return tip && tip->isVisible() ? tip->view()->text().toStdString() : std::string();
}

}  // namespace pwtest
