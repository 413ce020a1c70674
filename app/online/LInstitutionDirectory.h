// The directory of financial institutions: the list of institutions and
// each one's OFX server record downloaded from the directory service into
// the shared data folder ("FIList.xml", "FIData.xml") and added to the
// FinancialInstitutions table; and the restore that replaces every
// institution by the directory's. Statuses: 0 done, 1 stopped, 2 failed.
#pragma once

#include "datastore/LAppTables.h"
#include "foundation/LTaskContext.h"

// The directory service's base address, the build setting
// PW_INSTITUTION_DIRECTORY_URL; empty when the build names none.
const char* GetInstitutionDirectoryURL();

// Downloads the directory from the build's base address and adds every
// institution it lists (the digest is left to the caller). Without a base
// address nothing is downloaded and the list counts as not downloaded.
int DownloadInstitutionDirectory(LTaskContext& task, LFinancialInstitutionsTable& table);
// The same from the given base address: it must be an https address that
// passes the URL syntax test. An institution whose server address is not
// such an address is skipped.
int DownloadInstitutionDirectoryFrom(LTaskContext& task, LFinancialInstitutionsTable& table,
                                     const char* baseURL);

// Marks every institution deleted and drops the stored digest (one write),
// downloads the directory, then stores the digest of what the table holds,
// whatever the download's result. The download's status (2 when the first
// write failed and nothing was downloaded). The base address is the
// build's unless one is given.
int RestoreFinancialInstitutions(LTaskContext& task, LFinancialInstitutionsTable& table,
                                 const char* baseURL = GetInstitutionDirectoryURL());
