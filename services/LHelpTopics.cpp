// Help topics, the online help address, the share link and the knowledge
// base with its local stand-in (see LHelpTopics.h).
#include "services/LHelpTopics.h"

#include <cctype>
#include <cstring>

#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "services/LCrashDetection.h"
#include "services/LServiceEndpoints.h"
#include "services/LWebLinks.h"

namespace {

// The longest accepted word: IsValidHelpTopic refuses the 65th character, which it meets with 64
// already counted.
constexpr size_t kMaxTopicLength = 64;
// The style of the message that says why help could not be shown.
constexpr int kWarningStyle = 0;
constexpr const char* kShareMessage = "I just downloaded Pursewell Personal Finance Software. Try it here: ";

// The installed page of the word as a file address; false when it is not
// installed.
bool MakeLocalPageURL(char* out, size_t size, const char* word) {
  char folder[kShortTextSize], name[kShortTextSize], path[kShortTextSize];
  GetHelpFolder(folder);
  SNPrintf(name, sizeof name, "%s.html", word);
  PathJoin(path, folder, name);
  // Leaves out untouched on this path, so a caller that must report "no address" has to empty out
  // itself.
  if (!FileExists(path)) return false;
  SNPrintf(out, size, "file://%s", path);
  return true;
}

}  // namespace

// Neither '/', '.' nor '%' passes, so an accepted word can go unescaped into both a file name and
// a web address.
bool IsValidHelpTopic(const char* topic) {
  if (!topic || !*topic) return false;
  size_t length = 0;
  for (const char* p = topic; *p; ++p, ++length) {
    // std::isalnum is undefined for negative values, which a plain char above 127 can have.
    const auto c = static_cast<unsigned char>(*p);
    if (length >= kMaxTopicLength || !(std::isalnum(c) || c == '-' || c == '_')) return false;
  }
  return true;
}

bool OpenHelpTopic(const char* topic) {
  // Counts each call, also one that ends in the message below.
  SetProfileInt("Software", "HelpOpens", GetProfileInt("Software", "HelpOpens", 0) + 1);
  char url[kHelpURLSize];
  MakeHelpURL(url, topic);
  // An empty url means no page was found; a filled one that fails to open is kept and named in the
  // message.
  if (url[0] && OpenURL(url)) return true;
  // A Help button that opens nothing says why.
  LString text;
  if (url[0]) {
    text = StringPrintf("The help page %s could not be opened: no web browser could be started.", url);
  } else if (IsValidHelpTopic(topic)) {
    char folder[kShortTextSize];
    GetHelpFolder(folder);
    text = StringPrintf("There is no help page for this window: the page \"%s.html\" is not installed in %s.", topic,
                        folder);
  } else {
    text = StringPrintf("There is no help page for this window: \"%s\" names no help page.", topic ? topic : "");
  }
  ShowServiceMessage(LServiceMessage{kWarningStyle, "Help", text.c_str(), {"OK"}});
  return false;
}

void MakeHelpURL(char* out, const char* topic) {
  out[0] = '\0';
  if (!IsValidHelpTopic(topic)) return;
  // The installed page wins; the online address is tried only when no such page exists.
  if (!MakeLocalPageURL(out, kHelpURLSize, topic)) MakeOnlineHelpURL(out, topic);
}

void MakeOnlineHelpURL(char* out, const char* topic) {
  out[0] = '\0';
  char base[kShortTextSize];
  if (!IsValidHelpTopic(topic) || !MakeServiceURL(kServiceHelp, "", base)) return;
  LString url = StringPrintf("%s/help/en/%s/mac%s/%s.html", base, "pursewell", "", topic);
  AppendProductQuery(url);
  AppendUsageParameters(url);
  // Starts at 0 so the days parameter has a defined value even if the call sets nothing.
  int days = 0;
  GetDaysSinceFirstInstall(&days);
  AppendDaysAndRunsParameters(url, days);
  // An address that does not fit is dropped, not cut: out stays empty from the first line, and
  // 8192 characters is the longest that passes.
  if (url.Length() < kHelpURLSize) CopyStringBounded(out, url.c_str(), kHelpURLSize);
}

void MakeShareURL(LString& out, const char* pageAddress) {
  out.Clear();
  char base[kShortTextSize];
  if (!MakeServiceURL(kServiceShare, "", base)) return;
  LString message;
  // The message is encoded character by character, as its spaces and colon cannot stand raw in a
  // query value; pageAddress is appended as given.
  for (const char* p = kShareMessage; *p; ++p) AppendURLEncodedChar(message, *p);
  out.Assign(StringPrintf("%s/?status=%s%s", base, message.c_str(), pageAddress ? pageAddress : "").c_str());
}

bool ShareByTweet(const char* pageAddress) {
  LString url;
  MakeShareURL(url, pageAddress);
  return !url.IsEmpty() && OpenURL(url.c_str());
}

void MakeKnowledgeBaseOrLocalURL(char out[kShortTextSize], int article) {
  // A filled out means the web article is available, and the installed page is not looked for.
  MakeKnowledgeBaseURL(out, article);
  if (out[0]) return;
  char word[kShortTextSize];
  // Article 12 gives the word "kb12" and so the page "kb12.html".
  SNPrintf(word, sizeof word, "kb%d", article);
  if (!MakeLocalPageURL(out, kShortTextSize, word)) out[0] = '\0';
}

bool OpenNewsletterPage() {
  char base[kShortTextSize];
  if (!MakeServiceURL(kServiceProductWeb, "", base)) return false;
  LString url = StringPrintf("%s/software/newsletter.html?software=%s&appname=%s&version=%sMAC", base, kProductName,
                             kProductName, kProductVersion);
  AppendRefDataParameter(url);
  return OpenURL(url.c_str());
}
