// The Settings sheet through the program itself: the Regional page stores
// its choice (and keeps the currency digits while amounts are stored),
// pages shown but not changed leave every stored value, and the Other page
// opens the Email and Fax Settings dialogs, whose choices land in the
// preferences (the SMTP password only in protected form).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <string>
#include <vector>

#include "app/kit/LCommandIds.h"
#include "app/reports/LCategoryReport.h"
#include "app/settings/LEmailSettings.h"
#include "app/settings/LFaxSettings.h"
#include "app/settings/LOptionsPages.h"
#include "app/shell/LRegisterModel.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/frame/LPropertySheet.h"

namespace pwtest {
namespace {

// Runs the whole program with a list of steps, each waiting for its window or page and acting on
// it as a user would, and then checks what was stored. The steps follow the order in which the
// windows come up, and the last one closes the main window so that RunProgramMain can return. What
// a step sees is kept in locals captured by reference and compared after the run. Stored values
// are read from outside the program, the options from the Misc row of the data file and the mail
// and fax choices from the preferences.
std::string Options(const char* columns) {
  return Sql(ProgramDataFile(), std::string("SELECT ") + columns + " FROM Misc WHERE ID = 'Options'");
}

// Picks the item of the combo box or pull-down list as the user does.
void ChooseComboItem(LWindow* window, int id, const char* text) {
  // The two kinds of control are driven differently: a pull-down list through the actions of its
  // menu, a combo box through its index.
  if (auto* list = ControlAs<LCocoaPullDownListImpl>(window, id)) {
    for (QAction* item : list->itemMenu()->actions())
      if (item->text() == QString::fromUtf8(text)) return item->trigger();
    // FAIL leaves the function, so a pull-down list without the item never falls through to the
    // combo box branch.
    FAIL() << "no item " << text << " in " << id;
  }
  auto* combo = ControlAs<QComboBox>(window, id);
  ASSERT_NE(combo, nullptr);
  const int index = combo->findText(QString::fromUtf8(text));
  // findText gives -1 for a text that is not in the list; setting that index would clear the
  // choice instead of failing.
  ASSERT_GE(index, 0) << text;
  combo->setCurrentIndex(index);
  // Qt sends activated only when a user picks an item, not for setCurrentIndex, so it is sent by
  // hand for the handlers that listen to it.
  emit combo->activated(index);
}

class OptionsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data file must be in place before the store below opens it. The store is a local of
    // SetUp, so it is gone before a test starts the program.
    InstallDataFileForStart();
    LDataStore store("Pursewell");
    LTransactionsTable transactions(&store);
    char key[kShortTextSize];
    // This one amount is what keeps the currency digits from changing, and its date, 2000-07-26,
    // is the one the register test reads back.
    ASSERT_TRUE(
        transactions.InsertTransaction(key, {.nAccount = 1, .nAmount = -1234, .szDate = "2000-07-26", .nType = 1}));
  }
};

// Changes several Regional fields at once, one of which must be refused: the digits stay at 2
// while the other choices are stored. The message box comes up after OK, so AnswerBox stands
// between the sheet and the look at the main window.
TEST_F(OptionsPages, RegionalChoiceIsStoredAndTheDigitsStayWhileAmountsAreStored) {
  std::string message;
  int format = -1, order = -1;
  char separator = 0;
  std::string shown, subtitle;
  EXPECT_EQ(RunProgramMain({
                OpenSettings(),
                OnSettingsPage(0,
                               [](LPropertySheet* sheet, LPropertyPage* page) {
                                 EXPECT_EQ(ControlText(page, kIdCurrencySymbol), "$");
                                 EXPECT_EQ(page->GetPullDownSelection(kIdCurrencyDigits), 2);
                                 EXPECT_EQ(page->GetPullDownItemCount(kIdPrintedDateFormat), kPrintedDateItemCount);
                                 EXPECT_FALSE(SaveScreenshot(sheet, "settings-regional").empty());
                                 // The blanks around the name are dropped on the way to the data
                                 // file, which ends up with "Euros".
                                 Retype(page, kIdCurrencyName, "  Euros ");
                                 // An emptied decimal symbol is not stored empty; the row checked
                                 // below holds ".".
                                 Retype(page, kIdDecimalSymbol, "");
                                 // This item stands for format 2, order 1 and separator '.', the
                                 // three values expected in the profile and in the data file.
                                 ChooseComboItem(page, kIdPrintedDateFormat, "26.07.2000");
                                 // A choice other than the 2 digits in use, made only to be
                                 // refused because SetUp stored an amount.
                                 ChooseComboItem(page, kIdCurrencyDigits, "$18");
                                 ChooseComboItem(page, kIdPaperSize, "Legal");
                                 Click(Control(sheet, kCmdOK));
                               }),
                AnswerBox(&message),
                When(MainShowsData,
                     [&] {
                       // The main window took the new options into its document.
                       const LProfile& profile = Main()->profile;
                       format = profile.nPrintedDateFormat;
                       order = profile.nDateOrder;
                       separator = profile.cDateSeparator;
                       char date[kShortTextSize];
                       FormatDocumentDate(profile, "2000-07-26", date);
                       shown = date;
                       // A report's period is printed in the chosen format
                       // (the register shows dates as stored).
                       LReportPeriod period;
                       ParseDateTime(&period.tStart, "2000-07-26", "00:00:00");
                       // The period runs to the last second of its last day, and the subtitle
                       // still names that day, 31.07.2000.
                       ParseDateTime(&period.tEnd, "2000-07-31", "23:59:59");
                       LCategoryReport report(&Main()->profile, &period);
                       EXPECT_TRUE(report.GenerateRows());
                       subtitle = report.szSubtitle;
                       Main()->Close();
                     }),
            }),
            0);
  EXPECT_NE(message.find("The number of currency digits was not changed"), std::string::npos) << message;
  EXPECT_EQ(Options("CurrencyName, CurrencyDigits, DecimalSymbol, PaperSize, PrintedDateFormat, PrintedDateOrder, "
                    "PrintedDateSeparator"),
            "Euros|2|.|2|2|1|.");
  // The refusal must leave the amounts alone too: -1234 is neither rescaled nor rounded.
  EXPECT_EQ(Sql(ProgramDataFile(), "SELECT Amount FROM Transactions"), "-1234");
  EXPECT_EQ(format, 2);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(separator, '.');
  EXPECT_EQ(shown, "26.07.2000");
  EXPECT_EQ(subtitle, "Period: 26.07.2000 to 31.07.2000");
}

// The register and the period's date pickers write dates in the format
// chosen on the Regional page, the pickers with the year in full; a book
// without a choice writes them in the page's default (four-digit numbers in
// the locale's order).
TEST_F(OptionsPages, TheRegisterAndThePickersShowTheChosenDateFormat) {
  ScopedEnv env;
  // The first look comes before any choice, so its dates follow the locale; en_US fixes them as
  // month, day, year on whatever machine the test runs.
  env.Set("LC_ALL", "en_US.UTF-8");
  ResetLocaleDatePatternForTesting();
  struct Shown {
    std::string cell;    // the register's date of 2000-07-26
    std::string picker;  // the period's start, 2000-07-01
  };
  std::vector<Shown> shown;
  // Looks at the dates, then opens the Settings sheet or closes.
  auto look = [&shown](bool thenSettings) {
    // The step runs long after look has returned, so thenSettings is captured by value; shown
    // belongs to the test and outlives the run.
    return When(MainShowsData, [&shown, thenSettings] {
      MainDialog* main = Main();
      char cell[kShortTextSize] = "";
      main->GetListItemText(kIdRegister, 0, kRegisterColumnDate, cell);
      auto* picker = ControlAs<QDateTimeEdit>(main, kIdStartDate);
      // A missing picker is recorded as "(none)", which fails the comparison after the run instead
      // of crashing inside the program.
      shown.push_back({cell, picker ? picker->text().toStdString() : "(none)"});
      // The second look follows the choice of "26 July 2000", the one format here that writes the
      // month as a word.
      if (shown.size() == 2) {
        EXPECT_FALSE(SaveScreenshot(main, "main-register-month-names").empty());
      }
      if (thenSettings)
        main->SendCommand(2001);
      else
        main->Close();
    });
  };
  auto choose = [](const char* item) {
    return OnSettingsPage(0, [item](LPropertySheet* sheet, LPropertyPage* page) {
      ChooseComboItem(page, kIdPrintedDateFormat, item);
      Click(Control(sheet, kCmdOK));
    });
  };
  EXPECT_EQ(RunProgramMain({
                When(MainShowsData,
                     [] {
                       MainDialog* main = Main();
                       main->SelectPullDownItem(kIdAccountSelector,
                                                main->FindPullDownItemByData(kIdAccountSelector, 1));
                       // The command follows the selection so that the window acts on the account
                       // now chosen; the transaction looked at is in account 1.
                       main->SendCommand(kCmdAccountSelected);
                       time_t start = 0, end = 0;
                       // July 2000 takes in the transaction of 26 July, so row 0 of the register
                       // has a date to show. Both dates are set before the command reports the
                       // change.
                       ParseDateTime(&start, "2000-07-01", "00:00:00");
                       ParseDateTime(&end, "2000-07-31", "00:00:00");
                       main->SetDateTime(kIdStartDate, &start);
                       main->SetDateTime(kIdEndDate, &end);
                       main->SendCommand(kCmdPeriodDatesChanged);
                     }),
                look(true),
                choose("26 July 2000"),
                look(true),
                choose("26.07.00"),
                look(true),
                choose("2000-07-26"),
                look(false),
            }),
            0);
  // Drops the pattern taken under en_US, so that it does not carry over into later tests.
  ResetLocaleDatePatternForTesting();
  // Stops the test if a look is missing or extra, since the loop below indexes the four expected
  // rows by the size of shown.
  ASSERT_EQ(shown.size(), 4u);
  // One row for each look: the locale's default, then the three choices. In the third the register
  // shows the year as 00 while the picker writes 2000, as the pickers keep four digits in every
  // format.
  const Shown expected[] = {{"07/26/2000", "07/01/2000"},
                            {"26 July 2000", "1 July 2000"},
                            {"26.07.00", "01.07.2000"},
                            {"2000-07-26", "2000-07-01"}};
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].cell, expected[i].cell) << i;
    EXPECT_EQ(shown[i].picker, expected[i].picker) << i;
  }
  // Only the last choice remains stored: "2000-07-26" is format 2, order 2 and separator '-'.
  EXPECT_EQ(Options("PrintedDateFormat, PrintedDateOrder, PrintedDateSeparator"), "2|2|-");
}

// Pages shown and OK pressed without a change leave every stored value,
// also those the page cannot show; Cancel leaves the Regional edits unsaved.
TEST_F(OptionsPages, PagesShownWithoutAChangeLeaveTheStoredValues) {
  // Written before the program starts, so it opens a data file that already holds values the page
  // has no exact item for.
  Sql(ProgramDataFile(),
      "UPDATE Misc SET PaperSize = 23, PrintedDateFormat = 3, PrintedDateOrder = 2, PrintedDateSeparator = '/' "
      "WHERE ID = 'Options'");
  std::string before;
  EXPECT_EQ(RunProgramMain({
                When(MainShowsData,
                     [&] {
                       // The first open stored the locale's options; from here on nothing changes.
                       before = Sql(ProgramDataFile(), "SELECT * FROM Misc");
                       Main()->SendCommand(2001);
                     }),
                OnSettingsPage(1, [](LPropertySheet*, LPropertyPage*) {}),
                OnSettingsPage(2,
                               [](LPropertySheet* sheet, LPropertyPage*) {
                                 EXPECT_FALSE(SaveScreenshot(sheet, "settings-other").empty());
                                 Click(Control(sheet, kCmdOK));
                               }),
                OpenSettings(),
                OnSettingsPage(0,
                               [](LPropertySheet* sheet, LPropertyPage* page) {
                                 // Stored format 3, order 2 shows as item 7.
                                 EXPECT_EQ(page->GetPullDownSelection(kIdPrintedDateFormat), 7);
                                 // Paper size 23 has no item, so the list shows its first one; the
                                 // stored 23 must survive all the same.
                                 EXPECT_EQ(page->GetPullDownSelection(kIdPaperSize), 0);
                                 Retype(page, kIdCurrencySymbol, "EUR");
                                 Click(Control(sheet, kCmdCancel));
                               }),
                CloseMainWindow(),
            }),
            0);
  // Compares the whole table, so a change to any column by the OK of the first sheet or the Cancel
  // of the second would show.
  EXPECT_EQ(Sql(ProgramDataFile(), "SELECT * FROM Misc"), before);
  // The copy in before was taken after the program opened the file, so this checks separately that
  // opening it kept the odd values as well.
  EXPECT_EQ(Options("PaperSize, PrintedDateFormat, PrintedDateOrder"), "23|3|2");
}

// Goes through the Email Settings from nothing set up to a full SMTP setup, then the Fax Settings,
// and opens the email dialog again to see the stored values. The sheet stays open behind the
// dialogs, so it is closed by a step of its own before the main window.
TEST_F(OptionsPages, OtherPageOpensTheEmailAndFaxSettings) {
  std::string tips[4], faxTip, hostShown;
  EXPECT_EQ(RunProgramMain({
                OpenSettings(),
                OnSettingsPage(2, [](LPropertySheet*, LPropertyPage* page) { Click(Control(page, kIdEmailSettings)); }),
                WhenModalIs<LEmailSettingsDialog>([&](LEmailSettingsDialog* dialog) {
                  // Nothing set up: the desktop's mail program, the SMTP fields off.
                  EXPECT_TRUE(dialog->GetCheck(kIdUseMailProgram));
                  EXPECT_FALSE(Control(dialog, kIdSMTPHost)->isEnabled());
                  EXPECT_FALSE(Control(dialog, kIdReplyAddress)->isEnabled());
                  EXPECT_FALSE(SaveScreenshot(dialog, "email-settings-dialog").empty());
                  // Choosing the SMTP server is what enables its fields; they have to be enabled
                  // before the entries below are typed.
                  Click(Control(dialog, kIdUseSMTPServer));
                  EXPECT_TRUE(Control(dialog, kIdSMTPHost)->isEnabled());
                  // Mail goes encrypted whenever it can: the box makes it
                  // always so. The dialog says who can read a saved password.
                  EXPECT_EQ(qobject_cast<QAbstractButton*>(Control(dialog, kIdUseSecureConnection))->text(),
                            "Always use a secure connection");
                  EXPECT_EQ(ControlText(dialog, kIdSMTPPasswordNote),
                            "A saved password can be read by anyone who can read your files.");
                  EXPECT_TRUE(Control(dialog, kIdSMTPPasswordNote)->isEnabled());
                  // A preset without ":25" ticks the secure connection.
                  EXPECT_FALSE(dialog->GetCheck(kIdUseSecureConnection));
                  // The preset shows a name with the host in brackets. Only the host,
                  // smtp.gmail.com, is stored, and the dialog turns it back into the full preset
                  // when opened again.
                  ChooseComboItem(dialog, kIdSMTPHost, "Gmail [smtp.gmail.com]");
                  EXPECT_TRUE(dialog->GetCheck(kIdUseSecureConnection));
                  // Each missing entry is refused in turn, the entry before
                  // each OK filled in.
                  const struct {
                    // The field filled in before OK is pressed; a null text in the first row means
                    // that OK is pressed with nothing typed.
                    int id;
                    const char* text;
                  } entries[4] = {{0, nullptr},
                                  {kIdReplyAddress, "me@example"},
                                  {kIdReplyAddress, "me@example.com"},
                                  {kIdSMTPUserName, "me"}};
                  // Each OK gets one step further: no reply address, then "me@example" refused for
                  // its domain without a dot, then the missing user name, then the missing
                  // password. The dialog stays open each time, so its bubble can be read straight
                  // after the click.
                  for (int i = 0; i < 4; ++i) {
                    if (entries[i].text) Retype(dialog, entries[i].id, entries[i].text);
                    Click(Control(dialog, kCmdOK));
                    tips[i] = BubbleText(dialog);
                  }
                  // The blanks around the password are dropped; "s3cret-pw" is what the dialog
                  // shows later and what the stored secret holds.
                  Retype(dialog, kIdSMTPPassword, " s3cret-pw ");
                  EXPECT_FALSE(SaveScreenshot(dialog, "email-settings-dialog-smtp").empty());
                  Click(Control(dialog, kCmdOK));
                }),
                OnSettingsPage(2, [](LPropertySheet*, LPropertyPage* page) { Click(Control(page, kIdFaxSettings)); }),
                WhenModalIs<LFaxSettingsDialog>([&](LFaxSettingsDialog* dialog) {
                  EXPECT_FALSE(SaveScreenshot(dialog, "fax-settings-dialog").empty());
                  // A name without a dot is no gateway domain, so this OK leaves the dialog open
                  // with a bubble.
                  Retype(dialog, kIdFaxGateway, "faxgateway");
                  Click(Control(dialog, kCmdOK));
                  faxTip = BubbleText(dialog);
                  // Accepted with its blanks and leading '@', which are both left out of the
                  // stored value, "fax.test".
                  Retype(dialog, kIdFaxGateway, " @fax.test ");
                  Click(Control(dialog, kCmdOK));
                }),
                // Opened again, the dialog shows what was stored.
                OnSettingsPage(2, [](LPropertySheet*, LPropertyPage* page) { Click(Control(page, kIdEmailSettings)); }),
                WhenModalIs<LEmailSettingsDialog>([&](LEmailSettingsDialog* dialog) {
                  EXPECT_TRUE(dialog->GetCheck(kIdUseSMTPServer));
                  char text[kShortTextSize];
                  dialog->GetComboText(kIdSMTPHost, text);
                  hostShown = text;
                  EXPECT_EQ(ControlText(dialog, kIdSMTPPassword), "s3cret-pw");
                  // Cancel leaves the preferences as the first visit stored them, so the checks
                  // below are about that visit alone.
                  Click(Control(dialog, kCmdCancel));
                }),
                WhenModalIs<LPropertySheet>([](LPropertySheet* sheet) { Click(Control(sheet, kCmdOK)); }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_EQ(tips[0], "If you choose SMTP you must enter a valid reply-to address. Enter your email address.");
  EXPECT_EQ(tips[1], "Please enter a valid reply-to email address.");
  EXPECT_EQ(tips[2],
            "If your SMTP server requires authentication, you must enter a SMTP username to connect to your server.");
  EXPECT_EQ(tips[3],
            "If your SMTP server requires authentication, you must enter a valid SMTP password to connect to your "
            "server.");
  EXPECT_EQ(hostShown, "Gmail [smtp.gmail.com]");
  struct Stored {
    const char* key;
    const char* value;
  } stored[] = {{"UseAppleMail", "0"},
                {"UseSendMail", "0"},
                {"SendDirect", "0"},
                {"UseSMTPHost", "1"},
                {"MailSMTPHost", "smtp.gmail.com"},
                {"SMTPUserName", "me"},
                {"UseSSL", "1"},
                {"SMTPDownSend", "0"},
                {"ReplyToEmail", "me@example.com"},
                {"SetViewed", "1"},
                {"SMTPPassword", "(none)"}};
  // The plain SMTPPassword key must read "(none)": the password is kept apart from the other
  // preferences and is fetched below with GetProfileSecret.
  for (const Stored& s : stored) EXPECT_EQ(Preference("Email", s.key), s.value) << s.key;
  char password[kShortTextSize];
  GetProfileSecret("Email", "SMTPPassword", password);
  EXPECT_STREQ(password, "s3cret-pw");
  // Not in the settings file, nor in the program's log or data.
  EXPECT_EQ(RunProgram({"grep", "-rIl", "s3cret", TestHome() + "/.config", TestHome() + "/.local"}), "");
  EXPECT_EQ(Preference("Fax", "Gateway"), "fax.test");
  EXPECT_NE(faxTip.find("Enter the gateway domain. For example to send a fax to [FaxNumber]@"), std::string::npos)
      << faxTip;
}

}  // namespace
}  // namespace pwtest
