// The financial-institution operations that show windows (the data store's
// institution table has the ones without): replacing the stored
// institutions by the directory's under a progress window, and the question
// that offers it when their connection data was changed outside the program.
#pragma once

#include "datastore/LAppTables.h"
#include "toolkit/LNativeHandles.h"

// Discards the institutions, downloads the directory's (the shell service
// downloadInstitutions) under a progress window over the view and stores the
// new URL digest whatever the download gave; true when all of it succeeded.
bool DownloadAndImportInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView);
// Asks whether to restore the institutions by that download and does it
// when asked to; true when the user chose to.
bool PromptRestoreInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView);
