// The e-mail address checks (LAddressChecks.h).
#include "app/settings/LAddressChecks.h"

#include <cstring>
#include <string>

namespace {

// Decides whether typed text has the form of one e-mail address or of a comma-separated list of
// them. ValidateAddressList cuts the text into pieces and gives each to IsValidEmailAddress, which
// applies IsEmailLocalChar before the '@' and a narrower character test after it. The functions
// keep no state, and lengths are counted in bytes.
constexpr size_t kMostAddressLength = 320;
constexpr size_t kMostLocalLength = 64;
constexpr size_t kMostDomainLength = 255;

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// The '\0' test is needed because strchr also finds a string's terminator, which would make '\0'
// an allowed character.
bool IsEmailLocalChar(char c) {
  return IsAsciiLetterOrDigit(c) || (c != '\0' && std::strchr(".!#$%&'*+-/=?^_{|}~`", c) != nullptr);
}

bool IsValidEmailAddress(const char* text) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  const char* at = std::strchr(text, '@');
  if (length > kMostAddressLength || !at) return false;
  const size_t localLength = static_cast<size_t>(at - text);
  if (localLength < 1 || localLength > kMostLocalLength) return false;
  for (const char* p = text; p < at; ++p)
    if (!IsEmailLocalChar(*p) || (*p == '.' && p + 1 < at && p[1] == '.')) return false;
  // at[-1] lies inside the text because the local part is known to hold at least one character by
  // now.
  if (text[0] == '.' || at[-1] == '.') return false;
  const char* domain = at + 1;
  const size_t domainLength = std::strlen(domain);
  if (domainLength < 1 || domainLength > kMostDomainLength) return false;
  for (const char* p = domain; *p; ++p)
    if (!IsAsciiLetterOrDigit(*p) && *p != '-' && *p != '.') return false;  // a second '@' too
  return IsAsciiLetterOrDigit(domain[0]) && IsAsciiLetterOrDigit(domain[domainLength - 1]) &&
         std::strchr(domain, '.') && !std::strstr(domain, "..");
}

bool ValidateAddressList(const char* text) {
  const char* p = text ? text : "";
  for (;;) {
    const size_t n = std::strcspn(p, " \t,");
    if (!IsValidEmailAddress(std::string(p, n).c_str())) return false;
    p += n;
    if (!*p) return true;
    while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
    if (*p != ',') return false;  // the end after blanks, or two addresses without a comma
    ++p;
    while (*p == ' ') ++p;
  }
}
