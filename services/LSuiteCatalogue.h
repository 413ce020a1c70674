// The suite launcher's data and its non-window work: the catalogue of the
// maker's programs and the featured tasks of each tab (our own data file,
// share/pursewell/resources/text/SuiteCatalogue.txt), which of them are
// installed here, starting one with an argument vector, the usage counts of
// the launcher (preference section "SuiteUsage") and the addresses it opens.
//
// Programs are found as installed trees (with their programs in bin/) in
// the user's or the system's applications folder; one that is not
// installed is pointed to on the maker's site, never downloaded.
//
// Not here: the dialog and its panels (LSuiteDialog).
#pragma once

#include <string>
#include <vector>

#include "foundation/LString.h"

// This program's own product key, and the product that governs the
// "Dictation" tab.
constexpr const char* kSuiteOwnKey = "Pursewell";
constexpr const char* kSuiteDictationKey = "Dictation";
constexpr const char* kSuiteCatalogueName = "resources/text/SuiteCatalogue.txt";

struct LSuiteCatalogRow {
  std::string key;          // product key, matched case-insensitively by the tasks
  std::string title;        // full display title
  std::string webPath;      // folder of its page; '+': on the product web host
  std::string appName;      // the installed tree's folder name
  std::string description;  // one to three sentences under the title
};

struct LSuiteTaskRow {
  std::string tab;   // the tab label
  std::string key;   // the product key
  std::string text;  // a short imperative phrase
};

struct LSuiteCatalogue {
  std::vector<LSuiteCatalogRow> products;
  std::vector<LSuiteTaskRow> tasks;
};

// Reads the file; false (and an empty catalogue) when it cannot be read.
// Malformed lines are skipped.
bool LoadSuiteCatalogue(const char* path, LSuiteCatalogue& out);
// The program's catalogue, read once from the installed data file (or the
// file tests name).
const LSuiteCatalogue& GetSuiteCatalogue();
void SetSuiteCatalogueFileForTesting(const char* path);
// The catalogue row of the key (case-insensitive), or null.
const LSuiteCatalogRow* FindSuiteProduct(const LSuiteCatalogue& catalogue, const char* key);
// True while the catalogue offers a program other than this one (the suite
// command is shown only then).
bool SuiteOffersOtherPrograms();

// Whether the program of the row is installed; its tree's path into out.
bool FindSuiteProgram(const LSuiteCatalogRow& row, char out[kShortTextSize]);
// Starts the first program of the installed tree, with no arguments and no
// shell; false when it is not installed or could not start.
bool LaunchSuiteProgram(const LSuiteCatalogRow& row);

// Counts a launch: SuiteUsage/ar (installed) or ai, and the SuiteUsage\Links
// record of the key, tab and task text.
void CountSuiteLaunch(const char* key, const char* tab, const char* taskText, bool installed);
// Counts an opening: SuiteUsage/oi with a parent window, else oe.
void CountSuiteOpening(bool hasParent);
// Adds the seconds to SuiteUsage/os.
void AddSuiteOpenSeconds(int seconds);

// The program's page ("/<path>/index.html?ref=qxvsuite" on its host); empty
// when the host is not configured.
void MakeProductWebPageURL(LString& url, const LSuiteCatalogRow& row);
// The maker's search of the text (percent-encoded, at most 259 encoded
// characters); empty when the script host is not configured.
void MakeSuiteSearchURL(LString& url, const char* text);
