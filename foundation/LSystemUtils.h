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
// containing "file://" names the file after its first seven characters, a
// text starting with '/' is a file, any other text without "://" gets
// "http://" in front; characters a URL cannot hold are percent-escaped. False
// when the opener could not be started.
bool OpenURL(const char* text);
// Shows the path in the file manager: for a folder holding a plain file, the
// folder; otherwise the folder that holds the path.
bool RevealInFinder(const char* path);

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
