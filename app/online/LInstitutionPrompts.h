// The financial-institution operations that show windows (the data store's
// institution table has the ones without): replacing the stored
// institutions by the directory's under a progress window, and the question
// that offers it when their connection data was changed outside the program.
#pragma once

#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"

// Whether this copy of the program can download the directory of
// institutions (only when the build names a directory address,
// GetInstitutionDirectoryURL): without it neither the download nor the
// restore is offered.
bool CanDownloadInstitutions();
// Replaces the institutions by the directory's (RestoreFinancialInstitutions)
// under a progress window over the view; true when that succeeded. A failed
// or stopped download changes nothing.
bool DownloadAndImportInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView);
// The institutions' connection data was changed outside the program. With
// a directory: asks whether to restore the institutions by that download
// and does it when asked to; true only when the restore succeeded and the
// digest matches again. Without one: says once that the institutions are
// not used and how to enter the bank by hand; false.
bool PromptRestoreInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView);

// Tests only: the download that DownloadAndImportInstitutions runs in place
// of the directory's, as if the build named a directory (it replaces the
// institutions as RestoreFinancialInstitutions does); null: the build's
// directory again.
using LInstitutionDownload = LTaskResult (*)(LTaskContext& task, LFinancialInstitutionsTable& table);
void SetInstitutionDownloadForTesting(LInstitutionDownload download);
