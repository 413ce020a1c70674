// The pictures of the list windows' toolbar buttons, by bundle image id
// (resources/png/<id>.png, drawn by scripts/make-icons). Add and Edit show
// what the window acts on; Delete is the same red cross in every window.
// Also the report window's toolbar; not the main window's, whose table names
// its own pictures.
#pragma once

constexpr int kIconDelete = 334;
constexpr int kIconAddAccount = 333;   // a bank with a plus
constexpr int kIconEditAccount = 332;  // a bank with a pencil
constexpr int kIconAddCategory = 352;  // a tag
constexpr int kIconEditCategory = 353;
constexpr int kIconAddPayee = 354;  // a person
constexpr int kIconEditPayee = 355;
constexpr int kIconAddSecurity = 356;  // a rising price chart
constexpr int kIconEditSecurity = 357;
constexpr int kIconAddSchedule = 358;  // a calendar
constexpr int kIconEditSchedule = 359;
constexpr int kIconAddBudget = 360;  // a pie
constexpr int kIconEditBudget = 361;
constexpr int kIconAddTransaction = 336;   // a sheet with a plus, as on the main window's toolbar
constexpr int kIconEditTransaction = 362;  // a sheet with a pencil
constexpr int kIconAddSplit = 363;         // an amount going two ways
// A sheet with a bar chart: the budgets' report button, and the picture
// beside a report's title.
constexpr int kIconReport = 338;
// The report window's toolbar.
constexpr int kIconPrintPreview = 339;  // a sheet under a magnifying glass
constexpr int kIconPrint = 340;         // a printer
constexpr int kIconSave = 341;          // a sheet with an arrow down into it
constexpr int kIconEmail = 342;         // an envelope
constexpr int kIconFax = 343;           // a fax machine
