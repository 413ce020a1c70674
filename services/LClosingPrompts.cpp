// The closing prompts, the rating prompt and the survey wizard (LClosingPrompts.h).
#include "services/LClosingPrompts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/LCodecs.h"
#include "foundation/LPreferences.h"
#include "foundation/LSharedSettings.h"
#include "foundation/LSystemUtils.h"
#include "services/LCrashDetection.h"
#include "services/LRelatedPrograms.h"
#include "services/LServiceEndpoints.h"
#include "services/LStartupGate.h"
#include "services/LVersionCheck.h"
#include "services/LWebLinks.h"
#include "toolkit/LLayout.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/frame/LMainWindow.h"
#include "toolkit/views/LEditView.h"

namespace {

// Runs the prompts shown as the program closes: web pages tied to length of use, then either the
// survey or the run count with its rating question, then the related programs. Preferences carry
// the state between runs: ShowSurvey puts the survey off to a later closing, and ShowSurveyNow
// tells the wizard that the closing opened it. Page addresses are built on the product web host,
// and a missing host turns the step off. In the wizard, only a negative answer leads on to the
// comment page, whose text is posted to the service.
constexpr const char* kAppTitle = "Pursewell%20Personal%20Finance%20Software";

// "&key=" with the preference value when it is set.
void AppendProfileValue(LString& url, const char* key, const char* section, const char* name) {
  // An unset or empty preference leaves the parameter out altogether instead of sending it empty.
  char value[kShortTextSize];
  GetCurrentUserProfileString(section, name, "", value);
  if (value[0]) AppendQueryValue(url, key, value);
}

// The maker's page "/software/<name>.html" on the product web host; false
// when that host is not configured.
bool MakeSoftwarePage(LString& url, const char* name) {
  char page[kShortTextSize], address[kShortTextSize];
  std::snprintf(page, sizeof(page), "+software/%s", name);
  MakeWebPageURL(address, page);
  url = address;
  return address[0] != '\0';
}

// An address that is not https is dropped silently; callers are not told.
void OpenIfSecure(const LString& url) {
  if (IsHttpsURL(url.c_str())) OpenURL(url.c_str());
}

}  // namespace

// ---- The closing sequence ----

void RunClosingPrompts(LMainWindow* window, LNativeView parentView) {
  UpdateDaysUsed();
  OpenThanksForUsingPage();
  ShowThanksPage();
  OpenThanksForTheWeekPage();
  // A survey put off while its hosts were configured is not shown once
  // they are not: the closing counts the run instead.
  const bool survey = IsProfileFlagSet("Software", "ShowSurvey");
  // Removed before the wizard runs, so an answered survey does not return at the next closing.
  // Putting it off again sets the flag anew in LSurveyQuestionPage::OnOK.
  if (survey) DeleteProfileValueAndSecret("Software", "ShowSurvey");
  if (survey && IsSurveyAvailable()) {
    // Must be set before the wizard starts, because the question page reads it while it is built.
    // RunSurveyWizard removes it afterwards.
    SetProfileString("Software", "ShowSurveyNow", "1");
    RunSurveyWizard();
  } else {
    // Only this branch counts the run; a closing that shows the survey leaves Runs unchanged.
    CountRunAndAskRating(window, parentView);
  }
  OfferRelatedPrograms();
}

bool OpenThanksForUsingPage() {
  const int longTerm = GetProfileInt("Settings", "LongTermDays", 0);
  int days = 0;
  if (!GetDaysSinceFirstInstall(&days)) return false;
  // The page opens once from day 180 and once from day 365. With nothing stored, day 200 opens it
  // and stores 200; day 300 is then refused, day 370 opens it again and stores 370, which ends it
  // for good. A first closing at day 400 opens it once only.
  if (longTerm > 364 || days < 180 || (longTerm >= 180 && days < 365)) return false;
  LString url;
  if (!MakeSoftwarePage(url, "thanksforusing")) return false;
  AppendProductQuery(url);
  AppendUsageParameters(url);
  AppendDaysAndRunsParameters(url, days);
  AppendRefDataParameter(url);
  OpenIfSecure(url);
  // Stored even when OpenIfSecure opened nothing, so the same period is not tried again.
  SetProfileInt("Settings", "LongTermDays", days);
  return true;
}

void CountRunAndAskRating(LMainWindow* window, LNativeView parentView) {
  const int runs = GetProfileInt("Settings", "Runs", 0) + 1;
  SetProfileInt("Settings", "Runs", runs);
  SetProfileInt("Settings", "RunsSinceLastInstall", GetProfileInt("Settings", "RunsSinceLastInstall", 0) + 1);
  // The test is for equality and the count is already saved: if the page is unavailable on that
  // very run, later runs do not make up for it.
  if (runs == kRatingPromptRun && IsRatingPromptAvailable()) ShowRatingPrompt(window ? window->hView : parentView);
}

bool IsRatingPromptAvailable() {
  LString url;
  return MakeSoftwarePage(url, "rateit");
}

// Both answers need their target: the "likeit" page for a yes, the comment service for a no.
bool IsSurveyAvailable() {
  LString page;
  char report[kShortTextSize];
  return MakeSoftwarePage(page, "likeit") && MakeServiceURL(kServiceScript, kCommentReportPath, report);
}

void MakeRatingURL(LString& url, int rating) {
  char host[kShortTextSize], text[kShortTextSize];
  if (!MakeSoftwarePage(url, "rateit") || !GetServiceHost(kServiceProductWeb, host)) {
    // The page may already be in url when the host lookup fails, so it is emptied to keep half an
    // address from being opened.
    url.Clear();
    return;
  }
  // kAppTitle already has its spaces written as %20. It has to stay an argument, because in the
  // format string its percent signs would be read as conversions.
  std::snprintf(text, sizeof(text), "?software=%s&appname=%s&version=%s&rating=%d&os=Linux&lang=en&appbits=64",
                kProductName, kAppTitle, kProductVersion, rating);
  url.Append(text);
  url.Append("&base=personalfinance");
  AppendQueryValue(url, "domain", host);
  AppendProfileValue(url, "ref", "Software", "Ref");
  char installedBy[kShortTextSize], iid[kShortTextSize];
  // With "dl" as the default, instby has a value even when the preference is unset, unlike ref and
  // svar.
  GetCurrentUserProfileString("Software", "InstalledBy", "dl", installedBy);
  AppendQueryValue(url, "instby", installedBy);
  GetInstallationId(iid);
  AppendQueryValue(url, "iid", iid);
  AppendProfileValue(url, "svar", "Software", "SVar");
  AppendRefDataParameter(url);
  AppendUsageParameters(url);
}

void ShowRatingPrompt(LNativeView parentView) {
  static const LOptionDialogOption options[] = {
      {kIdRateLoveIt, "I Love It", "This is a really good program"},
      {kIdRateOK, "It's OK", "This is an acceptable program"},
      {kIdRateNeedsWork, "It Needs Work", "It is usable but could be improved"},
      {kIdRateHateIt, "I Hate It", "If you don't like Pursewell"},
      {0, nullptr, nullptr}};
  LOptionDialog dialog(parentView, "Rate Pursewell", "Enjoying Pursewell?", "", options, kIdRateLoveIt, 0);
  const int choice = dialog.Run();
  // Any result outside the four answers, such as a dismissed dialog, opens nothing. The test and
  // the rating below need the ids to be consecutive and in the order shown: "I Love It" sends 1
  // and "I Hate It" sends 4.
  if (choice < kIdRateLoveIt || choice > kIdRateHateIt) return;
  LString url;
  MakeRatingURL(url, choice - kIdRateLoveIt + 1);
  OpenIfSecure(url);
}

int GetSharedSettingInt(const char* section, const char* key, int def) {
  char text[kShortTextSize];
  GetSharedSetting(section, key, "", text);
  if (!text[0]) return def;
  // The default stands in for an empty setting only. Text with no leading number gives 0, and
  // "12abc" gives 12.
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

void OpenLikeItPage() {
  LString url;
  if (!MakeSoftwarePage(url, "likeit")) return;
  char text[kShortTextSize];
  std::snprintf(text, sizeof(text), "?software=%s&version=%s&appname=%s&domain=&base=personalfinance", kProductName,
                kProductVersion, kAppTitle);
  url.Append(text);
  AppendProfileValue(url, "ref", "Software", "Ref");
  AppendProfileValue(url, "svar", "Software", "SVar");
  AppendUsageParameters(url);
  OpenIfSecure(url);
}

void MakeCommentForm(LString& form, const char* comment) {
  LString encoded, usage;
  // Each byte of the user's text goes through the encoder, so that an "&" typed in a comment does
  // not begin a new form field.
  for (const char* c = comment; *c; ++c) AppendURLEncodedChar(encoded, *c);
  AppendUsageParameters(usage);
  form = "software=Pursewell&version=";
  form.Append(kProductVersion);
  form.Append("&report=COMMENT&text=COMMENT-");
  form.AppendString(encoded);
  form.Append("&language=en&platform=Linux");
  form.AppendString(usage);
}

LTaskResult SendUserComment(LTaskContext& task, const char* comment) {
  char url[kShortTextSize];
  // Without a configured host this counts as a failure, so the comment page reports it and keeps
  // the text.
  if (!MakeServiceURL(kServiceScript, kCommentReportPath, url)) return kTaskFailed;
  LString form;
  MakeCommentForm(form, comment);
  return PostFormToURL(task, url, form.c_str(), 23194);
}

// ---- The survey wizard ----

void LSurveyQuestionPage::OnInitDialog() {
  // Read once and kept, because OnLayout must place the same last button that is created here.
  bAskNextTime = IsProfileFlagSet("Software", "ShowSurveyNow");
  CreateStaticText(kIdSurveyIntro,
                   "We'd love to hear about your experience. Help us to improve our products by selecting one of "
                   "the answers below.");
  CreateCommandLinkButton(kIdSurveyLiked, "Yes, I liked Pursewell.", "");
  CreateCommandLinkButton(kIdSurveyDisliked, "No, I did not like it or had problems.", "");
  if (bAskNextTime)
    CreateCommandLinkButton(kIdSurveyAskNextTime, "Ask me next time.", "");
  else
    CreateCommandLinkButton(kIdSurveyRunAgain, "I don't remember (run it for me again now).", "");
}

void LSurveyQuestionPage::OnLayout(int, int, int width, int) {
  const int gap = LayoutRound(0.59 * fCharHeightPixels);
  const int textHeight = GetControlTextHeight(kIdSurveyIntro, width);
  MoveControl(kIdSurveyIntro, 0, 0, width, textHeight);
  int y = textHeight + 2 * gap;
  // Just one of the last two buttons exists, so the row is chosen by the same flag as in
  // OnInitDialog.
  for (int id : {kIdSurveyLiked, kIdSurveyDisliked, bAskNextTime ? kIdSurveyAskNextTime : kIdSurveyRunAgain}) {
    int w = 0, h = 0;
    GetCommandLinkIdealSize(id, &w, &h);
    // When the button reports no height of its own, two character heights keep the rows from
    // overlapping.
    if (h <= 0) h = LayoutRound(2 * fCharHeightPixels);
    MoveControl(id, 0, y, width, h);
    y += h + gap;
  }
}

void LSurveyQuestionPage::OnSetActive() {
  ShowCancelButton(false);
  if (pWizard) pWizard->SetButtonText(kCmdWizardFinish, "Ask Me Later");
  ShowFinishOnly();
  for (int id = kIdSurveyIntro; id <= kIdSurveyAskNextTime; ++id) ShowControl(id, true);
  // Replays a "No" that came before the wizard was ready. The flag is cleared first, so OnCommand
  // can set it again if the wizard is still not initialised.
  if (bMovePending) {
    bMovePending = false;
    OnCommand(kIdSurveyDisliked, 0);
  }
}

void LSurveyQuestionPage::OnKillActive() {
  for (int id = kIdSurveyIntro; id <= kIdSurveyAskNextTime; ++id) ShowControl(id, false);
}

void LSurveyQuestionPage::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kIdSurveyLiked:
      // Cleared before closing, so that OnOK does not put an answered survey off to the next
      // closing.
      bAskAgain = false;
      OpenLikeItPage();
      Close();
      return;
    case kIdSurveyDisliked:
      bAskAgain = false;
      if (!pWizard || !pWizard->bInitialised) {
        bMovePending = true;
        return;
      }
      ShowNextButton(true);
      EnableNext(true);
      pWizard->GoNext();
      return;
    case kIdSurveyRunAgain:
      // Only noted here; RunSurveyWizard hands it to its caller once the wizard has ended.
      bRunAgain = true;
      ShowCancelButton(true);
      Close();
      return;
    case kIdSurveyAskNextTime:
      ShowCancelButton(true);
      Close();
      return;
    default:
      LWindow::OnCommand(command, extraDetail);
  }
}

bool LSurveyQuestionPage::OnOK() {
  // RunClosingPrompts looks for this flag at the next closing and shows the survey again.
  if (bAskAgain) SetProfileString("Software", "ShowSurvey", "1");
  return true;
}

void LSurveyCommentPage::OnInitDialog() {
  LEditFlags flags;
  flags.bFlags[5] = true;  // bezel
  flags.bFlags[7] = true;  // vertical scroller
  CreateEditView(kIdSurveyComment, &flags);
  CreateStaticText(kIdSurveyCommentNote,
                   "This is entirely optional but we appreciate all information that helps us to improve our "
                   "products.");
}

void LSurveyCommentPage::OnLayout(int, int, int width, int height) {
  const int gap = LayoutRound(0.59 * fCharHeightPixels);
  const int noteHeight = GetControlTextHeight(kIdSurveyCommentNote, width);
  // The note keeps its wrapped height at the bottom and the box takes the rest: height 200, note
  // 30 and gap 8 leave 162.
  MoveControl(kIdSurveyComment, 0, 0, width, height - noteHeight - gap);
  MoveControl(kIdSurveyCommentNote, 0, height - noteHeight, width, noteHeight);
}

void LSurveyCommentPage::OnSetActive() {
  // The buttons belong to the wizard and are shared by both pages, so each page sets its own
  // wording whenever it becomes active.
  if (pWizard) {
    pWizard->SetButtonText(kCmdWizardFinish, "Submit");
    pWizard->SetButtonText(kCmdCancel, "I don't want to tell you");
  }
  ShowCancelButton(true);
  ShowFinishOnly();
  EnableBack(true);
  ShowControl(kIdSurveyComment, true);
  ShowControl(kIdSurveyCommentNote, true);
}

void LSurveyCommentPage::OnKillActive() {
  ShowControl(kIdSurveyComment, false);
  ShowControl(kIdSurveyCommentNote, false);
}

bool LSurveyCommentPage::OnOK() {
  LString text;
  GetControlTextLong(kIdSurveyComment, &text);
  // A comment of this length or shorter is not sent, and the page still closes as if all were
  // done.
  if (text.nLength <= kShortestCommentUnsent) return true;
  LSimpleTaskContext task;
  const LTaskResult sent = RunServiceTask(task, "Sending Your Comment", [&text](LTaskContext& work) {
    work.SetStatusText("Sending your comment", 0);
    return SendUserComment(work, text.c_str());
  });
  if (sent == kTaskDone) return true;
  // The comment stays in its box, and the survey stays open: Submit tries
  // again, "I don't want to tell you" leaves.
  if (sent == kTaskFailed)
    ShowMessageOk(pWizard ? pWizard->hView : hView,
                  "Your comment could not be sent. It is still in the box: press Submit to try again, or copy "
                  "it to keep it.",
                  "Rate Pursewell");
  // Any result other than done keeps the page open; one that is not a failure either does so
  // without a message.
  return false;
}

bool RunSurveyWizard() {
  LWizard wizard;
  LSurveyQuestionPage question;
  LSurveyCommentPage comment;
  wizard.AddPage(&question, "Rate Pursewell", "You recently downloaded the program Pursewell Personal Finance Software",
                 280, 162, false);
  wizard.AddPage(&comment, "Rate Pursewell",
                 "Please let us know what problems you found or why you didn't like it:", 280, 162, false);
  wizard.Run(nullptr, "Rate Pursewell");
  // Removed only after Run, since the question page reads it. Left behind, it would make a survey
  // opened elsewhere offer "Ask me next time" in place of "run it for me again now".
  DeleteProfileValue(kPreferenceCurrentUser, "Software", "ShowSurveyNow");
  return question.bRunAgain;
}
