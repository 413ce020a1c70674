// The help pages name the fields of their windows as the windows show them:
// every field a page names (in bold), and every button it tells the reader to
// press or click, is the text of a label, box, button, group, column or
// toolbar button of the window whose Help opens the page, read from the
// window as it opens; and each checked page names some.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/kit/LDialogLayout.h"
#include "app/online/LAddFIDialog.h"
#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LScheduledInvestmentsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/reconcile/LReconcileWindow.h"
#include "app/reports/LReportPeriodDialogs.h"
#include "app/settings/LEmailPrompts.h"
#include "app/settings/LEmailSettings.h"
#include "app/settings/LFaxSettings.h"
#include "app/settings/LOptionsPages.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAccountDialog.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LJournalModel.h"
#include "app/transactions/LJournalWindows.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "foundation/LStandardFolders.h"
#include "tests/app/RecordWindowTest.h"
#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LCocoaGroupImpl.h"
#include "toolkit/views/LCocoaOutlineView.h"

namespace pwtest {
namespace {

// A text as a page names it: without the "&" of a mnemonic, a closing colon
// or "...", and the blanks around.
std::string Plain(QString text) {
  text.remove(QLatin1Char('&'));
  text = text.trimmed();
  if (text.endsWith(QStringLiteral("..."))) text.chop(3);
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed().toStdString();
}

// The texts the window shows: its labels, boxes, buttons, groups, list
// columns and toolbar buttons.
std::set<std::string> ShownTexts(QWidget* window) {
  std::set<std::string> texts;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(widget)) texts.insert(Plain(label->text()));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.insert(Plain(button->text()));
    if (auto* group = dynamic_cast<LCocoaGroupImpl*>(widget)) texts.insert(Plain(group->title()));
    if (auto* list = dynamic_cast<LCocoaOutlineViewCore*>(widget))
      for (int c = 0; c < list->header()->count(); ++c)
        texts.insert(Plain(list->itemView()->model()->headerData(c, Qt::Horizontal).toString()));
    if (auto* bar = qobject_cast<QToolBar*>(widget))
      for (QAction* action : bar->actions()) texts.insert(Plain(action->text()));
  }
  return texts;
}

// The fields the installed page of the topic names: its bold texts.
std::vector<std::string> NamedFields(const char* topic) {
  char folder[kShortTextSize];
  GetHelpFolder(folder);
  const QString page = QString::fromStdString(ReadFileText(std::string(folder) + "/" + topic + ".html"));
  std::vector<std::string> fields;
  static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
  for (auto match = bold.globalMatch(page); match.hasNext();) {
    const QString html = match.next().captured(1);
    fields.push_back(
        Plain(QTextDocumentFragment::fromHtml(html).toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' '))));
  }
  // A button named without bold: "press OK", "click Cancel". The keys a page
  // tells the reader to press are no buttons.
  static const QRegularExpression pressed(QStringLiteral("\\b(?:[Pp]ress|[Cc]lick)\\s+([A-Z][A-Za-z]*)\\b"));
  static const std::set<std::string> keys{"Return", "Enter", "Escape", "Tab", "Delete", "Space", "Ctrl", "Shift"};
  for (auto match = pressed.globalMatch(page); match.hasNext();) {
    const std::string name = match.next().captured(1).toStdString();
    if (!keys.count(name)) fields.push_back(name);
  }
  return fields;
}

// A record dialog, or an options page laid out as one.
struct DialogPage {
  const char* topic;
  const LRecordDialogInfo* info;
};

const LRecordDialogInfo kRegionalPage{"Regional", 660, 340, RegionalOptionsPageLayout, "regional", nullptr};
const LRecordDialogInfo kSecurityPage{"Security", 660, 140, SecurityOptionsPageLayout, "security", nullptr};
const LRecordDialogInfo kOtherPage{"Other", 660, 200, OtherOptionsPageLayout, "other", nullptr};

const DialogPage kDialogPages[] = {
    {"dlgaddaccount", &kAccountDialogInfo},
    {"dlgtransaction", &kTransactionDialogInfo},
    {"dlgaddfi", &kInstitutionDialogInfo},
    {"dlgaddsecurity", &kSecurityDialogInfo},
    {"dlgaddpayee", &kPayeeDialogInfo},
    {"dlgaddcategory", &kCategoryDialogInfo},
    {"dlginvestment", &kInvestmentDialogInfo},
    {"dlgaddscheduledtransaction", &kScheduledTransactionDialogInfo},
    {"dlgaddinvestmentscheduledtransaction", &kScheduledInvestmentDialogInfo},
    {"dlgreconcile", &kReconcileStartDialogInfo},
    {"reportperiod", &kReportPeriodDialogInfo},
    {"reportperiodexpandbyaccounts", &kPayeeReportPeriodDialogInfo},
    {"reportperiodaccounts", &kAccountReportPeriodDialogInfo},
    {"reportperiodbudgets", &kBudgetReportPeriodDialogInfo},
    {"faxsettings", &kFaxSettingsDialogInfo},
    {"emailprompt", &kEmailAddressPromptInfo},
    {"faxnumber", &kFaxNumberPromptInfo},
    // The Email Settings window opens its page by a topic of its own.
    {"kb10018", &kEmailSettingsDialogInfo},
    {"regional", &kRegionalPage},
    {"security", &kSecurityPage},
    {"other", &kOtherPage},
    {"passwordchange", &kChangePasswordDialogInfo},
    {"passwordremove", &kRemovePasswordDialogInfo},
};

// Every field the page names is among the window's texts, and the page
// names some.
void ExpectPageNamesItsFields(const char* topic, const std::set<std::string>& shown) {
  SCOPED_TRACE(topic);
  const std::vector<std::string> fields = NamedFields(topic);
  EXPECT_FALSE(fields.empty()) << "the page names no field of its window";
  for (const std::string& field : fields) EXPECT_TRUE(shown.count(field)) << "\"" << field << "\" is not in the window";
}

class HelpPageFields : public RecordWindowFixture {};

TEST_F(HelpPageFields, EveryFieldAPageNamesIsInItsWindow) {
  for (const DialogPage& page : kDialogPages) {
    if (page.info->helpTopic) {
      EXPECT_STREQ(page.info->helpTopic, page.topic);
    }
    LRecordDialog dialog(*page.info);
    ASSERT_TRUE(dialog.Create()) << page.topic;
    ExpectPageNamesItsFields(page.topic, ShownTexts(dialog.hWindow));
    dialog.Destroy();
  }
  // The windows that run on their own: the journals, as the reports open
  // them, and the schedule lists.
  const int category = std::stoi(AddCategory("Food", 0, false));
  const int payee = std::stoi(AddPayee("Corner Bakery"));
  const time_t start = 0, end = 4102444800;  // 1970 to 2100
  auto run = [&](auto& window, const char* topic) {
    std::set<std::string> shown;
    RunModalWith(
        [&window] {
          window.Run(nullptr);
          return true;
        },
        {WhenUp(&window, [&] {
          shown = ShownTexts(window.hWindow);
          window.hWindow->close();
        })});
    ExpectPageNamesItsFields(topic, shown);
  };
  LCategoryJournalWindow categoryJournal(&profile_, start, end, category, kJournalBoth);
  run(categoryJournal, "journalcategory");
  LPayeeJournalWindow payeeJournal(&profile_, start, end, payee, kJournalBoth);
  run(payeeJournal, "journalpayee");
  // The schedule lists, as the Manage menu opens them.
  LScheduledTransactionsWindow schedules(&profile_);
  run(schedules, "schedtransdlg");
  LScheduledInvestmentsWindow investmentSchedules(&profile_);
  run(investmentSchedules, "investschedtransdlg");
}

}  // namespace
}  // namespace pwtest
