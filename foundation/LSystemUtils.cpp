// The program's questions to the system that are not about files
// (LSystemUtils.h).
#include "foundation/LSystemUtils.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "LBuildSettings.h"
#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LUnicode.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformMemory.h"
#include "platform/PlatformSystem.h"

namespace {

// Answers questions about the system and the program's installed tree by turning platform results
// into the program's own strings and fixed buffers. An address passes a scheme check and then URL
// escaping or file-URL building before the platform's opener gets it. Texts cross from UTF-8 to
// UTF-16 in ToUTF16 and back in CFStringToHeapString. Functions that take a value by reference
// release the old value before they store a new one. The cached version and the memory override
// are shared state in which zero means not set.
std::atomic<uint64_t> g_availableOverride{0};

// The system version, computed once; a major of 0 means not yet.
int g_nOSVersionMajor = 0;
int g_nOSVersionMinor = 0;
int g_nOSVersionPatch = 0;

// Appends the text with every character that a URL cannot hold
// percent-escaped; characters with a meaning in URLs ('/', '?', '#', '%' ...)
// are kept.
void AppendEscapedURL(LString& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    const auto u = static_cast<unsigned char>(*p);
    // '%' passes, so text that is already escaped is not escaped a second time. The unsigned copy
    // makes the bytes of a UTF-8 sequence compare as 0x80 and up, so they go to the encoder.
    if (u > 0x20 && u < 0x7F && !std::strchr("\"<>\\^`{|}", *p))
      out.BoundedAppendByte(*p);
    else
      AppendURLEncodedChar(out, *p);
  }
  out.BoundedEnd();
}

// "file://" and the path percent-encoded (a relative path is taken from the
// working folder); a folder's URL ends in '/'.
void MakeFileURL(LString& out, const char* path, bool folder) {
  // Only '/' is kept as it is. '?', '#' and '%' go to the encoder here, because in a file name
  // they are plain characters and must not start a query or an escape.
  auto appendPath = [&out](const char* p) {
    for (; *p; ++p) {
      if (*p == '/')
        out.BoundedAppendByte('/');
      else
        AppendURLEncodedChar(out, *p);
    }
  };
  out.Clear();
  out.BoundedAppend("file://", 7);
  char cwd[4096];
  if (path[0] != '/' && ::getcwd(cwd, sizeof cwd)) {
    appendPath(cwd);
    out.BoundedAppendByte('/');
  }
  appendPath(path);
  if (folder && out.pBuffer[out.nLength - 1] != '/') out.BoundedAppendByte('/');
  out.BoundedEnd();
}

// The UTF-16 form of UTF-8 text up to its first invalid sequence; *valid
// tells whether the whole text was taken.
std::u16string ToUTF16(const char* text, bool* valid = nullptr) {
  const size_t length = std::strlen(text);
  // A code point takes at least one byte of UTF-8, so length + 1 entries hold the whole text and
  // its terminator.
  std::vector<uint32_t> points(length + 1);
  const int result = UTF8ToUTF32(points.data(), text, points.size());
  if (valid) *valid = result != kUnicodeInvalid;
  // A code point above U+FFFF needs two units, which sets the worst case of 2 * length plus the
  // terminator.
  std::vector<uint16_t> units(2 * length + 1);
  UTF32ToUTF16(units.data(), points.data(), units.size());
  std::u16string out;
  for (const uint16_t* u = units.data(); *u; ++u) out += static_cast<char16_t>(*u);
  return out;
}

// A new URL value for a path ("" gives null).
void SetFileURL(PlatformValue*& url, const LString& path, bool folder) {
  // The release comes before the test for an empty path, so the caller is not left with the URL of
  // an earlier path.
  ReleaseValue(url);
  if (path.IsEmpty()) return;
  LString text;
  MakeFileURL(text, path.c_str(), folder);
  url = PlatformValue::NewText(PlatformValue::kURL, ToUTF16(text.c_str()));
}

}  // namespace

// ---- System version and permissions ----

void GetOSVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
  // While the major stays below 1, every call asks the platform again.
  if (g_nOSVersionMajor < 1) PlatformSystemVersion(&g_nOSVersionMajor, &g_nOSVersionMinor, &g_nOSVersionPatch);
  *major = static_cast<uint8_t>(g_nOSVersionMajor);
  *minor = static_cast<uint8_t>(g_nOSVersionMinor);
  *patch = static_cast<uint8_t>(g_nOSVersionPatch);
}

// Gives the platform's answer directly, without the version test that IsAccessibilityTrusted makes
// first.
bool PromptAccessibilityTrust() { return PlatformAccessibilityTrusted(); }

bool IsAccessibilityTrusted() {
  uint8_t major, minor, patch;
  GetOSVersion(&major, &minor, &patch);
  // Versions up to 10.13 count as trusted without asking: 10.14 and 11.0 reach the platform call,
  // 10.13 does not.
  if (major > 10 || (major == 10 && minor > 13)) return PromptAccessibilityTrust();
  return true;
}

// ---- Opening things ----

namespace {

// The scheme of an address: the letters, digits, '+', '-' and '.' before its
// first ':', beginning with a letter; empty when it has none.
std::string AddressScheme(const char* text) {
  std::string scheme;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // This is the only way out with a scheme; a text that ends or breaks off before a ':' gives
    // the empty string below.
    if (c == ':') return scheme;
    const bool letter = std::isalpha(c) != 0;
    // Digits and marks count only after a first letter. The '/' in "a/b:c" ends the search, so a
    // colon later in a path does not make a scheme.
    if (!letter && (p == text || !(std::isdigit(c) || c == '+' || c == '-' || c == '.'))) break;
    scheme += static_cast<char>(std::tolower(c));
  }
  return std::string();
}

}  // namespace

bool IsWebAddress(const char* text) {
  if (!text) return false;
  const std::string scheme = AddressScheme(text);
  if (scheme == "mailto") return true;
  const size_t length = scheme.size();
  return (scheme == "http" || scheme == "https") && std::strncmp(text + length, "://", 3) == 0;
}

bool OpenWebAddress(const char* text) {
  if (!IsWebAddress(text)) return false;
  LString url;
  AppendEscapedURL(url, text);
  return PlatformOpenWithDefaultApplication(url.c_str());
}

bool OpenURL(const char* text) {
  if (!text || !*text) return false;
  // Only web, mail and file addresses are opened; "host:8080/path" is a host
  // and port, not a scheme.
  const std::string scheme = AddressScheme(text);
  if (scheme == "mailto") return OpenWebAddress(text);
  // For "host:8080/path" the scheme is "host", so index 5 is looked at and holds '8'. A scheme
  // that is not empty has a colon after it, so the index is at worst that of the NUL.
  const bool port = !scheme.empty() && std::isdigit(static_cast<unsigned char>(text[scheme.size() + 1]));
  const bool file = std::strncmp(text, "file://", 7) == 0;
  // Texts without a scheme, such as "/tmp/a" or "example.com/a", pass this test and are told apart
  // below.
  if (!scheme.empty() && !port && !file && !IsWebAddress(text)) return false;
  LString url;
  if (file) {
    MakeFileURL(url, text + 7, false);
  } else if (text[0] == '/') {
    MakeFileURL(url, text, false);
  } else if (!std::strstr(text, "://")) {
    // The prefix and the NUL leave 8185 bytes for the text.
    char address[8193];
    SNPrintf(address, sizeof address, "http://%s", text);
    AppendEscapedURL(url, address);
  } else {
    AppendEscapedURL(url, text);
  }
  return PlatformOpenWithDefaultApplication(url.c_str());
}

bool RevealInFinder(const char* path) {
  if (!path || !*path) return false;
  // A folder that holds a plain file is shown itself (its first such file is
  // what would be selected); anything else is shown in its own folder.
  char shown[kShortTextSize] = "";
  if (IsFolder(path)) {
    LDirEnumerator e;
    // The walk ends at the first plain file, because filling shown stops the loop.
    for (bool more = e.Open(path); more && !*shown; more = e.NextMatch()) {
      char entry[kShortTextSize];
      PathJoin(entry, path, e.GetName());
      struct stat st;
      // lstat looks at the entry itself, so a link to a file is passed over; stat would follow it
      // and count it as a file.
      if (::lstat(entry, &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
        CopyStringBounded(shown, path, sizeof shown);
    }
  }
  // Still empty when the path is not a folder or the folder holds no plain file.
  if (!*shown) PathGetFolder(shown, path);
  if (!*shown) return false;
  LString url;
  MakeFileURL(url, shown, true);
  return PlatformOpenWithDefaultApplication(url.c_str());
}

// ---- The application bundle ----

const LBundle* GetMainBundle() {
  // A local static is initialized once, even when several threads make the first call together.
  // The bundle is never deleted, so the pointer stays valid until the program ends.
  static const LBundle* const bundle = [] {
    auto* b = new LBundle;
    b->strBundlePath = PlatformBundleFolder().c_str();
    b->strExecutablePath = PlatformExecutablePath().c_str();
    b->strResourcesPath = PlatformResourceFolder().c_str();
    b->strIdentifier = PW_BUNDLE_IDENTIFIER;
    b->strVersion = PW_BUNDLE_VERSION;
    return b;
  }();
  return bundle;
}

void FormatProgramBanner(char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "Pursewell Personal Finance Software v %s", GetMainBundle()->strVersion.c_str());
}

void CopyExecutableURL(PlatformValue*& url) { SetFileURL(url, GetMainBundle()->strExecutablePath, false); }
void CopyBundleURL(PlatformValue*& url) { SetFileURL(url, GetMainBundle()->strBundlePath, true); }
void CopyResourcesURL(PlatformValue*& url) { SetFileURL(url, GetMainBundle()->strResourcesPath, true); }

uint64_t GetResourcesFolder(char* buffer, uint64_t size) {
  return StrlcpyUTF8(buffer, GetMainBundle()->strResourcesPath.c_str(), size);
}

void GetFirstExecutableInBundle(char out[kShortTextSize], const char* application) {
  out[0] = '\0';
  char folder[kShortTextSize];
  SNPrintf(folder, sizeof folder, "%s/bin", application);
  LDirEnumerator e;
  if (e.Open(folder)) PathJoin(out, folder, e.GetName());
}

void GetApplicationsFolder(char out[kShortTextSize]) {
  CopyStringBounded(out, PlatformLocalApplicationsFolder().c_str(), kShortTextSize);
}

bool FindApplicationBundle(char out[kShortTextSize], const char* name) {
  char folder[kShortTextSize], bin[kShortTextSize];
  // An installed tree in the user's folder counts when it has its programs.
  GetStandardFolder(folder, kFolderApplications, "Applications");
  PathJoin(out, folder, name);
  PathJoin(bin, out, "bin");
  // A user's tree without a bin folder does not end the search; the system-wide folder is tried
  // next and replaces the path in out.
  if (::access(out, F_OK) == 0 && IsFolder(bin)) return true;
  GetApplicationsFolder(folder);
  PathJoin(out, folder, name);
  // Here it is enough that the path exists; its bin folder is not checked.
  return ::access(out, F_OK) == 0;
}

bool GetBundleVersion(const LBundle* bundle, int* major, int* minor) {
  if (!bundle || bundle->strVersion.IsEmpty()) return false;
  char text[kShortTextSize];
  CopyStringBounded(text, bundle->strVersion.c_str(), sizeof text);
  const char* p = text;
  // "Version 7.00" is read from "7.00" on. Without a blank p moves to the end of the text, where
  // strtol finds no digits and gives 0.
  if (*p == 'V') {
    const char* blank = std::strchr(p, ' ');
    p = blank ? blank + 1 : p + std::strlen(p);
  }
  *major = static_cast<int>(std::strtol(p, nullptr, 10));
  // The minor is read as a whole number: "7.05" gives 5 and "7.50" gives 50. A text without a dot
  // gives 0.
  const char* dot = std::strchr(p, '.');
  *minor = dot ? static_cast<int>(std::strtol(dot + 1, nullptr, 10)) : 0;
  return true;
}

// ---- Property lists and texts of the system ----

void ReleaseValue(PlatformValue*& ref) {
  // Clearing the reference after the release makes a second call do nothing instead of releasing
  // the same value twice.
  if (ref) ref->Release();
  ref = nullptr;
}

bool LoadPlistFile(PlatformValue*& list, const char* path) {
  // Released before the file is read, so a missing file does not leave the former list in place.
  ReleaseValue(list);
  LString bytes;
  if (!path || !ReadWholeFile(path, bytes)) return false;
  return PlatformParsePropertyList(bytes.c_str(), bytes.nLength, &list);
}

bool LoadPlistAsMutable(PlatformValue*& dictionary, const char* path) {
  // Loading into a local keeps the caller's dictionary as it was when the file cannot be loaded or
  // its top value is of another kind.
  PlatformValue* loaded = nullptr;
  if (!LoadPlistFile(loaded, path)) return false;
  const bool ok = loaded->nKind == PlatformValue::kDictionary;
  if (ok) {
    ReleaseValue(dictionary);
    dictionary = loaded->DeepCopy();
  }
  // Needed on both paths: the caller has its own copy or gets nothing.
  ReleaseValue(loaded);
  return ok;
}

bool GetDictionaryValue(const PlatformValue* dictionary, const char* key, PlatformValue** value) {
  if (!dictionary || !key) return false;
  PlatformValue* found = dictionary->Find(ToUTF16(key));
  // *value is written only when the key is found, so a caller's preset survives a miss.
  if (!found) return false;
  *value = found;
  return true;
}

bool DictionaryHasKey(const PlatformValue* dictionary, const char* key) {
  PlatformValue* value = nullptr;
  return GetDictionaryValue(dictionary, key, &value);
}

void CFStringToHeapString(const PlatformValue* string, LString& out) {
  out.Clear();
  if (!string) return;
  // A UTF-16 unit needs at most three bytes of UTF-8, so six for each are ample: 10 units reserve
  // 61 bytes with the NUL. If the room cannot be had, out stays empty.
  if (!out.Reserve(6 * string->text.size() + 1)) return;
  UTF16ToUTF8(out.pBuffer, reinterpret_cast<const uint16_t*>(string->text.c_str()), out.nCapacity);
  // The conversion writes straight into the buffer, so the length has to be set afterwards.
  out.nLength = std::strlen(out.pBuffer);
}

uint64_t CFStringToUTF8(const PlatformValue* string, char* buffer, uint64_t size) {
  LString text;
  // The whole text is converted first, so the length returned is the full one even when the buffer
  // is small.
  CFStringToHeapString(string, text);
  return StrlcpyUTF8(buffer, text.c_str(), size);
}

void CFStringFromUTF8(PlatformValue*& string, const char* text) {
  ReleaseValue(string);
  // A null text gives an empty string value, not a null reference.
  string = PlatformValue::NewText(PlatformValue::kString, ToUTF16(text ? text : ""));
}

bool CreateCFString(const char* text, PlatformValue** string) {
  bool valid = false;
  std::u16string units = ToUTF16(text ? text : "", &valid);
  // Unlike CFStringFromUTF8, damaged text creates nothing here and leaves *string untouched.
  if (!valid) return false;
  *string = PlatformValue::NewText(PlatformValue::kString, std::move(units));
  return true;
}

bool CFStringValueToHeapString(LString& out, const PlatformValue* value) {
  if (!value || value->nKind != PlatformValue::kString) return false;
  CFStringToHeapString(value, out);
  return true;
}

bool CFStringValueToCString(char out[kShortTextSize], const PlatformValue* value) {
  out[0] = '\0';
  LString text;
  if (!CFStringValueToHeapString(text, value)) return false;
  StrlcpyUTF8(out, text.c_str(), kShortTextSize);
  return true;
}

// ---- Memory ----

uint64_t GetFreeMemory() { return PlatformFreeMemory(); }

uint64_t GetAvailableMemory() {
  // Zero means no override, so the smallest amount a test can force is 1 byte.
  if (uint64_t forced = g_availableOverride.load()) return forced;
  uint64_t limit = PlatformDataLimit();
  uint64_t used = PlatformVirtualSize();
  // UINT64_MAX stands for no limit and is not reduced. Use at or above the limit gives 0, where a
  // subtraction would wrap to a huge number. A limit of 1000 with 400 used leaves 600; with 500
  // free the answer is 500.
  uint64_t left = limit == UINT64_MAX ? limit : (limit > used ? limit - used : 0);
  uint64_t free = GetFreeMemory();
  return left < free ? left : free;
}

void SetAvailableMemoryForTesting(uint64_t bytes) { g_availableOverride.store(bytes); }

// ---- Texts ----

uint64_t StrlcpyUTF8(char* buffer, const char* text, uint64_t size) {
  if (!text) text = "";
  const uint64_t length = std::strlen(text);
  // Without room even for the NUL, the buffer is not touched.
  if (size == 0) return length;
  if (length < size) {
    std::memcpy(buffer, text, length + 1);
    return length;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const uint64_t fit = size - 1;  // bytes that fit before the NUL
  // 0xFE and 0xFF cannot begin a sequence, so they are stepped over like continuation bytes.
  auto isContinuation = [](unsigned char c) { return (c >= 0x80 && c <= 0xBF) || c >= 0xFE; };
  uint64_t keep = 0;
  // Steps back from the cut to the last byte that begins a character. If there is none, j reaches
  // 0 and the result is empty.
  uint64_t j = fit;
  while (j > 0 && isContinuation(bytes[j - 1])) --j;
  if (j > 0) {
    const unsigned char lead = bytes[j - 1];
    if (lead < 0x80) {
      keep = j;
    } else {
      const uint64_t sequence = lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : lead <= 0xF7 ? 4 : lead <= 0xFB ? 5 : 6;
      // Keeps the last character only if all its bytes fit. "ab" and the bytes E2 82 AC with size
      // 5 give fit 4 and j 3; the lead E2 needs three bytes, 2 + 3 is more than 4, so keep is 2
      // and "ab" remains.
      keep = (j - 1) + sequence <= fit ? (j - 1) + sequence : j - 1;
    }
  }
  std::memcpy(buffer, text, keep);
  buffer[keep] = '\0';
  return length;
}

bool SkipPastPattern(const char** cursor, const char* pattern) {
  // An empty pattern is found at the cursor itself: the answer is true and the cursor does not
  // move, so a loop over it would not end.
  const char* found = std::strstr(*cursor, pattern);
  if (!found) {
    *cursor += std::strlen(*cursor);
    return false;
  }
  *cursor = found + std::strlen(pattern);
  return true;
}

uint64_t SplitURL(const char* url, char host[kShortTextSize], char* path, uint64_t pathSize) {
  uint64_t i = 0, h = 0;
  while (url[i]) {
    if (url[i] == '/' && url[i + 1] == '/') {
      h = 0;
      i += 2;
      continue;
    }
    if (url[i] == '/') break;
    // Characters beyond the host's room are dropped while i goes on, so the path still begins at
    // the right place.
    if (h < kShortTextSize - 1) host[h++] = url[i];
    ++i;
  }
  host[h] = '\0';
  return CopyStringBounded(path, url + i, pathSize);
}

void StripMenuMnemonics(char out[kShortTextSize], const char* caption) {
  size_t o = 0;
  for (const char* p = caption; *p && o < kShortTextSize - 1; ++p) {
    // A single '&' is skipped, even at the end of the caption; of a pair the second is copied.
    // "&Save && Quit" becomes "Save & Quit".
    if (*p == '&') {
      if (p[1] != '&') continue;
      ++p;
    }
    out[o++] = *p;
  }
  out[o] = '\0';
  if (char* tab = std::strchr(out, '\t')) *tab = '\0';
}

void JoinTextLists(const LList<LTextPair>& list, LString& a, LString& b) {
  static const char kSeparator[] = "\r\n\r\n===================\r\n\r\n";
  auto add = [](LString& to, const LString& text) {
    if (text.IsEmpty()) return;
    // The test looks at the whole target, so text the caller already had in it is separated too.
    if (!to.IsEmpty()) to.Append(kSeparator);
    to.AppendString(text);
  };
  for (const LTextPair* node = list.pHead; node; node = node->pNext) {
    add(a, node->strText);
    add(b, node->strSecondText);
  }
}

void SetNamedValue(LList<LNamedValue>& list, const char* name, int32_t value) {
  for (LNamedValue* node = list.pHead; node; node = node->pNext) {
    // Only the first match changes; a later node with the same name keeps its value.
    if (std::strcmp(node->szName, name) == 0) {
      node->nValue = value;
      return;
    }
  }
  auto* node = new LNamedValue;
  CopyStringBounded(node->szName, name, sizeof node->szName);
  node->nValue = value;
  list.AddHead(node);
}

void MakeRandomLetters(char* buffer, uint64_t n) {
  if (!g_bRandomSeeded) SeedRandom();
  // The remainder runs from 0 to 25, which gives 'a' to 'z'.
  for (uint64_t i = 0; i < n; ++i) buffer[i] = static_cast<char>('a' + std::rand() % 26);
  // The buffer needs n + 1 bytes; with n 0 only the NUL is written.
  buffer[n] = '\0';
}

// ---- Hardware ----

void ListDisplayAdapters(LStringList& list) {
  list.RemoveAll();
  for (const std::string& model : PlatformDisplayAdapters()) {
    char name[kShortTextSize];
    // A long model name is cut at a whole character before it is added.
    StrlcpyUTF8(name, model.c_str(), sizeof name);
    list.Add(name);
  }
}
