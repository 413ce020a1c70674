// The product name table and its lookups (see LProductNames.h).
#include "services/LProductNames.h"

#include <cstring>

#include "foundation/LSystemUtils.h"
#include "services/LInstallOnDemand.h"

// FindRow walks the rows in order, so a value repeated in the same column would hide the later
// row. The count must match the rows: too many do not compile, and too few leave null texts at the
// end for strcmp to read.
const LProductName ProductNameTable[kProductNameCount] = {
    {"Pursewell", "Pursewell", "pursewell", "qz"},
    {"Quillpad", "Quillpad", "quillpad", "qp"},
    {"Tallyhall", "Tallyhall", "tallyhall", "th"},
    {"Ledgerly", "Ledgerly Invoices", "ledgerly", "li"},
    {"Stockroom", "Stockroom", "stockroom", "sr"},
    {"Payday", "Payday Payroll", "payday", "pp"},
    {"Timecard", "Timecard", "timecard", "tc"},
    {"Clipwise", "Clipwise", "clipwise", "cw"},
    {"Soundtrim", "Soundtrim", "soundtrim", "st"},
    {"Voxmix", "Voxmix", "voxmix", "vm"},
    {"Tapedeck", "Tapedeck Recorder", "tapedeck", "td"},
    {"Podline", "Podline", "podline", "pl"},
    {"Framecut", "Framecut", "framecut", "fc"},
    {"Reelcast", "Reelcast", "reelcast", "rc"},
    {"Snapframe", "Snapframe", "snapframe", "sf"},
    {"Pixelmend", "Pixelmend", "pixelmend", "pm"},
    {"Slidekit", "Slidekit", "slidekit", "sk"},
    {"Diskwise", "Diskwise", "diskwise", "dw"},
    {"Copykeep", "Copykeep Backup", "copykeep", "ck"},
    {"Zipnest", "Zipnest", "zipnest", "zn"},
    {"Filemover", "Filemover", "filemover", "fm"},
    {"Scribeline", "Scribeline", "scribeline", "sl"},
    {"Docfold", "Docfold", "docfold", "df"},
    {"Dictawise", "Dictawise", "dictawise", "da"},
    {"Phonebridge", "Phonebridge", "phonebridge", "pb"},
    {"Faxlane", "Faxlane", "faxlane", "fx"},
    {"Mailmerge", "Mailmerge", "mailmerge", "mm"},
    {"Drawline", "Drawline", "drawline", "dl"},
    {"Planroom", "Planroom Designer", "planroom", "pr"},
};

namespace {

// The first row whose field equals the text, or null.
const LProductName* FindRow(const char* text, const char* LProductName::*field) {
  // The member pointer picks the column, so one loop serves lookups by key and by application
  // name. The comparison is exact, case included, and the text must not be null.
  for (const LProductName& row : ProductNameTable)
    if (std::strcmp(row.*field, text) == 0) return &row;
  return nullptr;
}

// The field of the first row with the application name, else the name
// lower-cased.
void CopyFieldOfApp(char out[kShortTextSize], const char* appName, const char* LProductName::*field) {
  const LProductName* row = FindRow(appName, &LProductName::szAppName);
  // A value from the table is copied as written; only the fallback is lower-cased, so an unlisted
  // "Foo Bar" gives "foo bar" with its space kept.
  CopyStringBounded(out, row ? row->*field : appName, kShortTextSize);
  if (!row) MakeLowerInPlace(out);
}

}  // namespace

// An unknown key comes back as the same pointer, so that result lives only as long as the caller's
// text, while a name from the table stays valid throughout.
const char* GetProductAppName(const char* key) {
  const LProductName* row = FindRow(key, &LProductName::szKey);
  return row ? row->szAppName : key;
}

void GetProductWebFolder(char out[kShortTextSize], const char* appName) {
  CopyFieldOfApp(out, appName, &LProductName::szWebFolder);
}

void GetProductInstallerName(char out[kShortTextSize], const char* appName) {
  CopyFieldOfApp(out, appName, &LProductName::szInstallerName);
}

bool IsProductInstalled(const char* key) {
  // Installed programs are trees named after the application (no ".app").
  char path[kShortTextSize];
  // Only the answer is used and the path found is dropped. An unknown key is searched for as if it
  // were the application's name.
  return FindInstalledProduct(path, GetProductAppName(key));
}
