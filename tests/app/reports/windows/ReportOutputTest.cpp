// A report leaving the report window as the user sends it: printed (to a
// PDF file through the print dialog), previewed, saved as PDF, e-mailed
// through a local SMTP server over STARTTLS and faxed through an
// e-mail-to-fax gateway. The pages are read back with pdftotext and pdfinfo,
// the mail with Python's email package; screenshots of the preview and the
// prompts.
#include <QPrinter>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LReportOutput.h"
#include "app/reports/LReportPeriodDialogs.h"
#include "app/reports/LReportView.h"
#include "app/settings/LEmailPrompts.h"
#include "app/settings/LFaxSettings.h"
#include "datastore/LDatePresets.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "net/LTLSClient.h"
#include "tests/app/reports/windows/ReportReadingHold.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/views/LPrintPreviewWindow.h"

namespace pwtest {
namespace {

constexpr int kCategoryCount = 45;

// A global because the print hook is a plain function that captures nothing. ReportOutput::SetUp
// sets it, and later prints in the same test write to the same path.
std::string g_printPath;
// Takes the place of the print dialog: it sends the printer's output to a PDF file, and true
// stands for the user accepting.
bool PrintToPdf(QPrinter* printer) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(g_printPath));
  return true;
}

// Two digits keep one name from being found inside another: "Category 4" would be found in
// "Category 45", "Category 04" is not.
std::string CategoryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Category %02d", i);
  return name;
}

// -layout keeps the text where it stands on the page, which the test of the footer at the line's
// end needs; the last "-" sends the text to standard output.
std::string PdfText(const std::string& path) { return RunProgram({"pdftotext", "-layout", path, "-"}); }
std::string PdfInfo(const std::string& path) { return RunProgram({"pdfinfo", path}); }
// Gives the size in points, such as "595 x 842". Without a match it returns the whole output of
// pdfinfo, so the failing comparison shows what was there.
std::string PdfPageSize(const std::string& path) {
  std::smatch found;
  const std::string info = PdfInfo(path);
  return std::regex_search(info, found, std::regex("Page size: +([0-9.]+ x [0-9.]+) pts")) ? found[1].str() : info;
}
// Returns -1 when pdfinfo shows no page count, for instance because the file was not written.
int PdfPages(const std::string& path) {
  std::smatch found;
  const std::string info = PdfInfo(path);
  return std::regex_search(info, found, std::regex("Pages: +([0-9]+)")) ? std::stoi(found[1].str()) : -1;
}

// The first page of the PDF as a picture beside the screenshots.
void SavePdfPicture(const std::string& pdf, const char* name) {
  const char* build = std::getenv("PW_BUILD_DIR");
  // Without a build folder there is no place for the picture; it is an aid for the eye and no
  // check depends on it.
  if (!build) return;
  RunProgram({"pdftoppm", "-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf,
              std::string(build) + "/screenshots/" + name});
}

// The report PDFs left in the cache folder, and the folders they were made
// in.
int CachedPDFs() {
  char folder[kShortTextSize];
  GetCachesFolder(folder);
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".pdf" || entry.path().filename().string().rfind("Pursewell-", 0) == 0) ++count;
  return count;
}

// The value of a "Name: value" line of pdfinfo's report.
std::string PdfInfoField(const std::string& path, const std::string& name) {
  std::smatch found;
  const std::string info = PdfInfo(path);
  // The name must start a line, so "Title" does not match inside another field. It goes into the
  // pattern as it is and must hold no special characters. Without a match the whole output is
  // returned.
  return std::regex_search(info, found, std::regex("(^|\n)" + name + ": +([^\n]*)")) ? found[2].str() : info;
}

// Text as the mail server's summary writes a file name: hexadecimal digits.
std::string Hex(const std::string& text) {
  std::string hex;
  char pair[3];
  // The bytes are read as unsigned: a signed 0xC3 would be widened to a negative int and print as
  // ffffffc3, too long for the buffer. "a/" becomes "612f".
  for (unsigned char c : text) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

constexpr const char* kCategoryReportTitle = "Income/Expenses Report By Category";
// The file the report's PDF is attached as.
constexpr const char* kCategoryReportFile = "Income-Expenses Report By Category.pdf";

// Waits until the report window is the modal one and its list has rows, because the figures arrive
// after the window opens. The action is copied into the step, which runs after this function has
// returned, and the window is looked up again at that time.
Step WhenReport(std::function<void(LReportViewWindow*)> action) {
  return When(
      [] {
        auto* w = Modal<LReportViewWindow>();
        return w && w->GetListRowCount(kIdReportList) > 0;
      },
      [action] { action(Modal<LReportViewWindow>()); });
}

// Taking the base class lets it be used both as a step, WhenReport(Close), and as a call inside a
// step.
void Close(LWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_Escape); }

// A book of this month with one payment in each of 45 categories: the
// category report fills two portrait pages.
class ReportOutput : public EntryWindows {
 protected:
  // The base fixture comes first, since Sql, main and SharedFolder are its work. The rows are then
  // written straight into the data file and the main window is told to read them again.
  void SetUp() override {
    EntryWindows::SetUp();
    std::string sql;
    for (int i = 1; i <= kCategoryCount; ++i) {
      // Category i gets ID 500 + i and its payment 900 + i, so "Category 01" is 501, the ID the
      // markup test renames.
      const std::string id = std::to_string(500 + i);
      sql += "INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES (" + id + ", '" +
             CategoryName(i) + "', 0, 0, 1, 0);";
      // The payment of category i is i dollars, from -100 to -4500 cents, without a payee. It is
      // dated the first of the current month in local time, so the period the dialog offers
      // contains it on whatever day the test runs.
      sql +=
          "INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, "
          "TransactionNumber, TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, "
          "Void, SplitTransaction) VALUES (" +
          std::to_string(900 + i) + ", 1, -" + std::to_string(100 * i) + ", 0, " + id +
          ", date('now', 'localtime', 'start of month'), '', 4, 0, 0, 0, 0, 0, 0, 0);";
    }
    // A4 and the default margins, whatever the first start chose.
    sql += "UPDATE Misc SET PaperSize = 0, MarginTopBottom = NULL, MarginSides = NULL WHERE ID = 'Options';";
    Sql(sql);
    // The SQL went past the window's own editing, so the balances, the list and the panel have to
    // be refreshed by hand.
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
    folder = SharedFolder() + "/out";
    std::filesystem::create_directories(folder);
    g_printPath = folder + "/printed.pdf";
    SetPrintPanelForTesting(PrintToPdf);
    SetProfileString("Email", "SetViewed", "1");
  }
  void TearDown() override {
    // The hook outlives the fixture; without this a later test's print would still go to
    // PrintToPdf.
    SetPrintPanelForTesting(nullptr);
    EntryWindows::TearDown();
  }

  // Opens the category report over this month and runs the steps in it.
  void OpenCategoryReport(std::vector<Step> steps) {
    // The step for the period dialog goes in front because that dialog opens before the report; OK
    // takes the period it offers. The steps are taken by value, so the caller's list does not
    // change.
    steps.insert(steps.begin(),
                 WhenWindow<LReportPeriodDialog>([](LReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }));
    Command(kCmdReportByCategory, std::move(steps));
  }

  // The title, subtitle and every category of the report are in the text.
  static void ExpectWholeReport(const std::string& text, const std::string& subtitle) {
    // Looks for the title, the subtitle, all 45 names, the total and both page footers, so a row
    // lost at the page break is noticed. The whole text is printed on a failure.
    EXPECT_NE(text.find("Income/Expenses Report By Category"), std::string::npos) << text;
    EXPECT_NE(text.find(subtitle), std::string::npos) << text;
    for (int i = 1; i <= kCategoryCount; ++i)
      EXPECT_NE(text.find(CategoryName(i)), std::string::npos) << CategoryName(i) << "\n" << text;
    EXPECT_NE(text.find("Expense Total:"), std::string::npos) << text;
    EXPECT_NE(text.find(" page 1"), std::string::npos) << text;
    EXPECT_NE(text.find(" page 2"), std::string::npos) << text;
  }

  std::string folder;
};

TEST_F(ReportOutput, PrintedAndSavedAsPDFWithEveryRowOverTwoPages) {
  const std::string saved = folder + "/Report.pdf", keyed = folder + "/Keyed.pdf";
  // The answers are used in the order the save dialogs open: the first for the menu command, the
  // second for Ctrl+S.
  FolderAnswers answers({saved, keyed});
  std::string subtitle;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
                        char text[kShortTextSize];
                        // The subtitle is read from the window, so the PDF is compared with what
                        // the user saw and no date has to be worked out here.
                        w->GetStaticText(kIdReportSubtitle, text);
                        subtitle = text;
                        Click(ToolButton(w, kCmdReportPrint));
                      }),
                      WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportSaveMenu)); }),
                      When([] { return QApplication::activePopupWidget() != nullptr; },
                           [] {
                             auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                             ASSERT_NE(popup, nullptr);
                             for (QAction* action : popup->actions())
                               if (action->text().remove('&') == "Save as PDF") {
                                 popup->close();
                                 return action->trigger();
                               }
                             ADD_FAILURE() << "no Save as PDF";
                           }),
                      // Ctrl+S saves as PDF too.
                      WhenReport([](LReportViewWindow* w) {
                        PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier);
                      }),
                      WhenReport(Close)});
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(answers.shown.size(), 2u);
  EXPECT_EQ(answers.shown[0].title, "Save As PDF");
  EXPECT_EQ(answers.shown[0].nameField, "Report.pdf");
  EXPECT_EQ(Preference("Settings", "SavePDFFolder"), folder);
  // Three ways to the same pages: printed, saved from the menu and saved by key.
  for (const std::string& pdf : {g_printPath, saved, keyed}) {
    SCOPED_TRACE(pdf);
    ExpectWholeReport(PdfText(pdf), subtitle);
    EXPECT_EQ(PdfPages(pdf), 2);
  }
  // A4 portrait; Helvetica's metric twin.
  EXPECT_EQ(PdfPageSize(saved), "595 x 842");
  EXPECT_NE(RunProgram({"pdffonts", saved}).find("NimbusSans"), std::string::npos) << RunProgram({"pdffonts", saved});
  SavePdfPicture(saved, "report-pdf-page1");
  // The footer stands at the right margin: "page 1" ends its line.
  EXPECT_TRUE(std::regex_search(PdfText(saved), std::regex(" page 1\\s*\\n"))) << PdfText(saved);
}

// Print given right after the window opened, while the figures are still
// read, waits for them: the pages hold every row.
TEST_F(ReportOutput, PrintGivenWhileTheFiguresAreReadPrintsEveryRow) {
  // Must exist before the report is opened, so that the reading of the figures is stopped from the
  // start.
  ReportReadingHold hold;
  std::string subtitle;
  // Starts as true so that the test fails if the step that sets it does not run.
  bool printedBeforeTheRows = true;
  OpenCategoryReport({When(
                          [] {
                            auto* w = Modal<LReportViewWindow>();
                            // WhenReport cannot be used here: it waits for rows, and these are
                            // held back until this step releases them.
                            return w && w->hWindow->isVisible() && !w->HasRows();
                          },
                          [&] {
                            LReportViewWindow* w = Modal<LReportViewWindow>();
                            char text[kShortTextSize];
                            w->GetStaticText(kIdReportSubtitle, text);
                            subtitle = text;
                            Click(ToolButton(w, kCmdReportPrint));
                            // Looked at before Release: afterwards the rows may come in and the
                            // print may be written at once.
                            printedBeforeTheRows = FileExists(g_printPath.c_str());
                            hold.Release();
                          }),
                      WhenReport(Close)});
  // Shows that the reading really was held, and once; otherwise the test could pass without print
  // having waited.
  EXPECT_EQ(hold.held, 1);
  EXPECT_FALSE(printedBeforeTheRows);
  ExpectWholeReport(PdfText(g_printPath), subtitle);
  EXPECT_EQ(PdfPages(g_printPath), 2);
}

TEST_F(ReportOutput, PaperFromTheBooksOptions) {
  struct Case {
    int paperSize;
    const char* printed;  // the printed page
    const char* saved;    // the PDF file's page
  } cases[] = {{2, "612 x 1008", "612 x 1008"}, {1, "612 x 792", "612 x 792"}, {23, "595 x 842", "595 x 842"}};
  // Sizes are in points, 72 to the inch: 612 x 1008 is 8.5 by 14 inches, 612 x 792 is 8.5 by 11,
  // and 595 x 842 is A4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paperSize);
    // The option is written to the book before the report opens, and it has to reach both the
    // printer and the PDF file.
    Sql("UPDATE Misc SET PaperSize = " + std::to_string(c.paperSize) + " WHERE ID = 'Options';");
    const std::string saved = folder + "/Paper" + std::to_string(c.paperSize) + ".pdf";
    FolderAnswers answers({saved});
    // Printed with Ctrl+P, saved with Ctrl+S.
    OpenCategoryReport({WhenReport([](LReportViewWindow* w) {
                          PressKey(w->GetListView(kIdReportList), Qt::Key_P, Qt::ControlModifier);
                        }),
                        WhenReport([](LReportViewWindow* w) {
                          PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier);
                        }),
                        WhenReport(Close)});
    EXPECT_EQ(PdfPageSize(g_printPath), c.printed);
    EXPECT_EQ(PdfPageSize(saved), c.saved);
  }
}

TEST_F(ReportOutput, AccountActivityPagesAreLandscapeAndThePreviewShowsThem) {
  const std::string saved = folder + "/Activity.pdf";
  FolderAnswers answers({saved});
  std::string status;
  Command(kCmdReportAccountActivity,
          {WhenWindow<LAccountReportPeriodDialog>([](LAccountReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
           WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportPreview)); }),
           When([] { return Modal<LPrintPreviewWindow>() && Modal<LPrintPreviewWindow>()->panel.pCurrentPage; },
                [&] {
                  LPrintPreviewWindow* preview = Modal<LPrintPreviewWindow>();
                  // Copied while the window is still open; it is compared after Escape has closed
                  // the preview and the other steps have run.
                  status = preview->parts[1].szText;
                  EXPECT_FALSE(SaveScreenshot(preview, "report-print-preview").empty());
                  PressKey(preview->hWindow, Qt::Key_Escape);
                }),
           WhenReport(
               [](LReportViewWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier); }),
           WhenReport(Close)});
  // The sides of A4 are exchanged, compared with the category report's 595 x 842.
  EXPECT_EQ(PdfPageSize(saved), "842 x 595");
  EXPECT_GE(PdfPages(saved), 2);
  // The preview's pages are drawn at the screen's resolution, so their
  // count may differ from the file's by the rounding of the font sizes.
  EXPECT_TRUE(std::regex_match(status, std::regex("Page 1 of [2-9]"))) << status;
  const std::string text = PdfText(saved);
  // With a page break in the list, each payment's category must still appear somewhere in the
  // text.
  for (int i = 1; i <= kCategoryCount; ++i)
    EXPECT_NE(text.find(CategoryName(i)), std::string::npos) << CategoryName(i) << "\n" << text;
}

// Printed and saved as PDF, the Account Activity of the card and of an
// investment account keep each date on one line: the Date column is never
// narrower than its widest date in the report's font.
TEST_F(ReportOutput, AccountActivityDatesStayOnOneLineInPrintAndPdf) {
  // Nine and ten days after the first are the 10th and the 11th, so the dates have two-digit days.
  // Account 9 gets rows in Investments, not Transactions, so the report's other source is tested
  // too.
  Sql("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, AcctCurrentCheckNum, "
      "LastReconciled, Deleted) VALUES (9, 'Brokerage', 4, 0, 0, 0, '0', 0);"
      "INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'Acme Corp', '', 0, 0);"
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionNumber, "
      "TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction) "
      "VALUES (990, 3, -2000, 0, 0, date('now', 'localtime', 'start of month', '+9 days'), '', 1, 0, 0, 0, 0, 0, "
      "0, 0), (991, 3, -3000, 0, 0, date('now', 'localtime', 'start of month', '+10 days'), '', 1, 0, 0, 0, 0, 0, "
      "0, 0);"
      "INSERT INTO Investments (ID, Account, TransactionDate, InvestmentType, Security, NumberOfShares, PricePaid, "
      "TotalCost, Deleted) VALUES (1, 9, date('now', 'localtime', 'start of month', '+9 days'), 0, 1, 10, 1250, "
      "-12500, 0), (2, 9, date('now', 'localtime', 'start of month', '+10 days'), 2, 1, 1, 0, 0, 0);");
  // kRefreshSelector is added here because account 9 is new and ChooseAccount has to find it
  // below.
  main->RefreshAfterDataChange(kRefreshBalances | kRefreshSelector | kRefreshList | kRefreshPanel);
  const struct {
    int account;
    const char* table;
  } cases[] = {{3, "Transactions"}, {9, "Investments"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    const std::string saved = folder + "/Activity" + std::to_string(c.account) + ".pdf";
    // Both cases print to the same path. Removing the file first keeps the second case from
    // passing on the pages of the first.
    std::filesystem::remove(g_printPath);
    FolderAnswers answers({saved});
    // The account is chosen before the command is given, as the period dialog is then accepted as
    // it stands.
    ChooseAccount(c.account);
    Command(kCmdReportAccountActivity,
            {WhenWindow<LAccountReportPeriodDialog>([](LAccountReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
             WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportPrint)); }),
             WhenReport(
                 [](LReportViewWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier); }),
             WhenReport(Close)});
    const std::string dates =
        Sql(std::string("SELECT TransactionDate FROM ") + c.table + " WHERE Account = " + std::to_string(c.account) +
            " AND Deleted = 0 ORDER BY TransactionDate;");
    // With no dates the loop below would check nothing and the test would pass.
    ASSERT_FALSE(dates.empty());
    for (const std::string& pdf : {g_printPath, saved}) {
      SCOPED_TRACE(pdf);
      const std::string text = PdfText(pdf);
      std::istringstream lines(dates);
      for (std::string date; std::getline(lines, date);) {
        // Printed in the printed-date format (the default of the book).
        char printed[kShortTextSize];
        FormatDocumentDate(main->profile, date.c_str(), printed);
        // A date broken over two lines would not be found as one piece of text, so this search is
        // also the test of the column's width.
        EXPECT_NE(text.find(printed), std::string::npos) << date << "\n" << text;
      }
    }
    SavePdfPicture(saved, c.account == 3 ? "report-card-activity-pdf" : "report-investment-activity-pdf");
  }
}

// A category named in markup: its cell on screen, on the printed page and in
// the saved PDF holds the name as typed, tags and all.
TEST_F(ReportOutput, ACellInMarkupIsShownAndPrintedAsTyped) {
  const std::string name = "<b>Tax</b> & <i>Co</i>";
  // The category of the first payment is renamed before the report is opened, so the report reads
  // the new name from the book.
  Sql("UPDATE Categories SET PayCategory = '" + name + "' WHERE ID = 501;");
  const std::string saved = folder + "/Markup.pdf";
  FolderAnswers answers({saved});
  bool listed = false;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
                        // Every cell is searched, so the test does not depend on which row or
                        // column holds the name. Text shown as rich text would have lost its tags.
                        QAbstractItemModel* rows = ListOf(w, kIdReportList)->model();
                        for (int r = 0; r < rows->rowCount(); ++r)
                          for (int c = 0; c < rows->columnCount(); ++c)
                            listed = listed ||
                                     rows->index(r, c).data().toString().toStdString().find(name) != std::string::npos;
                        Click(ToolButton(w, kCmdReportPrint));
                      }),
                      WhenReport([](LReportViewWindow* w) {
                        PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier);
                      }),
                      WhenReport(Close)});
  EXPECT_TRUE(listed);
  for (const std::string& pdf : {g_printPath, saved}) {
    SCOPED_TRACE(pdf);
    EXPECT_NE(PdfText(pdf).find(name), std::string::npos) << PdfText(pdf);
  }
}

// A book whose date format was never chosen shows the report's rows and its
// subtitle in one format, the Regional page's default.
TEST_F(ReportOutput, WithNoDateFormatChosenTheRowsAndTheSubtitleAgree) {
  // The same expression that dates the payments in SetUp, so this is both the date of the rows and
  // the first day of the period.
  const std::string first = Sql("SELECT date('now', 'localtime', 'start of month');");
  ChooseAccount(1);
  std::string subtitle, shown;
  Command(kCmdReportAccountActivity,
          {WhenWindow<LAccountReportPeriodDialog>([](LAccountReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
           WhenReport([&](LReportViewWindow* w) {
             char text[kShortTextSize];
             w->GetStaticText(kIdReportSubtitle, text);
             subtitle = text;
             // Row 0, column 1: the date of the first row, since column 0 is the R column.
             shown = ListCell(w, kIdReportList, 0, 1);
             Close(w);
           })});
  char printed[kShortTextSize];
  FormatDocumentDate(main->profile, first.c_str(), printed);
  EXPECT_EQ(shown, printed);
  // rfind with position 0 tests the start of the text only, so the period has to begin with the
  // same text as the row's date.
  EXPECT_EQ(subtitle.rfind(std::string("Period: ") + printed + " to ", 0), 0u) << subtitle;
}

// The report view writes the dates of its rows in the date format chosen on
// the Regional page, as every window does, and its subtitle in the printed
// format; printed and saved as PDF, the rows' dates are in the printed
// format too; the CSV file keeps the dates as the book stores them.
TEST_F(ReportOutput, AccountActivityDatesFollowTheChosenDateFormat) {
  ChooseDateFormat(1, 1, ' ');
  const std::string first = Sql("SELECT date('now', 'localtime', 'start of month');");
  // One month on and one day back gives the last day whatever the month's length: from 2024-02-01
  // to 2024-03-01 to 2024-02-29.
  const std::string last = Sql("SELECT date('now', 'localtime', 'start of month', '+1 month', '-1 day');");
  const std::string saved = folder + "/Activity.pdf", csv = folder + "/Activity.csv";
  std::filesystem::remove(g_printPath);
  // First the PDF, by Ctrl+S, then the CSV file, from the menu: the same order as the steps.
  FolderAnswers answers({saved, csv});
  ChooseAccount(1);
  std::string subtitle, shown;
  Command(kCmdReportAccountActivity,
          {WhenWindow<LAccountReportPeriodDialog>([](LAccountReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
           WhenReport([&](LReportViewWindow* w) {
             char text[kShortTextSize];
             w->GetStaticText(kIdReportSubtitle, text);
             subtitle = text;
             shown = ListCell(w, kIdReportList, 0, 1);
             Click(ToolButton(w, kCmdReportPrint));
           }),
           WhenReport(
               [](LReportViewWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier); }),
           WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportSaveMenu)); }),
           ChooseMenuItem("Save as CSV"), WhenReport(Close)});
  const std::string firstShown = DateIn(1, 1, ' ', first);
  EXPECT_EQ(subtitle, "Period: " + firstShown + " to " + DateIn(1, 1, ' ', last));
  EXPECT_EQ(shown, firstShown);
  for (const std::string& pdf : {g_printPath, saved}) {
    SCOPED_TRACE(pdf);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(firstShown + " "), std::string::npos) << text;
    // The stored form of the date must not appear anywhere in the pages.
    EXPECT_EQ(text.find(first), std::string::npos) << text;
  }
  std::ifstream file(csv);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The quotes make this the whole field: the date as stored, with nothing before or after it.
  EXPECT_NE(written.find("\"" + first + "\""), std::string::npos) << written;
}

// ---- E-mail and fax ----

class ReportMail : public ReportOutput {
 protected:
  // The mail goes over the real protocol to a local server that demands STARTTLS and a login. If
  // an ASSERT fails here, gtest does not run the test's body.
  void SetUp() override {
    ReportOutput::SetUp();
    ASSERT_TRUE(Certificates().ok);
    // The server's certificate comes from the test's own authority, so the client has to be told
    // to trust that one.
    ASSERT_TRUE(SetTLSTrustFileForTesting(Certificates().caCert.c_str()));
    // The password must be the one the server is started with below.
    ASSERT_TRUE(UseSMTPServerPreferences("owner", "s3cret pass", "books@example.com", true, false));
    const int port = StartSMTPFixture(server, {"--cert", Certificates().leafCert, "--key", Certificates().leafKey,
                                               "--require-starttls", "--auth", "--password", "s3cret pass"});
    ASSERT_NE(port, 0) << server.Output();
    // Set last, because the port is known only after the server has started.
    SetProfileString("Email", "MailSMTPHost", ("127.0.0.1:" + std::to_string(port)).c_str());
  }
  void TearDown() override {
    // The trust file is a setting outside the fixture and would otherwise stay for later tests.
    SetTLSTrustFileForTesting(nullptr);
    ReportOutput::TearDown();
  }

  // The text of the message's PDF attachment, by pdftotext.
  std::string AttachedPdfText(const std::string& eml) {
    // The file stays in the folder after the call; the e-mail test reads its title from there.
    const std::string pdf = folder + "/attached.pdf";
    RunProgram({"/usr/bin/python3", "-c",
                "import email, email.policy, sys\n"
                "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
                "parts = [p for p in m.iter_attachments() if p.get_content_type() == 'application/pdf']\n"
                "open(sys.argv[2], 'wb').write(parts[0].get_payload(decode=True))\n",
                eml, pdf});
    return PdfText(pdf);
  }

  ChildProcess server;
};

// The summary file of the server's last message.
std::string LastMessageFile(const ChildProcess& server) {
  const std::vector<std::string> lines = EventLines(server, "MESSAGE");
  // The file name is what follows the last space of the event line, so it must hold no space
  // itself. With no message the result is empty; the caller adds ".eml".
  return lines.empty() ? std::string() : lines.back().substr(lines.back().rfind(' ') + 1);
}

// Three rounds in one window: a mail whose address is remembered, one sent with the box unticked,
// and one cancelled. The checks on the server's side follow once the window is closed.
TEST_F(ReportMail, EmailedAsAPdfAttachmentAndRememberedOnlyWhenTicked) {
  std::string subtitle, sentBox, tip;
  MailSummary mail;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
                        char text[kShortTextSize];
                        w->GetStaticText(kIdReportSubtitle, text);
                        subtitle = text;
                        Click(ToolButton(w, kCmdReportEmail));
                      }),
                      WhenWindow<LEmailAddressPrompt>([&](LEmailAddressPrompt* d) {
                        EXPECT_TRUE(d->GetCheck(kIdPromptRemember));
                        EXPECT_FALSE(SaveScreenshot(d, "email-address-prompt").empty());
                        // Two addresses with just a space between them are refused. The prompt
                        // stays open, so the tip can be read and the address typed again with a
                        // comma.
                        Type(d, kIdPromptInput, "ann@example.com bob@example.org");
                        Click(Control(d, kCmdOK));
                        tip = TipText(d);
                        Type(d, kIdPromptInput, "ann@example.com, bob@example.org");
                        // The comment is typed through the focus, as a user would, and not set by
                        // the Type helper.
                        Control(d, kIdPromptComment)->setFocus();
                        TypeText(QApplication::focusWidget(), "For the tax file");
                        Click(Control(d, kCmdOK));
                      }),
                      AnswerBox("OK", &sentBox),
                      // Again with the box unticked and another address: sent, not remembered.
                      WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportEmail)); }),
                      WhenWindow<LEmailAddressPrompt>([](LEmailAddressPrompt* d) {
                        // The prompt offers the address remembered from the first mail.
                        EXPECT_EQ(Text(d, kIdPromptInput), "ann@example.com, bob@example.org");
                        Type(d, kIdPromptInput, "carol@example.net");
                        // The box starts ticked, so one click clears it.
                        Click(Control(d, kIdPromptRemember));
                        Click(Control(d, kCmdOK));
                      }),
                      AnswerBox("OK"),
                      // Ctrl+E asks too; Cancel sends nothing.
                      WhenReport([](LReportViewWindow* w) {
                        PressKey(w->GetListView(kIdReportList), Qt::Key_E, Qt::ControlModifier);
                      }),
                      WhenWindow<LEmailAddressPrompt>([](LEmailAddressPrompt* d) {
                        Type(d, kIdPromptInput, "dave@example.com");
                        Click(Control(d, kCmdCancel));
                      }),
                      WhenReport(Close)});
  EXPECT_EQ(tip, "Please enter a valid email address");
  EXPECT_EQ(sentBox, "Email|The report was sent to ann@example.com, bob@example.org.");
  // Still the first address, though another mail has been sent since with the box unticked.
  EXPECT_EQ(Preference("Settings", "ReportEmail"), "ann@example.com, bob@example.org");

  ASSERT_TRUE(WaitForMessage(server, &mail)) << server.Output();
  EXPECT_EQ(mail.All("rcpt"), (std::vector<std::string>{"ann@example.com", "bob@example.org"}));
  EXPECT_EQ(mail.Get("mail_from"), "books@example.com");
  const std::string title = "Income/Expenses Report By Category";
  EXPECT_EQ(FromHex(mail.Get("subject_hex")), title + " " + subtitle);
  // Mail lines end in CR LF; the CRs are taken out before comparing. The comment comes first, then
  // a blank line, then the sentence with the title and subtitle.
  EXPECT_EQ(WithoutCR(FromHex(mail.Get("body_hex"))),
            "For the tax file\n\n" + title + " " + subtitle +
                " is attached to this email.\n\nThis report has been generated automatically by Pursewell Personal "
                "Finance Software. ");
  const std::vector<std::string>& attachments = mail.All("attachment");
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_NE(attachments[0].find(" application/pdf "), std::string::npos) << attachments[0];
  // Named after the report, which is also the document's title.
  EXPECT_EQ(attachments[0].substr(0, attachments[0].find(' ')), Hex(kCategoryReportFile)) << attachments[0];
  const std::string first = LastMessageFile(server);
  const std::string text = AttachedPdfText(first + ".eml");
  // Reads the copy that AttachedPdfText has just left in the folder.
  EXPECT_EQ(PdfInfoField(folder + "/attached.pdf", "Title"), kCategoryReportTitle);
  for (int i = 1; i <= kCategoryCount; ++i) EXPECT_NE(text.find(CategoryName(i)), std::string::npos) << text;
  // Encrypted before anything of the message went out.
  EXPECT_EQ(EventLines(server, "MAIL").front(), "MAIL books@example.com tls=1");

  MailSummary second;
  ASSERT_TRUE(WaitForMessage(server, &second)) << server.Output();
  EXPECT_EQ(second.All("rcpt"), std::vector<std::string>{"carol@example.net"});
  // No comment: the body starts with the title.
  EXPECT_EQ(FromHex(second.Get("body_hex")).rfind(title + " " + subtitle + " is attached to this email.\r\n\r\n", 0),
            0u);
  // Cancel sent nothing; the remembered address stayed.
  EXPECT_EQ(EventLines(server, "MESSAGE").size(), 2u);
  EXPECT_EQ(Preference("Settings", "ReportEmail"), "ann@example.com, bob@example.org");
  // Once the SMTP server has taken the mail, neither the PDF nor its folder is left in the cache.
  EXPECT_EQ(CachedPDFs(), 0);
}

TEST_F(ReportMail, FaxGoesToTheNumberAtTheGateway) {
  std::string tips[2], gatewayTip, sentBox;
  OpenCategoryReport({WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportFax)); }),
                      WhenWindow<LFaxNumberPrompt>([&](LFaxNumberPrompt* d) {
                        EXPECT_FALSE(SaveScreenshot(d, "fax-number-prompt").empty());
                        // OK with an empty number: the prompt must stay open and say so.
                        Click(Control(d, kCmdOK));
                        tips[0] = TipText(d);
                        // A blank inside the number is refused, while the blanks round " 5551234 "
                        // below are dropped.
                        Type(d, kIdPromptInput, "55 51");
                        Click(Control(d, kCmdOK));
                        tips[1] = TipText(d);
                        Type(d, kIdPromptInput, " 5551234 ");
                        Click(Control(d, kCmdOK));
                      }),
                      // No gateway yet: Fax Settings asks for one; cancelled, the prompt stays.
                      WhenWindow<LFaxSettingsDialog>([](LFaxSettingsDialog* d) { Click(Control(d, kCmdCancel)); }),
                      WhenWindow<LFaxNumberPrompt>([](LFaxNumberPrompt* d) { Click(Control(d, kCmdOK)); }),
                      WhenWindow<LFaxSettingsDialog>([&](LFaxSettingsDialog* d) {
                        // "fax" alone is refused as a domain. "@fax.test" is taken and stored
                        // without its '@', as the preference below shows.
                        Type(d, kIdFaxGateway, "fax");
                        Click(Control(d, kCmdOK));
                        gatewayTip = TipText(d);
                        Type(d, kIdFaxGateway, "@fax.test");
                        Click(Control(d, kCmdOK));
                      }),
                      AnswerBox("OK", &sentBox), WhenReport(Close)});
  EXPECT_EQ(tips[0], "Please enter the fax number");
  EXPECT_EQ(tips[1], "Please enter only numbers as the fax number.");
  EXPECT_NE(gatewayTip.find("Enter the gateway domain."), std::string::npos) << gatewayTip;
  // The box names both the number and the mail address made from it, which is the sole recipient
  // checked on the server below.
  EXPECT_EQ(sentBox, "Fax|The report was sent as a fax to 5551234, by email to 5551234@fax.test.");
  EXPECT_EQ(Preference("Fax", "Gateway"), "fax.test");
  EXPECT_EQ(Preference("Settings", "ReportFax"), "5551234");
  MailSummary mail;
  ASSERT_TRUE(WaitForMessage(server, &mail)) << server.Output();
  EXPECT_EQ(mail.All("rcpt"), std::vector<std::string>{"5551234@fax.test"});
  EXPECT_NE(mail.Get("attachment").find(" application/pdf "), std::string::npos);
  EXPECT_EQ(mail.Get("attachment").rfind(Hex(kCategoryReportFile) + " ", 0), 0u) << mail.Get("attachment");
  EXPECT_EQ(CachedPDFs(), 0);
}

// A task whose user stops it once the PDF is drawn.
class StopAfterDrawing : public LReportEmailTask {
 public:
  using LReportEmailTask::LReportEmailTask;
  // The first test answers no and lets the drawing start; the second, after it, answers yes. The
  // count goes up on each call, so an added stop test in RunTask would move the stop to another
  // place.
  bool IsStopRequested() override { return ++checks >= 2; }
  int checks = 0;  // stop tests made
};

TEST_F(ReportMail, StopAfterTheDrawingSendsNothingAndLeavesNoFile) {
  // The report points to the period, the job to the report and the task to the job. Declared in
  // this order, they are destroyed in reverse, so nothing points to an object already gone.
  LReportPeriod period;
  GetThisMonthRange(&period.tStart, &period.tEnd);
  LCategoryReport report(&main->profile, &period);
  EXPECT_TRUE(report.GenerateRows());
  LReportPrintJob job(&main->profile, &report);
  LString body;
  body.Assign("The report");
  StopAfterDrawing task("ann@example.com", "Report", body, &job, GetReportPaperCode(job));
  // Run directly in the test, without a window or a prompt.
  EXPECT_EQ(task.RunTask(), kTaskStopped);
  // Exactly two tests were made, so the task ended at the second one and asked no further.
  EXPECT_EQ(task.checks, 2);
  EXPECT_EQ(CachedPDFs(), 0);
  // The server saw no connection at all, so the stop came before the sending began and not in the
  // middle of it.
  EXPECT_TRUE(EventLines(server, "CONNECT").empty()) << server.Output();
}

// With the desktop's mail program the message is opened there, not sent:
// the user is told so, and the attachment stays for the program to read
// (an old one of an earlier mail goes).
TEST_F(ReportOutput, DesktopMailProgramOpensTheMessageAndKeepsItsAttachment) {
  ScopedEnv env;
  // The program's arguments are written to this file, which is read back below. No mail server is
  // set up in this test.
  const std::string argvFile = UseDesktopMailStandIn(env);
  char caches[kShortTextSize];
  GetCachesFolder(caches);
  // The forms of earlier mails: a file, and a folder holding the file.
  const std::string old = std::string(caches) + "/Pursewell-old123.pdf";
  const std::string oldFolder = std::string(caches) + "/Pursewell-old456";
  ASSERT_TRUE(WriteFileText(old, "%PDF"));
  std::filesystem::create_directories(oldFolder);
  ASSERT_TRUE(WriteFileText(oldFolder + "/Report.pdf", "%PDF"));
  // An old folder of the same name that holds more than a mail left there:
  // its PDF goes, the rest (and so the folder) stays.
  const std::string mixedFolder = std::string(caches) + "/Pursewell-old789";
  std::filesystem::create_directories(mixedFolder);
  ASSERT_TRUE(WriteFileText(mixedFolder + "/Report.pdf", "%PDF"));
  ASSERT_TRUE(WriteFileText(mixedFolder + "/notes.txt", "kept"));
  // The times are set after the files are written, because creating a file in a folder makes the
  // folder's time new again. touch prints nothing when it succeeds, hence the empty text.
  ASSERT_EQ(RunProgram({"touch", "-d", "2 days ago", old, oldFolder, mixedFolder}), "");
  std::string box;
  OpenCategoryReport({WhenReport([](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportEmail)); }),
                      WhenWindow<LEmailAddressPrompt>([](LEmailAddressPrompt* d) {
                        Type(d, kIdPromptInput, "ann@example.com");
                        Click(Control(d, kCmdOK));
                      }),
                      AnswerBox("OK", &box), WhenReport(Close)});
  EXPECT_EQ(box,
            "Email|The report was opened in your mail program as a new message to ann@example.com. Send it "
            "from there.");
  const std::string argv = ReadFileText(argvFile);
  std::smatch found;
  // The file holds one argument per line, so the path is the line after "--attach".
  ASSERT_TRUE(std::regex_search(argv, found, std::regex("--attach\n([^\n]+\\.pdf)\n"))) << argv;
  const std::string attached = found[1].str();
  EXPECT_EQ(attached.rfind(std::string(caches) + "/Pursewell-", 0), 0u) << attached;
  EXPECT_EQ(std::filesystem::path(attached).filename(), kCategoryReportFile);
  // The folder is open to its owner alone, mode 0700, and the file in it is 0600: the report holds
  // the user's finances.
  EXPECT_EQ(std::filesystem::status(std::filesystem::path(attached).parent_path()).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // The last category is looked for, so the attachment is known to be complete and still readable
  // after the window has closed.
  EXPECT_NE(PdfText(attached).find(CategoryName(kCategoryCount)), std::string::npos);
  EXPECT_EQ(std::filesystem::status(attached).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_FALSE(std::filesystem::exists(oldFolder));
  EXPECT_FALSE(std::filesystem::exists(mixedFolder + "/Report.pdf"));
  EXPECT_EQ(ReadFileText(mixedFolder + "/notes.txt"), "kept");
  // Removed before the count: its name has the prefix too, and it would make the result 3.
  std::filesystem::remove_all(mixedFolder);
  EXPECT_EQ(CachedPDFs(), 2);  // the file and its folder
}

// A refused number or gateway gives an empty address. The number must consist of digits, so a
// blank or a leading '+' is refused; the gateway must have a dot, with no empty part between dots.
TEST(ReportFaxAddress, NumberAtTheGatewayOnlyWhenItMakesAnAddress) {
  const struct {
    const char* number;
    const char* gateway;
    const char* address;
  } cases[] = {{"5551234", "fax.test", "5551234@fax.test"},
               {"55 51", "fax.test", ""},
               {"", "fax.test", ""},
               {"5551234", "", ""},
               {"5551234", "faxtest", ""},
               {"5551234", "fax..test", ""},
               {"+15551234", "fax.test", ""}};
  for (const auto& c : cases) EXPECT_EQ(MakeFaxAddress(c.number, c.gateway), c.address) << c.number << c.gateway;
}

// Characters that file names cannot hold on some systems, and the tab, become '-'. Blanks and dots
// at both ends go, and a title with nothing left becomes "Report". The name is cut to at most 120
// bytes without splitting a letter: 119 bytes and a two-byte letter make 121, so the whole letter
// goes and 119 remain.
TEST(ReportFileName, TheTitleFitForAFileName) {
  const std::string longTitle(200, 'x');
  // 121 bytes whose 120th is the first of the two of the last letter.
  const std::string accented = std::string(119, 'x') + "\xC3\xA9";
  const struct {
    std::string title, name;
  } cases[] = {{"Income/Expenses Report By Category", "Income-Expenses Report By Category"},
               {"Account Activity: Checking", "Account Activity- Checking"},
               {"a\\b*c?d\"e<f>g|h\ti", "a-b-c-d-e-f-g-h-i"},
               {"  ..hidden. ", "hidden"},
               {"", "Report"},
               {" . ", "Report"},
               {longTitle, std::string(120, 'x')},
               {accented, std::string(119, 'x')}};
  for (const auto& c : cases) EXPECT_EQ(MakeReportFileName(c.title.c_str()), c.name) << c.title;
}

}  // namespace
}  // namespace pwtest
