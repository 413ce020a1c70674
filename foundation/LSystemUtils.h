// The program's questions to the system that are not about files: the system
// version, accessibility, where the program's bundle (its installed tree) and
// resources are, where another application is installed, display adapters
// and free memory; opening an address or file with its default application
// and showing a file in the file manager; property-list files and the
// conversions between the system's texts and UTF-8; and a few small text
// operations.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "platform/PlatformValue.h"

// ---- System version and permissions ----

// The system version (computed once; see PlatformSystemVersion: one fixed
// modern version on Linux).
void GetOSVersion(uint8_t* major, uint8_t* minor, uint8_t* patch);
// True when the process may use accessibility features (always on Linux).
bool IsAccessibilityTrusted();
bool PromptAccessibilityTrust();

// ---- Opening things ----

// Opens a web address or a file with the user's default application: a text
// starting with "file://" names the file after its first seven characters, a
// text starting with '/' is a file, any other text without "://" gets
// "http://" in front; characters a URL cannot hold are percent-escaped. A
// text that names another kind of address ("javascript:", "smb://", ...) is
// refused. False when refused or the opener could not be started.
bool OpenURL(const char* text);
// True for a web or mail address: the scheme http:// or https://, or
// mailto: (any letter case).
bool IsWebAddress(const char* text);
// Opens a web or mail address in the user's browser or mail program, with
// the characters a URL cannot hold percent-escaped. Every other text (files,
// scripts, other schemes) is refused: addresses may come from downloaded
// data. False when refused or the opener could not be started.
bool OpenWebAddress(const char* text);
// Shows the path in the file manager: for a folder holding a plain file, the
// folder; otherwise the folder that holds the path.
bool RevealInFinder(const char* path);

// ---- The application bundle ----
//
// The program's bundle is its installed tree: the executable in bin/, the
// resources in share/pursewell/ (see PlatformBundleFolder).

struct LBundle {
  LString strBundlePath;      // the tree's top folder
  LString strExecutablePath;  // the running executable
  LString strResourcesPath;   // share/pursewell in the tree
  LString strIdentifier;      // the bundle identifier
  LString strVersion;         // the version text, such as "7.00"
};

// The application's bundle, computed once.
const LBundle* GetMainBundle();
// The program's name and version as the status bars of its windows show
// them: "Pursewell Personal Finance Software v 7.00".
void FormatProgramBanner(char out[kShortTextSize]);
// File URLs of the bundle's executable, its top folder and its resources
// folder (folders end in '/'); the reference's old value is released first,
// and it stays null when the bundle has no such path.
void CopyExecutableURL(PlatformValue*& url);
void CopyBundleURL(PlatformValue*& url);
void CopyResourcesURL(PlatformValue*& url);
// The resources folder's path, cut before an incomplete UTF-8 character to
// fit size bytes ("" when unknown). Returns the full length.
uint64_t GetResourcesFolder(char* buffer, uint64_t size);
// The first entry of the application tree's bin folder, joined to it; ""
// when there is none.
void GetFirstExecutableInBundle(char out[kShortTextSize], const char* application);
// True and the path when the named application tree is installed: first in
// the user's applications folder, then in the system-wide one (out keeps the
// last path tried).
bool FindApplicationBundle(char out[kShortTextSize], const char* name);
// The system-wide applications folder (see PlatformLocalApplicationsFolder).
void GetApplicationsFolder(char out[kShortTextSize]);
// The two numbers of the bundle's version text ("7.00" or "Version 7.00"
// give 7 and 0); false when it has none.
bool GetBundleVersion(const LBundle* bundle, int* major, int* minor);

// ---- Property lists and texts of the system ----
//
// References are PlatformValue pointers owned by the caller: an operation that
// fills one first releases what it held; ReleaseValue releases and clears.

void ReleaseValue(PlatformValue*& ref);
// True when the file was read and parsed as an XML property list.
bool LoadPlistFile(PlatformValue*& list, const char* path);
// True and an independent copy of the file's dictionary.
bool LoadPlistAsMutable(PlatformValue*& dictionary, const char* path);
bool DictionaryHasKey(const PlatformValue* dictionary, const char* key);
// True and the key's value (not retained: it lives as long as the dictionary).
bool GetDictionaryValue(const PlatformValue* dictionary, const char* key, PlatformValue** value);
// The UTF-8 form of a string; "" for a null reference.
void CFStringToHeapString(const PlatformValue* string, LString& out);
// The UTF-8 form cut with StrlcpyUTF8; "" for a null reference. Returns the
// full length.
uint64_t CFStringToUTF8(const PlatformValue* string, char* buffer, uint64_t size);
// Replaces the reference with a new string of the text; damaged UTF-8 gives
// the text up to its first invalid sequence.
void CFStringFromUTF8(PlatformValue*& string, const char* text);
// True and a new string (for the caller to release); false for damaged UTF-8.
bool CreateCFString(const char* text, PlatformValue** string);
// True and the UTF-8 form when the value is a string; otherwise false and the
// output as it was.
bool CFStringValueToHeapString(LString& out, const PlatformValue* value);
// The same into 260 bytes ("" when not a string): a longer text is cut before
// an incomplete character.
bool CFStringValueToCString(char out[kShortTextSize], const PlatformValue* value);

// ---- Memory ----

// Bytes of memory the machine has free (0 when it cannot be read).
uint64_t GetFreeMemory();
// Bytes of memory the process may still take: the smaller of the free memory
// and what the process's data-size limit leaves.
uint64_t GetAvailableMemory();

// Tests only: makes GetAvailableMemory answer bytes (0 restores the real
// answer).
void SetAvailableMemoryForTesting(uint64_t bytes);

// ---- Texts ----

// Copies like strlcpy and returns strlen(text); when the text does not fit,
// the cut falls before an incomplete UTF-8 character.
uint64_t StrlcpyUTF8(char* buffer, const char* text, uint64_t size);
// Moves the cursor just past the next occurrence of the pattern and answers
// true; without one, moves it to the end of the text and answers false.
bool SkipPastPattern(const char** cursor, const char* pattern);
// Splits a URL into its host (with a port, at most 259 characters; a "//"
// starts the host again, so the scheme is dropped) and its path from the
// first single '/' on (copied with strlcpy into pathSize bytes; "" when there
// is none). Returns the length of the URL's path part.
uint64_t SplitURL(const char* url, char host[kShortTextSize], char* path, uint64_t pathSize);
// The caption without mnemonic marks ("&&" gives "&", a single '&' is
// dropped), at most 259 characters, cut at its first tab.
void StripMenuMnemonics(char out[kShortTextSize], const char* caption);

// A node of a list of text pairs.
struct LTextPair {
  LTextPair* pNext = nullptr;
  LString strText;
  LString strSecondText;
};
// Appends every non-empty first text to a and every non-empty second text to
// b, each after a separator line when its string is not empty.
void JoinTextLists(const LList<LTextPair>& list, LString& a, LString& b);

// A node of a list of named 32-bit values.
struct LNamedValue {
  LNamedValue* pNext = nullptr;
  char szName[kShortTextSize] = {};
  int32_t nValue = 0;
};
// Sets the value of the first node with the name (case counts), or puts a
// new node at the head of the list.
void SetNamedValue(LList<LNamedValue>& list, const char* name, int32_t value);

// n random lower-case letters and a NUL (the generator seeded once first).
void MakeRandomLetters(char* buffer, uint64_t n);

// ---- Hardware ----

// Replaces the list's texts with the model names of the display adapters.
void ListDisplayAdapters(LStringList& list);
