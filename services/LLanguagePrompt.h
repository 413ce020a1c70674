// The language prompt of the first-run installer: when an edition of the
// program exists in the language of the user's system, a wizard page offers
// to download and start its installer instead of going on in English.
//
// The shipped table holds only the English edition, and English systems
// are never asked, so the page is never added; tests put a table of their
// own in its place. The edition's installer is a signed program archive
// (see LInstallOnDemand): fetched over https from the configured hosts,
// checked against the build's signing key and unpacked safely before it
// is started with an argument vector.
#pragma once

#include "foundation/LTaskContext.h"
#include "toolkit/frame/LWizard.h"

// One downloadable edition: its language code, version and the paths of its
// archive on the product host (first) and the company host (second); the
// signature is the archive's path + ".sig".
struct LLocalisedEdition {
  const char* szLanguage;    // "EN"; null ends the table
  const char* szVersion;     // "6.00"
  const char* szFirstPath;   // on the product host; "" for none
  const char* szSecondPath;  // on the company host; "" for none
};

// The four texts of the prompt in one language.
struct LLanguagePromptTexts {
  const char* szCode;  // "de"
  const char* szQuestion;
  const char* szDownload;  // the download button; %s is the edition's version
  const char* szProgressTitle;
  const char* szProgressStatus;
};

// Puts rows in place of the shipped table; null brings it back.
void SetLocalisedEditionsForTesting(const LLocalisedEdition* rows);

// The texts of the language (any case), or null.
const LLanguagePromptTexts* GetLanguagePromptTexts(const char* code);
// The edition of the system language: "ja" is looked up as "jp" and "zh"
// as "cn"; null when there is no edition or no texts for it.
const LLocalisedEdition* FindLocalisedEdition(const char* code);
// Downloads the edition's installer, checks its signature, unpacks it into a
// private folder of the caches folder and starts it. kTaskDone started,
// kTaskStopped, kTaskFailed.
LTaskResult DownloadAndLaunchInstaller(LTaskContext& task, const LLocalisedEdition& edition);

// Control ids of the page.
constexpr int kIdLanguageQuestion = 1001;
constexpr int kIdLanguageDownload = 1002;
constexpr int kIdLanguageContinue = 1003;

// The page "Language Selection".
class LLanguagePage : public LWizardPage {
 public:
  // Decides from the system language whether there is an edition to offer.
  LLanguagePage();

  void OnInitDialog() override;
  void OnPageSelected() override;
  void OnKillActive() override;
  bool OnCancel() override;
  void OnCommand(int command, int extraDetail) override;
  void ContinueInEnglish();
  void DownloadLocalisedInstaller();

  const LLocalisedEdition* pEdition = nullptr;  // the edition offered; null: none
  bool bInstallerStarted = false;               // the localised installer runs instead
};
