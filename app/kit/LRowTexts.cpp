// The shared helpers of the list-row models (LRowTexts.h).
#include "app/kit/LRowTexts.h"

#include "foundation/LFormat.h"

// Serves list rows with names, one-line notes and pooled texts. A name is queried once, then
// answered from the map, even when empty.
const std::string& LNameLookup::Name(int64_t key) {
  auto found = names.find(key);
  if (found != names.end()) return found->second;
  char keyText[kShortTextSize];
  SNPrintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key));
  statement.Reset();
  statement.BindText(1, keyText);
  std::string name = statement.Step() ? statement.GetText(0) : "";
  statement.Reset();
  return names[key] = std::move(name);
}

void CleanNote(const char* note, char out[kShortTextSize]) {
  size_t n = 0;
  // Stops one short to leave room for the NUL. "a\r\nb" becomes "a b".
  for (const char* p = note; *p && n + 1 < kShortTextSize; ++p) {
    if (*p == '\n') continue;
    out[n++] = *p == '\r' ? ' ' : *p;
  }
  out[n] = '\0';
}

uint32_t LRowTexts::Add(const char* text) {
  // Offset 0 is the NUL that Clear stored. After it, "ab" gets offset 1 and the next text 4.
  if (!*text) return 0;
  const auto offset = static_cast<uint32_t>(strTexts.size());
  strTexts.append(text);
  strTexts.push_back('\0');
  return offset;
}
