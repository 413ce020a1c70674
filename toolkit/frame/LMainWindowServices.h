// What the toolkit asks of the product, which it cannot include: the help
// topic a dialog's Help button opens and the program's own web page the
// about box links to. Everything else the product does around the main
// window (its web pages, the version check, the closing prompts, the
// push-notification client) is the product's main window's own work
// (app/shell), which calls the product services by name. The product
// services come later in the build than the toolkit, so the program hands
// them in at start-up: this table is the first part of the application's
// one service table (app/kit/LAppServices.h), which the program fills and
// checks whole. The toolkit does without an empty entry (its own tests run
// without the program).
#pragma once

#include "foundation/LString.h"

struct LMainWindowServices {
  // Opens the help page of the topic ("index", "dlgtransaction", ...).
  void (*openHelpTopic)(const char* topic) = nullptr;
  // The program's own web page as an https address; false (and nothing
  // written) when the program has none.
  bool (*getProgramPage)(char out[kShortTextSize]) = nullptr;
};

// The services the toolkit reads: the table handed to UseMainWindowServices,
// else one of the toolkit's own (all null until filled), which the
// toolkit's own tests fill.
LMainWindowServices& GetMainWindowServices();
// Makes the table the one GetMainWindowServices answers from now on. The
// program hands in its one service table (app/kit/LAppServices.h),
// whose first part this is; the table must outlive every reader.
void UseMainWindowServices(LMainWindowServices& table);
