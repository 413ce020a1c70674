// The financial-institution operations that show windows (the data store's
// institution table has the ones without): replacing the stored
// institutions by the directory's under a progress window, and the question
// that offers it when their connection data was changed outside the program.
#pragma once

#include "datastore/LAppTables.h"
#include "toolkit/LNativeHandles.h"

// Replaces the institutions by the directory's (the shell service
// downloadInstitutions) under a progress window over the view; true when
// that succeeded. A failed or stopped download changes nothing.
bool DownloadAndImportInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView);
// Asks whether to restore the institutions by that download and does it
// when asked to; true when the user chose to.
bool PromptRestoreInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView);
