// Steps of the product-service window tests that answer message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"  // OpenBox

namespace pwtest {

// Once a message box is up: its heading and text go to *seen, a screenshot
// is saved (when named) and the button with the title is clicked.
inline Step AnswerBox(const char* title, std::string* seen, const char* screenshot = nullptr) {
  return When([] { return OpenBox() != nullptr; }, [=] {
    QMessageBox* box = OpenBox();
    *seen = box->text().toStdString() + "|" + box->informativeText().toStdString();
    if (screenshot) SaveWidgetScreenshot(box, screenshot);
    for (QAbstractButton* button : box->buttons())
      if (button->text() == QString::fromUtf8(title)) return Click(button);
    ADD_FAILURE() << "no button " << title << " in " << *seen;
  });
}

}  // namespace pwtest
