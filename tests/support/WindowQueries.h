// What the GUI tests ask of the windows on screen: the message box and the
// modal window of the moment, a label's or a list cell's text, a list's
// view, a toolbar's button, the item a step picks from an open popup menu,
// and a preference the program stored. Shared by the tests that drive single
// windows (WindowTestUtil.h) and those that drive the whole program
// (ProgramDriver.h).
#pragma once
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <string>

#include "foundation/LPreferences.h"
#include "foundation/LString.h"
#include "tests/support/GuiTest.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace pwtest {

// The message box of the innermost modal loop; null when none is up.
inline QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// The LWindow whose native window runs the innermost modal loop.
inline LWindow* ModalWindow() {
  LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
  return modal && modal->isVisible() && modal->delegate() ? modal->delegate()->llibWindow() : nullptr;
}

// The text of the window's static text (label) control.
inline std::string Label(LWindow* w, int id) {
  char text[kShortTextSize] = "";
  w->GetStaticText(id, text);
  return text;
}

// The text of a cell of the window's list.
inline std::string ListCell(LWindow* w, int list, int row, int column) {
  char text[kShortTextSize] = "";
  w->GetListItemText(list, row, column, text);
  return text;
}

// The item view of the window's list; null when the id is no list.
inline QAbstractItemView* ListOf(LWindow* w, int id) { return qobject_cast<QAbstractItemView*>(w->GetListView(id)); }

// The window's toolbar button of the command; null when it has none.
inline QToolButton* ToolButton(LWindow* w, int command) {
  for (QToolButton* button : w->hWindow->findChildren<QToolButton*>())
    if (button->property("pwCommand").toInt() == command) return button;
  return nullptr;
}

// Once a popup menu is open, triggers its item with the title (mnemonic
// marks aside), as a click on it does.
inline Step ChooseMenuItem(const char* title) {
  return When([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
              [title] {
                auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                for (QAction* action : popup->actions())
                  if (action->text().remove('&') == QString::fromUtf8(title).remove('&')) {
                    popup->close();
                    return action->trigger();
                  }
                ADD_FAILURE() << "no item " << title;
                popup->close();
              });
}

// The user's preference under the section and key; "(none)" when unset.
inline std::string Preference(const char* section, const char* key) {
  char value[kShortTextSize];
  GetCurrentUserProfileString(section, key, "(none)", value);
  return value;
}

}  // namespace pwtest
