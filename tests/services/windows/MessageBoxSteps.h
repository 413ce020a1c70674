// Steps of the product-service window tests that answer message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <string>

#include "services/LServiceWindows.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"  // OpenBox
#include "tests/support/WindowQueries.h"

namespace pwtest {

// Once a message box is up: its heading and text go to *seen, a screenshot
// is saved (when named) and the button with the title is clicked.
inline Step AnswerBox(const char* title, std::string* seen, const char* screenshot = nullptr) {
  return When([] { return OpenBox() != nullptr; },
              [=] {
                QMessageBox* box = OpenBox();
                *seen = box->text().toStdString() + "|" + box->informativeText().toStdString();
                if (screenshot) SaveWidgetScreenshot(box, screenshot);
                for (QAbstractButton* button : box->buttons())
                  if (button->text() == QString::fromUtf8(title)) return Click(button);
                ADD_FAILURE() << "no button " << title << " in " << *seen;
              });
}

// Once a record window is up with a button of the title: its whole text
// goes to *shown, a screenshot is saved and the button is clicked.
inline Step AnswerRecordWindow(const char* title, std::string* shown, const char* screenshot) {
  auto button = [title]() -> QAbstractButton* {
    QWidget* window = QApplication::activeModalWidget();
    if (window)
      for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(title) && b->isVisible()) return b;
    return nullptr;
  };
  return When([button] { return button() != nullptr; },
              [=] {
                LWindow* window = ModalWindow();
                ASSERT_NE(window, nullptr);
                LString text;
                window->GetControlTextLong(kIdRecordText, &text);
                *shown = text.c_str();
                SaveScreenshot(window, screenshot);
                Click(button());
              });
}

}  // namespace pwtest
