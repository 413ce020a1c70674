// What the XML and OFX SGML readers share: character reading with line and
// column counts, the first error, entities and tree walks (LMarkup.h).
#include "foundation/LMarkup.h"

#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

// Every function here works on its arguments alone and keeps nothing between calls. The error
// buffer doubles as the flag for "no error yet", so a parse must start with it set to the empty
// string; the first message recorded then stays. The entity functions take the name without its
// '&' and ';'.
const char kEntitySemicolonMessage[] =
    "Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the "
    "'&' with '&amp;' or add a ';' at the end of the control string.";
const char kMarkupTooDeepMessage[] = "Elements are nested more than 256 levels deep.";

void MarkupRecordError(char error[kShortTextSize], int line, int column, const char* message) {
  if (error[0] != '\0') return;
  SNPrintf(error, kShortTextSize, "Ln %d, Col %d: %s", line, column, message);
}

void MarkupRecordErrorF(char error[kShortTextSize], int line, int column, const char* format, const char* a,
                        const char* b, const char* c) {
  if (error[0] != '\0') return;
  char message[kShortTextSize];
  SNPrintf(message, kShortTextSize, format, a, b, c);
  // The finished message goes on as an argument, not as a format, so a '%' inside a quoted name
  // stays plain text.
  MarkupRecordError(error, line, column, message);
}

char PredefinedEntityChar(const char* name) {
  static const struct {
    const char* name;
    char c;
  } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& e : kEntities)
    if (std::strcmp(name, e.name) == 0) return e.c;
  return '\0';
}

uint32_t CharacterReferenceCode(const char* name) {
  // A lone "#" gives 0. Just the small 'x' marks hexadecimal: "#X41" is read as decimal 41, its
  // 'X' skipped.
  const bool hex = name[1] == 'x';
  uint32_t code = 0;
  for (const char* p = name + (hex ? 2 : 1); *p; ++p) {
    int digit = hex ? HexDigitValue(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (digit < 0) continue;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    // Leaving here also prevents overflow: code is at most 0x10FFFF before each multiplication by
    // 16.
    if (code > 0x10FFFF) return 0x110000;
  }
  return code;
}

char* MarkupDuplicate(const char* text, uint64_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* MarkupDuplicate(const char* text) { return text ? MarkupDuplicate(text, std::strlen(text)) : nullptr; }

double MarkupTextToDouble(const char* text, double def) {
  if (text[0] == '\0') return def;
  double value = 0;
  return ParseDouble(text, &value) ? value : 0;
}
