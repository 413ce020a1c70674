// The maker's related programs: the table of programs offered as optional
// extras, how many of them can be offered, and the offer made once after a
// few closings of the main window.
//
// None of the maker's other programs exists for this system, so the
// shipped table is empty: nothing is counted, no page or dialog is shown
// and the main window's "Install Related Tools..." command stays hidden.
// Tests put a table of their own in its place.
//
// Not here: the offer's windows and the install wizard
// (LRelatedProgramsWindows), downloading and unpacking (LInstallOnDemand).
#pragma once

#include <cstdint>

// One row of the table. The strings are the row's own (static or owned by
// whoever installed the table); only the flags change while it is in use.
struct LRelatedProgram {
  const char* szTitle;        // full display title
  const char* szSetupName;    // installer file name (not read)
  const char* szAppName;      // application name; the product key for installing
  const char* szKeyName;      // a settings key name (not read)
  const char* szWebPath;      // folder of its web page; leading '+': the product host
  uint8_t flags;              // kRelatedShown, kRelatedChosen; bits 0-5 left as they are
  const char* szDescription;  // one or two sentences under the title
  uint8_t needsAdmin;         // 1: offered only to an administrator
};

// Bit 7 of a row's flags: the row is shown in the open offer.
constexpr uint8_t kRelatedShown = 0x80;
// Bit 6: the row was chosen.
constexpr uint8_t kRelatedChosen = 0x40;
// The offer shows at most this many rows.
constexpr int kMaxRelatedRowsShown = 4;
// The table has at most this many rows (a bit of the 32-bit mask each).
constexpr int kMaxRelatedRows = 32;

// The rows in use, ended by a row whose title is null. The shipped table
// has no rows.
LRelatedProgram* GetRelatedProgramsTable();
// Puts rows (ended by a row with a null title) in place of the table; null
// brings back the shipped one. Rows past kMaxRelatedRows are ignored.
void SetRelatedProgramsTable(LRelatedProgram* rows);
// The number of rows in use (at most kMaxRelatedRows).
int GetRelatedProgramCount();

// The process-wide install mask: bit n set = row n chosen. Bits beyond the
// table's rows are ignored by every reader.
uint32_t GetRelatedInstallMask();
void SetRelatedInstallMask(uint32_t mask);

// Rows in table order that are not installed and do not need administrator
// rights unless the user is one; counting stops once the count exceeds 3,
// so the result is 0 to 4.
int CountRelatedProgramsToOffer();
// True when running as root or when one of the user's groups is "sudo"
// (or "admin" or "wheel"); false when the groups cannot be read.
bool IsUserAdmin();

// The offer at a closing of the main window: counts Settings/RelatedRuns
// of the shared settings up to 4; at the closing that moves it from 3 to 4,
// with a program to offer and the split test "CFRc" on, the "Optional
// Extras" dialog runs.
void OfferRelatedPrograms();
