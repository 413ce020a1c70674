// The mail script over the desktop's mail composer (LCocoaAppleScript.h).
#include "net/LCocoaAppleScript.h"

#include <strings.h>

#include "foundation/LProcess.h"
#include "net/LSMTPClient.h"
#include "platform/PlatformMailClient.h"

namespace {

// How long the mail program may take to open the message. Some stay in the
// foreground while the message is open; the message counts as opened then.
constexpr int32_t kComposerWaitMs = 30000;

}  // namespace

bool LCocoaAppleScript::initWithContentsOfURL(const char* composer) {
  ResolveProgramPath(szComposer, composer);
  return szComposer[0] != '\0';
}

LTaskResult LCocoaAppleScript::runWithEventDescriptorReturn(LTaskContext& task, const char* function,
                                                            const LScriptParameters& parameters) {
  if (!szComposer[0] || !function) return kTaskFailed;
  const bool attach = strcasecmp(function, "send_email_attach") == 0;
  if (!attach && strcasecmp(function, "create_email") != 0) return kTaskFailed;
  const size_t count = attach ? 6 : 5;
  if (parameters.size() != count || (attach && !parameters[4].bList)) return kTaskFailed;
  std::vector<std::string> to;
  LAddressListCursor cursor;
  for (bool more = AddressListFirst(&cursor, parameters[0].text.c_str()); more; more = AddressListNext(&cursor))
    to.emplace_back(cursor.szAddress);
  const std::string& body = parameters[3].text == " " ? std::string() : parameters[3].text;
  std::vector<std::string> arguments = PlatformMailComposerArguments(
      to, parameters[2].text, body, attach ? parameters[4].list : std::vector<std::string>{});
  arguments[0] = szComposer;
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  int exitCode = -1;
  const LTaskResult r = RunShellCommand(&task, argv.data(), kComposerWaitMs, &exitCode);
  if (r == kTaskStopped) return kTaskStopped;
  // Still running after the wait (2): the mail program holds the message
  // open in the foreground.
  return r == kTaskFailed || exitCode == 0 ? kTaskDone : kTaskFailed;
}
