// The feedback prompts of the main window's closing: the day-of-use count,
// the thanks-for-using page after half a year and after a year of use, the
// first-run and first-week thanks pages, the "Rate Pursewell" survey (when it
// was put off) or the run count with its rating prompt at the ninth counted
// run, and the count towards the offer of related programs. Also the survey
// wizard's two pages with the "like it" page and the comment report.
//
// Pages open only on configured https hosts of the maker, and a prompt is
// shown only when its answers lead somewhere: the rating prompt while its
// page's host is configured, the survey while its pages and its report
// script are. Nothing here sends an e-mail address or any text the user did
// not type, and a comment that could not be sent is never dropped without a
// word.
#pragma once

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/frame/LWizard.h"

class LMainWindow;

// Control ids of the survey pages.
constexpr int kIdSurveyIntro = 111;
constexpr int kIdSurveyLiked = 112;
constexpr int kIdSurveyDisliked = 113;
constexpr int kIdSurveyRunAgain = 114;
constexpr int kIdSurveyAskNextTime = 115;
constexpr int kIdSurveyComment = 202;
constexpr int kIdSurveyCommentNote = 203;

// The rating prompt's choices.
constexpr int kIdRateLoveIt = 5000;
constexpr int kIdRateOK = 5001;
constexpr int kIdRateNeedsWork = 5002;
constexpr int kIdRateHateIt = 5003;

// The run at which the rating prompt comes, and the shortest comment sent
// is one longer than this.
constexpr int kRatingPromptRun = 9;
constexpr size_t kShortestCommentUnsent = 10;

// The closing sequence.
void RunClosingPrompts(LMainWindow* window, LNativeView parentView);
// The rating prompt's page is configured (the product web host).
bool IsRatingPromptAvailable();
// The survey's "like it" page and its comment report are configured (the
// product web host and the script host).
bool IsSurveyAvailable();
// Opens the thanks-for-using page at 180 and at 365 days of use; true when
// it was opened.
bool OpenThanksForUsingPage();
// Counts the run; the ninth asks for a rating when its page is configured.
void CountRunAndAskRating(LMainWindow* window, LNativeView parentView);
// "Enjoying Pursewell?": a choice opens the rating page.
void ShowRatingPrompt(LNativeView parentView);
// The rating page's address for the rating (1 to 4); empty when the product
// web host is not configured.
void MakeRatingURL(LString& url, int rating);
// The shared settings value as an integer (strtol), the default when empty.
int GetSharedSettingInt(const char* section, const char* key, int def);
// The "like it" page.
void OpenLikeItPage();
// Posts the comment to the report script: kTaskDone sent, kTaskStopped,
// kTaskFailed (also without a configured script host).
LTaskResult SendUserComment(LTaskContext& task, const char* comment);
// The form of the comment report: the text percent-encoded.
void MakeCommentForm(LString& form, const char* comment);
// Runs the survey wizard; true when the user asked to run the program again
// now.
bool RunSurveyWizard();

class LSurveyQuestionPage : public LWizardPage {
 public:
  void OnInitDialog() override;
  void OnLayout(int x, int y, int width, int height) override;
  void OnPageSelected() override { OnSetActive(); }
  void OnSetActive();
  void OnKillActive() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;

  bool bAskAgain = true;      // "Ask Me Later" brings the survey back
  bool bRunAgain = false;     // the user asked to run the program now
  bool bAskNextTime = false;  // the page offers "Ask me next time." (115)
  bool bMovePending = false;  // 113 came before the wizard was shown
};

class LSurveyCommentPage : public LWizardPage {
 public:
  void OnInitDialog() override;
  void OnLayout(int x, int y, int width, int height) override;
  void OnPageSelected() override { OnSetActive(); }
  void OnSetActive();
  void OnKillActive() override;
  bool OnOK() override;
};
