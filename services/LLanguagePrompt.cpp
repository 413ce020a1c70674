// The language prompt of the first-run installer (see LLanguagePrompt.h).
#include "services/LLanguagePrompt.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LProcess.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "net/LHTTPClient.h"
#include "platform/PlatformLocale.h"
#include "services/LInstallOnDemand.h"
#include "services/LProductNames.h"
#include "services/LServiceEndpoints.h"
#include "services/LWebLinks.h"
#include "toolkit/LLayout.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"

namespace {

// The shipped editions: English only.
const LLocalisedEdition kShippedEditions[] = {
    {"EN", "6.00", "/personalfinance/qzlinux.tar.gz", "/components/qzlinux.tar.gz"},
    {nullptr, nullptr, nullptr, nullptr},
};
// The table FindLocalisedEdition searches. Only the pointer is kept, so a table put here must
// outlive its use, and it must end with a row whose szLanguage is null, because that row is what
// stops the search.
const LLocalisedEdition* g_pEditions = kShippedEditions;

// One row per language, under the codes "cn" and "jp" where a locale says "zh" and "ja";
// FindLocalisedEdition translates them. The second text of a row is used as a format string and
// must keep exactly one %s, for the version. Some literals are split after a hex escape because a
// following letter such as c or a would be read as part of it: "\xB6" and "chten" have to stay
// apart.
const LLanguagePromptTexts kPromptTexts[] = {
    {"cn",
     "\xE6\x82\xA8\xE6\x83\xB3\xE4\xB8\x8B\xE8\xBD\xBD\xE5\xB9\xB6\xE5\xAE\x89\xE8\xA3\x85\xE4\xB8\xAD\xE6"
     "\x96\x87\xE7\x89\x88 Pursewell \xE5\x90\x97\xEF\xBC\x9F",
     "\xE4\xB8\x8B\xE8\xBD\xBD\xE5\xB9\xB6\xE5\xAE\x89\xE8\xA3\x85\xE4\xB8\xAD\xE6\x96\x87\xE7\x89\x88 (v %s)",
     "\xE6\xAD\xA3\xE5\x9C\xA8\xE4\xB8\x8B\xE8\xBD\xBD\xE5\xAE\x89\xE8\xA3\x85\xE7\xA8\x8B\xE5\xBA\x8F",
     "\xE6\xAD\xA3\xE5\x9C\xA8\xE4\xB8\x8B\xE8\xBD\xBD\xE4\xB8\xAD\xE6\x96\x87\xE5\xAE\x89\xE8\xA3\x85\xE7\xA8"
     "\x8B\xE5\xBA\x8F"},
    {"de",
     "M\xC3\xB6"
     "chten Sie die deutsche Version von Pursewell herunterladen und installieren?",
     "Auf Deutsch herunterladen und installieren (v %s)", "Installationsprogramm wird heruntergeladen",
     "Deutsches Installationsprogramm wird heruntergeladen"},
    {"en", "Would you like to download and install the English version of Pursewell?",
     "Download and install in English (v %s)", "Downloading Installer", "Downloading English installer"},
    {"es",
     "\xC2\xBF"
     "Desea descargar e instalar la versi\xC3\xB3n en espa\xC3\xB1ol de Pursewell?",
     "Descargar e instalar en espa\xC3\xB1ol (v %s)", "Descargando el instalador",
     "Descargando el instalador en espa\xC3\xB1ol"},
    {"fr",
     "Voulez-vous t\xC3\xA9l\xC3\xA9"
     "charger et installer la version fran\xC3\xA7"
     "aise de Pursewell ?",
     "T\xC3\xA9l\xC3\xA9"
     "charger et installer en fran\xC3\xA7"
     "ais (v %s)",
     "T\xC3\xA9l\xC3\xA9"
     "chargement du programme d'installation",
     "T\xC3\xA9l\xC3\xA9"
     "chargement du programme d'installation fran\xC3\xA7"
     "ais"},
    {"it", "Desidera scaricare e installare la versione italiana di Pursewell?",
     "Scarica e installa in italiano (v %s)", "Download del programma di installazione",
     "Download del programma di installazione italiano"},
    {"jp",
     "Pursewell \xE3\x81\xAE\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE7\x89\x88\xE3\x82\x92\xE3\x83\x80\xE3"
     "\x82\xA6\xE3\x83\xB3\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE3\x81\x97\xE3\x81\xA6\xE3\x82\xA4\xE3\x83"
     "\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B"
     "\xEF\xBC\x9F",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE7\x89\x88\xE3\x82\x92\xE3\x83\x80\xE3\x82\xA6\xE3\x83\xB3\xE3\x83"
     "\xAD\xE3\x83\xBC\xE3\x83\x89\xE3\x81\x97\xE3\x81\xA6\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3"
     "\x83\xBC\xE3\x83\xAB (v %s)",
     "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xA9\xE3\x83\xBC\xE3\x82\x92\xE3\x83"
     "\x80\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE4\xB8\xAD",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83"
     "\xA9\xE3\x83\xBC\xE3\x82\x92\xE3\x83\x80\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE4"
     "\xB8\xAD"},
    {"ko",
     "Pursewell \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\xB2\x84\xEC\xA0\x84\xEC\x9D\x84 \xEB\x8B\xA4\xEC"
     "\x9A\xB4\xEB\xA1\x9C\xEB\x93\x9C\xED\x95\x98\xEC\x97\xAC \xEC\x84\xA4\xEC\xB9\x98\xED\x95\x98\xEC\x8B"
     "\x9C\xEA\xB2\xA0\xEC\x8A\xB5\xEB\x8B\x88\xEA\xB9\x8C?",
     "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xEB\xA1\x9C \xEB\x8B\xA4\xEC\x9A\xB4\xEB\xA1\x9C\xEB\x93\x9C \xEB\xB0"
     "\x8F \xEC\x84\xA4\xEC\xB9\x98 (v %s)",
     "\xEC\x84\xA4\xEC\xB9\x98 \xED\x94\x84\xEB\xA1\x9C\xEA\xB7\xB8\xEB\x9E\xA8 \xEB\x8B\xA4\xEC\x9A\xB4\xEB\xA1"
     "\x9C\xEB\x93\x9C \xEC\xA4\x91",
     "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEC\x84\xA4\xEC\xB9\x98 \xED\x94\x84\xEB\xA1\x9C\xEA\xB7\xB8\xEB\x9E"
     "\xA8 \xEB\x8B\xA4\xEC\x9A\xB4\xEB\xA1\x9C\xEB\x93\x9C \xEC\xA4\x91"},
    {"nl", "Wilt u de Nederlandse versie van Pursewell downloaden en installeren?",
     "Downloaden en installeren in het Nederlands (v %s)", "Installatieprogramma downloaden",
     "Nederlands installatieprogramma downloaden"},
    {"ru",
     "\xD0\xA5\xD0\xBE\xD1\x82\xD0\xB8\xD1\x82\xD0\xB5 \xD0\xB7\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0"
     "\xB8\xD1\x82\xD1\x8C \xD0\xB8 \xD1\x83\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x82"
     "\xD1\x8C \xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD1\x83\xD1\x8E \xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0"
     "\xB8\xD1\x8E Pursewell?",
     "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xB8\xD1\x82\xD1\x8C \xD0\xB8 \xD1\x83\xD1\x81\xD1\x82"
     "\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBD\xD0\xB0 \xD1\x80\xD1\x83\xD1\x81\xD1\x81"
     "\xD0\xBA\xD0\xBE\xD0\xBC (v %s)",
     "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB0 \xD1\x83\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD"
     "\xD0\xBE\xD0\xB2\xD1\x89\xD0\xB8\xD0\xBA\xD0\xB0",
     "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB0 \xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA"
     "\xD0\xBE\xD0\xB3\xD0\xBE \xD1\x83\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD1\x89\xD0\xB8\xD0\xBA"
     "\xD0\xB0"},
};

// Languages never asked (compared exactly).
bool IsNeverPrompted(const char* code) {
  // The code arrives here as the locale gives it, before FindLocalisedEdition maps it, so Chinese
  // is listed as "zh" and not as "cn". "de" passes; "zh" stops here and its texts are not reached
  // from the page.
  for (const char* never : {"en", "ru", "pt", "zh"})
    if (std::strcmp(code, never) == 0) return true;
  return false;
}

// Downloads "https://<host><path>" of the host into the file: 0, 1 or 2;
// 2 at once when the host is off.
LTaskResult DownloadFromHost(LTaskContext& task, LServiceHost kind, const char* path, const char* file) {
  char url[kShortTextSize];
  // An empty path counts as a failed download before a URL is built, so an edition row can leave
  // one of its two paths empty and the other host is still tried.
  if (!*path || !MakeServiceURL(kind, path, url)) return kTaskFailed;
  return DownloadURLToFile(task, url, file);
}

// The archive and its signature from one host.
LTaskResult DownloadSignedArchive(LTaskContext& task, LServiceHost kind, const char* path, const char* archive,
                                  const char* signature) {
  const LTaskResult result = DownloadFromHost(task, kind, path, archive);
  // The signature is asked for only once the archive has arrived. A stop is handed on unchanged,
  // so that the caller can tell it from a failure and does not go on to the other host.
  if (result != kTaskDone) return result;
  // "/components/qzlinux.tar.gz" becomes "/components/qzlinux.tar.gz.sig". An empty path has
  // already failed above, so a bare ".sig" is not requested.
  const std::string signaturePath = std::string(path) + ".sig";
  return DownloadFromHost(task, kind, signaturePath.c_str(), signature);
}

// The localised installer's progress window.
class LInstallerDownloadDialog : public LProgressDialog {
 public:
  // The texts and the edition are held by reference, not copied: both rows must outlive the
  // dialog.
  LInstallerDownloadDialog(const LLanguagePromptTexts& texts, const LLocalisedEdition& edition)
      : LProgressDialog(texts.szProgressTitle), texts(texts), edition(edition) {}
  // The dialog passes itself as the task context, so the status, the errors and the stop requests
  // of the download all belong to this window.
  LTaskResult RunTask() override {
    SetStatusText(texts.szProgressStatus, 0);
    return DownloadAndLaunchInstaller(*this, edition);
  }
  const LLanguagePromptTexts& texts;
  const LLocalisedEdition& edition;
};

}  // namespace

// Null brings the shipped table back. A page made earlier keeps pointing at the row it found in
// the former table.
void SetLocalisedEditionsForTesting(const LLocalisedEdition* rows) { g_pEditions = rows ? rows : kShippedEditions; }

// Case is ignored, so the edition table's "EN" finds the "en" row. Null means there are no texts
// for the language, and callers must check for it.
const LLanguagePromptTexts* GetLanguagePromptTexts(const char* code) {
  for (const LLanguagePromptTexts& row : kPromptTexts)
    if (strcasecmp(row.szCode, code) == 0) return &row;
  return nullptr;
}

// A language needs both prompt texts and an edition row to be found. With the shipped table "de"
// has texts but no row and gives null, so no download is offered for it.
const LLocalisedEdition* FindLocalisedEdition(const char* code) {
  if (strcasecmp(code, "ja") == 0) code = "jp";
  if (strcasecmp(code, "zh") == 0) code = "cn";
  // Tested before the editions are searched, so that a row returned from here has texts the page
  // can show.
  if (!GetLanguagePromptTexts(code)) return nullptr;
  for (const LLocalisedEdition* row = g_pEditions; row->szLanguage; ++row)
    if (strcasecmp(row->szLanguage, code) == 0) return row;
  return nullptr;
}

// Fetches the archive and its signature into a private folder, checks the one against the other,
// unpacks and starts the program. Once the download folder exists every way out removes it; the
// unpacked tree is kept only when its program was started.
LTaskResult DownloadAndLaunchInstaller(LTaskContext& task, const LLocalisedEdition& edition) {
  // Without a key no download could be verified, so this is settled before a folder is made or a
  // host is asked.
  if (!*GetPackageSigningKey()) {
    task.ReportError(
        "This build of Pursewell downloads no installers. Please install the edition in your language "
        "with your system's package manager.");
    return kTaskFailed;
  }
  char folder[kShortTextSize], archive[kShortTextSize], signature[kShortTextSize];
  MakePrivateTempFolder(folder);
  if (!*folder) return kTaskFailed;
  if (!PathJoinInFolder(archive, folder, "Installer.tar.gz") ||
      !PathJoinInFolder(signature, folder, "Installer.tar.gz.sig")) {
    DeleteFolderRecursive(folder);
    return kTaskFailed;
  }
  LTaskResult result = DownloadSignedArchive(task, kServiceProductWeb, edition.szFirstPath, archive, signature);
  // Only a failure leads to the second host; after a stop nothing more is fetched. The archive and
  // the signature are both fetched again, so the pair checked below comes from one host.
  if (result == kTaskFailed)
    result = DownloadSignedArchive(task, kServiceCompanyWeb, edition.szSecondPath, archive, signature);
  if (result != kTaskDone) {
    if (result == kTaskFailed) task.ReportError("The installer could not be downloaded.");
    DeleteFolderRecursive(folder);
    return result;
  }
  // The installer's tree stays in its private folder for the started copy
  // to run from.
  char caches[kShortTextSize], unpacked[kShortTextSize], tree[kShortTextSize], program[kShortTextSize];
  // The tree is unpacked under the caches folder and not beside the archive, because the download
  // folder is deleted at the end while the started program still needs its files.
  GetCachesFolder(caches);
  // Failure is assumed from here on, so a bad signature, a refused archive, a missing executable
  // or a failed start all answer kTaskFailed without a branch of their own.
  result = kTaskFailed;
  // The order matters: nothing is unpacked until the signature has matched, and the unpacked path
  // is read only inside this block, after the unpacking succeeded.
  if (VerifyDetachedSignature(archive, signature, GetPackageSigningKey()) &&
      UnpackArchiveToPrivateFolder(archive, caches, unpacked)) {
    PathJoin(tree, unpacked, GetProductAppName("Pursewell"));
    GetFirstExecutableInBundle(program, tree);
    if (*program && ForkExec(program, nullptr)) result = kTaskDone;
    if (result != kTaskDone) DeleteFolderRecursive(unpacked);
  }
  DeleteFolderRecursive(folder);
  return result;
}

// ---- The page ----

LLanguagePage::LLanguagePage() {
  std::string code = PlatformLocaleLanguageCode();
  // An unknown locale is treated as English, which is on the never-asked list, so no edition is
  // looked up.
  if (code.empty()) code = "en";
  if (!IsNeverPrompted(code.c_str())) pEdition = FindLocalisedEdition(code.c_str());
}

// Without an edition the page creates no controls. Otherwise it stacks the question, the download
// link and the continue link, with distances taken from the character size so that they follow the
// font.
void LLanguagePage::OnInitDialog() {
  const LLanguagePromptTexts* texts = pEdition ? GetLanguagePromptTexts(pEdition->szLanguage) : nullptr;
  if (!texts) return;
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  const int b = LayoutRound(2 * fCharWidthPixels), gap = LayoutRound(0.94 * fCharHeightPixels);
  const int linkHeight = 2 * LayoutRound(1.23 * fCharHeightPixels);
  CreateStaticText(kIdLanguageQuestion, texts->szQuestion);
  // The question's height is measured at the same width the control gets, so that a translation
  // wrapping onto more lines pushes the links down instead of running into them.
  const int h1 = MeasureTextHeightInControlFont(kIdLanguageQuestion, texts->szQuestion, width - 2 * b);
  MoveControl(kIdLanguageQuestion, b, gap, width - 2 * b, h1);
  char heading[kShortTextSize];
  SNPrintf(heading, sizeof heading, texts->szDownload, pEdition->szVersion);
  // The question starts one gap from the top and two more follow it: with a gap of 15 and a
  // question 32 high, the download link starts at 15 + 32 + 30 = 77.
  const int y2 = gap + h1 + 2 * gap;
  CreateCommandLinkButton(kIdLanguageDownload, heading, "");
  MoveControl(kIdLanguageDownload, b, y2, width - 2 * b, linkHeight);
  char english[kShortTextSize];
  SNPrintf(english, sizeof english, "Continue installing English (v %s)", kProductVersion);
  CreateCommandLinkButton(kIdLanguageContinue, english, "");
  MoveControl(kIdLanguageContinue, b, y2 + linkHeight + LayoutRound(0.59 * fCharHeightPixels), width - 2 * b,
              linkHeight);
}

// The page's two links make the choice, so the wizard's own buttons are hidden while it is shown.
// OnKillActive must bring back the same two, or the next page would lack them.
void LLanguagePage::OnPageSelected() {
  ShowCancelButton(false);
  ShowNextButton(false);
}

void LLanguagePage::OnKillActive() {
  ShowCancelButton(true);
  ShowNextButton(true);
}

bool LLanguagePage::OnCancel() {
  // Escape and the close box answer Continue Install: the page stays.
  LMessageBox box(hView, "This will cancel your Pursewell installation.", "Exit Setup");
  CopyStringBounded(box.button1, "Continue Install", sizeof box.button1);
  CopyStringBounded(box.button2, "Don't Install", sizeof box.button2);
  box.cancelButton = 1;
  // Only the second button, Don't Install, lets the cancelling go ahead.
  return box.Show() == 2;
}

void LLanguagePage::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kIdLanguageContinue:
      ContinueInEnglish();
      return;
    case kIdLanguageDownload:
      DownloadLocalisedInstaller();
      return;
    default:
      LWizardPage::OnCommand(command, extraDetail);
  }
}

void LLanguagePage::ContinueInEnglish() {
  EnableNext(true);
  // The wizard moves on only when it is there, live and visible; otherwise the call just leaves
  // Next enabled.
  if (pWizard && pWizard->IsLive() && pWizard->IsVisible()) pWizard->GoNext();
}

void LLanguagePage::DownloadLocalisedInstaller() {
  const LLanguagePromptTexts* texts = pEdition ? GetLanguagePromptTexts(pEdition->szLanguage) : nullptr;
  if (!texts) return;
  LInstallerDownloadDialog dialog(*texts, *pEdition);
  if (dialog.Run(hView) != kTaskDone) return;  // the user stays on the page
  // Reached only after the installer was started, and set before Finish so that the flag already
  // holds when the wizard closes.
  bInstallerStarted = true;
  ShowFinishButton(true);
  ShowFinishOnly();
  if (pWizard && pWizard->IsLive() && pWizard->IsVisible()) pWizard->Finish();
}
