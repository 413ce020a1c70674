// The directory of financial institutions: the list of institutions and each
// one's OFX server record downloaded from the directory service into the
// shared data folder ("FIList.xml", "FIData.xml") and added to the
// FinancialInstitutions table; and the restore that replaces every institution
// by the directory's. Results: kTaskDone, kTaskStopped or kTaskFailed.
#pragma once

#include <vector>

#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LTaskContext.h"

// The directory service's base address, the build setting
// PW_INSTITUTION_DIRECTORY_URL; empty when the build names none.
const char* GetInstitutionDirectoryURL();

// One institution as the directory gives it.
struct LDirectoryInstitution {
  char szName[kShortTextSize] = "";
  char szFIId[kShortTextSize] = "";
  char szFIOrg[kShortTextSize] = "";
  char szFIUrl[kShortTextSize] = "";  // always an https address
};

// Downloads and reads the whole directory from the given base address (an
// https address that passes the URL syntax test) without writing anything:
// every institution it lists whose record parses and names an https server
// goes to out, in the list's order; listed gets how many institutions the list
// names (out holds fewer when some could not be read). kTaskDone when the list
// was read to its end.
LTaskResult ReadInstitutionDirectory(LTaskContext& task, const char* baseURL, std::vector<LDirectoryInstitution>& out,
                                     int& listed);

// Downloads the directory from the build's base address and adds every
// institution it lists (the digest is left to the caller), all in one
// write once the directory was read whole: a stop or a failure adds
// nothing. Without a base address nothing is downloaded and the list
// counts as not downloaded.
LTaskResult DownloadInstitutionDirectory(LTaskContext& task, LFinancialInstitutionsTable& table);
// The same from the given base address.
LTaskResult DownloadInstitutionDirectoryFrom(LTaskContext& task, LFinancialInstitutionsTable& table,
                                             const char* baseURL);

// Replaces every institution by the directory's: the directory is read first,
// and only when that succeeded are the old rows marked deleted, the new ones
// added and the new digest stored, in one write transaction. A failure or a
// stop changes nothing (the rows and the stored digest stay, so rows found
// changed stay untrusted); so does a directory that lists no institution, or
// none whose record could be read (the task is told how many could not be
// read: status kTaskFailed). So does a book that, inside that write, holds a
// trigger or a view, or a live row once the old ones are marked deleted
// (CheckUrlDigestBeforeWrite): nothing is signed, and the task is told why.
// Without a directory address the task is told so.
// The download's status (kTaskFailed when the write failed). The first reads
// the build's base address.
LTaskResult RestoreFinancialInstitutions(LTaskContext& task, LFinancialInstitutionsTable& table);
LTaskResult RestoreFinancialInstitutionsFrom(LTaskContext& task, LFinancialInstitutionsTable& table,
                                             const char* baseURL);
