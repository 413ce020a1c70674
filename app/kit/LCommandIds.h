// The command ids of the main window: its menus, toolbar, side panel, key
// table, lists and selectors send them, and MainDialog::OnCommand handles
// them. Every table and handler names a command by its constant here, never
// by its number. The list windows' own commands, which the key tables also
// name, are at the end; the shell frame's (About, Quit, the Help menu) are in
// toolkit/frame/LMainWindow.h.
#pragma once

#include "toolkit/LFrameWindow.h"

// ---- The application ----
constexpr int kCmdExitToTray = 802;       // the tray menu's "Exit (Close to Tray)"; 801 is kCmdFrameClose
constexpr int kCmdShowMainWindow = 1007;  // the tray menu's "Open"

// ---- Menus Tools, Accounts, Manage and Reports; toolbar; side panel ----
constexpr int kCmdSettings = 2001;
constexpr int kCmdAddBankAccount = 2002;
constexpr int kCmdViewAccounts = 2003;
constexpr int kCmdAddCategory = 2004;
constexpr int kCmdCategories = 2005;
constexpr int kCmdAddPayee = 2006;
constexpr int kCmdPayees = 2007;
constexpr int kCmdReportByCategory = 2008;
constexpr int kCmdReportByPayee = 2009;
constexpr int kCmdReportAccountActivity = 2010;
constexpr int kCmdBudgets = 2014;
constexpr int kCmdReportBudget = 2015;
constexpr int kCmdBackUpData = 2016;
constexpr int kCmdRestoreData = 2017;
constexpr int kCmdPrintTransactions = 2018;  // the account activity report, printed
constexpr int kCmdSecurities = 2020;
constexpr int kCmdAddInvestmentAccount = 2021;
constexpr int kCmdScheduledInvestments = 2022;
constexpr int kCmdNothing = 2080;  // reserved; does nothing
constexpr int kCmdReconcile = 2082;
constexpr int kCmdAssets = 2083;       // the side panel's total of the assets
constexpr int kCmdLiabilities = 2084;  // and of the liabilities
constexpr int kCmdScheduledTransactions = 2085;
constexpr int kCmdScheduledInvestmentsPanel = 2086;  // the side panel's item of kCmdScheduledInvestments

// ---- The register, the investment list and the selectors ----
constexpr int kCmdAccountSelected = 3001;  // the account selector changed
constexpr int kCmdEdit = 3002;
constexpr int kCmdListRightClick = 3003;
constexpr int kCmdAddTransaction = 3004;
constexpr int kCmdFind = 3006;
constexpr int kCmdFindNext = 3007;
constexpr int kCmdVoid = 3008;
constexpr int kCmdRetrieveTransactions = 3009;
constexpr int kCmdTransferFunds = 3010;
constexpr int kCmdAccountInformation = 3011;
constexpr int kCmdPeriodDatesChanged = 3013;  // a date picker of the period changed
constexpr int kCmdPeriodSelected = 3014;      // the period selector changed
constexpr int kCmdClearedChanged = 3015;      // a register check box changed
constexpr int kCmdEditFromList = 3016;        // a double click on a list row
constexpr int kCmdDelete = 3017;
constexpr int kCmdImportOFX = 3018;
constexpr int kCmdSelectionChanged = 3019;  // the selection of a list changed
constexpr int kCmdUnreconcile = 3020;
constexpr int kCmdScheduleTransaction = 3021;
constexpr int kCmdSplitTransaction = 3022;
constexpr int kCmdToggleSplits = 3023;
constexpr int kCmdImportCSV = 3024;
constexpr int kCmdToolbarAccount = 3025;  // the toolbar's account drop-down
constexpr int kCmdScheduleInvestment = 3028;

// ---- Ranges ----
// Side-panel account items: the item of index i sends
// kFirstPanelAccountCommand + i (LSidePanel::arrPanelAccountKeys).
constexpr int kFirstPanelAccountCommand = 7001;
constexpr int kLastPanelAccountCommand = 7999;
// The Help menu's extra links: link i sends kCmdFirstHelpLink + i.
constexpr int kCmdFirstHelpLink = 9021;
constexpr int kCmdLastHelpLink = 9039;

// The data commands, which wait for the login of a protected book: the
// menus' and lists' range and the side panel's account items.
constexpr int kFirstDataCommand = 2000;
constexpr int kLastDataCommand = 3099;

// ---- The list windows' own commands (each window handles its own) ----
// The accounts, categories, payees and securities lists.
constexpr int kCmdListEdit = 1002;
constexpr int kCmdListAdd = 1003;
constexpr int kCmdListFind = 1004;
constexpr int kCmdListFindNext = 1005;
constexpr int kCmdListContextMenu = 1006;
constexpr int kCmdListDelete = 1007;
constexpr int kCmdListSelectionChanged = 1008;
// The budgets list.
constexpr int kCmdBudgetNew = 1000;
constexpr int kCmdBudgetEdit = 1001;
constexpr int kCmdBudgetDelete = 1002;
// The scheduled lists.
constexpr int kCmdScheduleNew = 1000;
constexpr int kCmdScheduleDelete = 1001;
constexpr int kCmdScheduleOpen = 1002;
// The category and payee journals (toolbar, keys, list and context menu).
constexpr int kCmdJournalAdd = 1000;
constexpr int kCmdJournalDelete = 1001;
constexpr int kCmdJournalEdit = 1002;
constexpr int kCmdJournalSelection = 1003;
constexpr int kCmdJournalDoubleClick = 1004;
constexpr int kCmdJournalContextMenu = 1005;
// The split lines of a transaction.
constexpr int kCmdSplitNothing = 1000;
constexpr int kCmdSplitSelection = 1001;
constexpr int kCmdSplitContextMenu = 1002;
constexpr int kCmdSplitAdd = 1003;
constexpr int kCmdSplitDelete = 1004;
// The report window (toolbar, Save menu, keys and list).
constexpr int kCmdReportSaveMenu = 1000;
constexpr int kCmdReportPrint = 1001;
constexpr int kCmdReportSaveCSV = 1002;
constexpr int kCmdReportEmail = 1003;
constexpr int kCmdReportPreview = 1004;
constexpr int kCmdReportFax = 1005;
constexpr int kCmdReportSavePDF = 1006;
constexpr int kCmdReportRowDoubleClick = 1007;
