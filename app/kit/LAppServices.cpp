// The application's one service table (LAppServices.h): every entry empty
// until the program fills it in, and the start-up check that it did.
#include "app/kit/LAppServices.h"

#include <utility>

LAppServices g_appServices;

std::string FindMissingAppServices(const LAppServices& s) {
  // Every entry of the table. Each entry is one function pointer, so the
  // count keeps this list whole: an entry added to the table and not here
  // fails the build.
  const std::pair<const char*, bool> entries[] = {
      // The toolkit's part.
      {"openHelpTopic", s.openHelpTopic != nullptr},
      {"getProgramPage", s.getProgramPage != nullptr},
      // What the application's folders ask of those above them.
      {"overBudget", s.overBudget != nullptr},
      {"viewBudgetReport", s.viewBudgetReport != nullptr},
  };
  static_assert(sizeof(entries) / sizeof(entries[0]) == sizeof(LAppServices) / sizeof(void (*)()),
                "every entry of LAppServices is checked");
  std::string missing;
  for (const auto& [name, set] : entries) {
    if (set) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  return missing;
}
