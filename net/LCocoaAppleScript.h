// The mail script: the two handlers through which the program hands a
// message to the desktop's mail program. On this desktop the "script" is the
// mail composer xdg-email found on PATH, which opens a new message with the
// recipients, subject, body and attachments filled in. It cannot send: with
// the send flag on, the user still sends the message from the mail program.
// It cannot run any other handler, nor scripts from text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// One parameter of a handler: a text, or a list of texts.
struct LScriptParameter {
  LScriptParameter(std::string value) : text(std::move(value)) {}  // NOLINT: a text converts
  explicit LScriptParameter(std::vector<std::string> values) : list(std::move(values)), bList(true) {}

  std::string text;
  std::vector<std::string> list;
  bool bList = false;  // the parameter is the list
};
using LScriptParameters = std::vector<LScriptParameter>;

class LCocoaAppleScript {
 public:
  // Finds the script: the named composer on PATH. False when there is none.
  bool initWithContentsOfURL(const char* composer);
  // Calls the handler (its name, case ignored): "send_email_attach" with
  // {recipients, recipients, subject, body, list of attachment paths, send}
  // or "create_email" with the same but the list; send is "true" or
  // "false", a body of one blank is none. kTaskDone when the composer took
  // the message (or still shows it after the wait), kTaskStopped when the
  // task was stopped, kTaskFailed for a failure, an unknown handler or
  // parameters that do not fit it.
  LTaskResult runWithEventDescriptorReturn(LTaskContext& task, const char* function,
                                           const LScriptParameters& parameters);
  // Whether the handler ran and reported success.
  bool run(LTaskContext& task, const char* function, const LScriptParameters& parameters) {
    return runWithEventDescriptorReturn(task, function, parameters) == kTaskDone;
  }

  char szComposer[kShortTextSize] = "";  // the composer's full path; empty before init
};
