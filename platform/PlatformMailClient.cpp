// The desktop's mail program through xdg-email (PlatformMailClient.h).
#include "platform/PlatformMailClient.h"

// Each option and value becomes an argument of its own, so spaces or quotes in a subject or path
// need no quoting. Empty subjects and bodies are left out with their option; each attachment and
// recipient repeats its option, in the order given.
std::vector<std::string> PlatformMailComposerArguments(const std::vector<std::string>& recipients,
                                                       const std::string& subject, const std::string& body,
                                                       const std::vector<std::string>& attachments) {
  std::vector<std::string> argv{kPlatformMailComposer, "--utf8"};
  auto add = [&argv](const char* option, const std::string& value) {
    argv.push_back(option);
    argv.push_back(value);
  };
  if (!subject.empty()) add("--subject", subject);
  if (!body.empty()) add("--body", body);
  for (const std::string& path : attachments) add("--attach", path);
  for (const std::string& address : recipients) add("--to", address);
  return argv;
}

bool OpenInternetConfig() { return false; }
