-- The schema of a Pursewell data file and the rows every new data file starts
-- with. The build turns this file into the template data file
-- "pursewell-0.vdb" (share/pursewell/), which becomes a user's data file on
-- the first start and against which older data files are upgraded (missing
-- tables created, missing columns added).
--
-- Conventions the program relies on:
-- * Every value is written as quoted text; the declared type decides what
--   SQLite stores. ID columns of the finance tables have INTEGER affinity and
--   are unique, so MAX(ID) and ORDER BY ID compare numbers. Flags ("1"/"0"),
--   references to other rows and money amounts (64-bit minor units) are
--   INTEGER too, so that Deleted = 0 matches the stored text '0'. Dates are
--   "YYYY-MM-DD" texts.
-- * No column has a default: a value the program did not write reads as
--   empty, and each table decides what an empty Deleted flag means.
-- * Some readers take columns by position ("SELECT *"). The column order of
--   Transactions and Investments below is fixed; new columns go at the end of
--   a table only.
-- * The CREATE statements hold no comments: the schema upgrade reads their
--   text back from the data file, column by column.
-- * Keys come from RecordKeys: one row per table, NextKey the next key to
--   hand out. Tables that ship rows here have their RecordKeys row set past
--   them.

BEGIN;

-- Bank, card and investment accounts. AcctType is an AccountTypes ID (4 the
-- investment account). Protected texts: AcctDescription, AcctNotes,
-- AcctNumber, AcctUserID, RoutingNumber, FinancialInstitution; AcctUserPass
-- is enciphered. Once an account's online-banking values moved into the
-- Variables table, those five online columns hold decoys. LastReconciled is
-- a date ("0" or empty: never reconciled), LastRetrieved the date of the
-- last statement import; EnableOnlineAccess 1 on, 2 off. An empty Deleted
-- counts as deleted.
CREATE TABLE Accounts (
  ID INTEGER UNIQUE,
  AcctName VARCHAR(255),
  AcctType INTEGER,
  AcctStartingBal INTEGER,
  AcctCurrentBal INTEGER,
  AcctDescription VARCHAR(255),
  AcctNotes TEXT,
  AcctNumber VARCHAR(255),
  AcctUserID VARCHAR(255),
  AcctUserPass VARCHAR(255),
  RoutingNumber VARCHAR(255),
  FinancialInstitution VARCHAR(255),
  AcctCurrentCheckNum INTEGER,
  LastReconciled VARCHAR(32),
  LastRetrieved VARCHAR(32),
  EnableOnlineAccess INTEGER,
  Deleted INTEGER
);

CREATE TABLE AccountTypes (
  ID INTEGER UNIQUE,
  AccountTypeName VARCHAR(255),
  Asset INTEGER
);

-- One row per transaction line, its columns in the order of the readers'
-- positions (datastore/LTableColumns.h): 0 ID, 1 Account, 2 Amount,
-- 3 PayAccount, 4 ReferencedAccount, 5 ReferencedID, 6 Description
-- (protected text), 7 Note, 8 Category, 9 TransactionDate,
-- 10 TransactionNumber (the check number as typed), 11 TaxDeductible,
-- 12 Reserved (unused: it only keeps the positions), 13 Cleared, 14 Deleted
-- (set: the row counts in no balance), 15 Void, 16 TransactionType,
-- 17 Reconciled, 18 SplitTransaction. FITID is the
-- bank's id of a line imported from a statement (empty for others), so that
-- a statement imported again adds nothing.
CREATE TABLE Transactions (
  ID INTEGER UNIQUE,
  Account INTEGER,
  Amount INTEGER,
  PayAccount INTEGER,
  ReferencedAccount INTEGER,
  ReferencedID INTEGER,
  Description VARCHAR(255),
  Note TEXT,
  Category INTEGER,
  TransactionDate VARCHAR(32),
  TransactionNumber VARCHAR(32),
  TaxDeductible INTEGER,
  Reserved VARCHAR(255),
  Cleared INTEGER,
  Deleted INTEGER,
  Void INTEGER,
  TransactionType INTEGER,
  Reconciled INTEGER,
  SplitTransaction INTEGER,
  FITID VARCHAR(255)
);

CREATE TABLE SplitTransactions (
  ID INTEGER UNIQUE,
  TransactionID INTEGER,
  Amount INTEGER,
  Category INTEGER,
  Note TEXT,
  Deleted INTEGER
);

CREATE TABLE Categories (
  ID INTEGER UNIQUE,
  PayCategory VARCHAR(255),
  Parent INTEGER,
  Header INTEGER,
  Expense INTEGER,
  DefaultTaxDeductible INTEGER,
  TaxCode VARCHAR(255),
  Deleted INTEGER
);

-- Payees; Category is the payee's default category.
CREATE TABLE PayAccounts (
  ID INTEGER UNIQUE,
  PayName VARCHAR(255),
  Notes VARCHAR(255),
  Category INTEGER,
  Deleted INTEGER
);

CREATE TABLE Securities (
  ID INTEGER UNIQUE,
  SecurityName VARCHAR(255),
  Symbol VARCHAR(255),
  Price INTEGER,
  Deleted INTEGER
);

-- Investment transactions, their columns in the order of the readers'
-- positions (datastore/LTableColumns.h): 0 ID to 12 Deleted as below.
CREATE TABLE Investments (
  ID INTEGER UNIQUE,
  Account INTEGER,
  Amount INTEGER,
  Note TEXT,
  TransactionDate VARCHAR(32),
  Cleared INTEGER,
  InvestmentType INTEGER,
  Security INTEGER,
  NumberOfShares INTEGER,
  PricePaid INTEGER,
  Commission INTEGER,
  TotalCost INTEGER,
  Deleted INTEGER
);

-- Recurring transactions. NextTransactionDate is a date or "Completed";
-- SplitTransaction is the Transactions ID whose split lines each posting
-- copies (0: none).
CREATE TABLE ScheduledTransactions (
  ID INTEGER UNIQUE,
  Account INTEGER,
  Amount INTEGER,
  PayAccount INTEGER,
  ReferencedAccount INTEGER,
  Category INTEGER,
  TaxDeductible INTEGER,
  TransactionType INTEGER,
  NextTransactionDate VARCHAR(32),
  EndTransactionDate VARCHAR(32),
  TimePeriod INTEGER,
  TimePeriodType INTEGER,
  NumberOfRecurringTransactionsLeft INTEGER,
  Reminders INTEGER,
  SplitTransaction INTEGER,
  Deleted INTEGER
);

CREATE TABLE ScheduledInvestments (
  ID INTEGER UNIQUE,
  Account INTEGER,
  ActionType INTEGER,
  SecurityAccount INTEGER,
  Shares INTEGER,
  PricePaid INTEGER,
  Commission INTEGER,
  Cost INTEGER,
  ReferencedAccount INTEGER,
  NextTransactionDate VARCHAR(32),
  EndTransactionDate VARCHAR(32),
  TimePeriod INTEGER,
  TimePeriodType INTEGER,
  NumberOfRecurringTransactionsLeft INTEGER,
  Reminders INTEGER,
  SplitTransaction INTEGER,
  Deleted INTEGER
);

CREATE TABLE Budgets (
  ID INTEGER UNIQUE,
  BudgetName VARCHAR(255),
  OverBudgetWarning INTEGER,
  Deleted INTEGER
);

CREATE TABLE BudgetAccounts (
  ID INTEGER UNIQUE,
  BudgetID INTEGER,
  AccountID INTEGER
);

CREATE TABLE BudgetCategories (
  ID INTEGER UNIQUE,
  BudgetID INTEGER,
  CategoryID INTEGER,
  Amount INTEGER
);

-- Balance and reconciled balance of each account at the end of each month
-- (TimeStamp = year * 12 + month - 1); a cache rebuilt from Transactions.
CREATE TABLE MonthlyBalances (
  ID INTEGER UNIQUE,
  Account INTEGER,
  TimeStamp INTEGER,
  Balance INTEGER,
  BalanceReconciled INTEGER
);

-- The count of each account's live transactions of each month, void ones
-- included (TimeStamp as above, by the digits of a "YYYY-MM-DD" date); a
-- cache rebuilt from Transactions with MonthlyBalances, so that a register
-- counts its rows from whole months. An account with a live transaction
-- whose date is not of that form has a row of TimeStamp -1, and its rows are
-- counted from Transactions.
CREATE TABLE MonthlyCounts (
  Account INTEGER,
  TimeStamp INTEGER,
  TransactionCount INTEGER
);

-- FIName, FIId, FIOrg and FIUrl are protected texts. An empty Deleted counts
-- as live.
CREATE TABLE FinancialInstitutions (
  ID INTEGER UNIQUE,
  FIName VARCHAR(255),
  FIId VARCHAR(255),
  FIOrg VARCHAR(255),
  FIUrl VARCHAR(255),
  BankID VARCHAR(255),
  FIPort INTEGER,
  OFXVersion INTEGER,
  Deleted INTEGER
);

-- Document settings; the program only updates the row "Options". Password
-- and Email are enciphered, PasswordHint is protected text; the margins are
-- in inches.
CREATE TABLE Misc (
  ID VARCHAR(255) UNIQUE,
  Init INTEGER,
  CurrencyOrder INTEGER,
  CurrencyDigits INTEGER,
  DecimalSymbol VARCHAR(32),
  ThousandsSymbol VARCHAR(32),
  CurrencySymbol VARCHAR(32),
  CurrencyName VARCHAR(255),
  PaperSize INTEGER,
  Password VARCHAR(255),
  Email VARCHAR(255),
  PasswordHint VARCHAR(255),
  ReplyToEmail VARCHAR(255),
  PrintedDateFormat INTEGER,
  PrintedDateOrder INTEGER,
  PrintedDateSeparator VARCHAR(8),
  MarginTopBottom VARCHAR(32),
  MarginSides VARCHAR(32),
  CSVBOMInclued INTEGER
);

-- Named values: plain ones (IACKV, HSFIUL) and the enciphered online-banking
-- values of each account (SSACFI<account> ...).
CREATE TABLE Variables (
  ID VARCHAR(255) UNIQUE,
  Value TEXT
);

CREATE TABLE RecordKeys (
  ListName VARCHAR(255),
  NextKey VARCHAR(255)
);

-- Lookups by account and date, by month and by transaction: the balance
-- routines read one account's transactions of a date range and one
-- MonthlyBalances row at a time. Payees are looked up by name (each
-- imported statement line, the payee boxes). Find tests the texts of one
-- account's rows in this index alone, without reading each row of the
-- table. The upgrade of an older data file adds the indexes it lacks.
CREATE INDEX TransactionsByAccountDate ON Transactions (Account, Deleted, TransactionDate);
CREATE INDEX TransactionsByAccountText ON Transactions (Account, Deleted, PayAccount, ReferencedAccount, Amount, TransactionNumber, Note);
CREATE INDEX InvestmentsByAccountDate ON Investments (Account, Deleted, TransactionDate);
CREATE INDEX MonthlyBalancesByAccountMonth ON MonthlyBalances (Account, TimeStamp);
CREATE INDEX MonthlyCountsByAccountMonth ON MonthlyCounts (Account, TimeStamp);
CREATE INDEX SplitTransactionsByTransaction ON SplitTransactions (TransactionID);
CREATE INDEX PayAccountsByName ON PayAccounts (PayName);

-- ---- Rows of a new data file ----

-- Not initialised: the first use fills the regional options from the locale.
INSERT INTO Misc (ID) VALUES ('Options');

INSERT INTO AccountTypes (ID, AccountTypeName, Asset) VALUES
  ('1', 'Checking', '1'),
  ('2', 'Savings', '1'),
  ('3', 'Credit Card', '0'),
  ('4', 'Investment', '1'),
  ('5', 'Cash', '1'),
  ('6', 'Loan', '0');

-- The accounts the first-run set-up offers to fill in.
INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal,
                      AcctDescription, AcctNotes, AcctCurrentCheckNum,
                      LastReconciled, LastRetrieved, EnableOnlineAccess, Deleted) VALUES
  ('1', 'Checking Account', '1', '0', '0', '', '', '0', '0', '', '2', '0'),
  ('2', 'Savings Account', '2', '0', '0', '', '', '0', '0', '', '2', '0'),
  ('3', 'Credit Card', '3', '0', '0', '', '', '0', '0', '', '2', '0');

-- The category tree a new book starts with: income and expense headers,
-- each with a few sub-categories of the same kind. The user renames,
-- deletes and adds to it; data files made before it came keep their own.
INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, DefaultTaxDeductible,
                        TaxCode, Deleted) VALUES
  ('1', 'Wages & Salary', '0', '1', '0', '0', '', '0'),
  ('2', 'Paycheck', '1', '0', '0', '0', '', '0'),
  ('3', 'Bonus', '1', '0', '0', '0', '', '0'),
  ('4', 'Commission', '1', '0', '0', '0', '', '0'),
  ('5', 'Investment Income', '0', '1', '0', '0', '', '0'),
  ('6', 'Interest', '5', '0', '0', '0', '', '0'),
  ('7', 'Dividends', '5', '0', '0', '0', '', '0'),
  ('8', 'Capital Gains', '5', '0', '0', '0', '', '0'),
  ('9', 'Other Income', '0', '1', '0', '0', '', '0'),
  ('10', 'Gifts Received', '9', '0', '0', '0', '', '0'),
  ('11', 'Refunds', '9', '0', '0', '0', '', '0'),
  ('12', 'Rental Income', '9', '0', '0', '0', '', '0'),
  ('13', 'Housing', '0', '1', '1', '0', '', '0'),
  ('14', 'Rent', '13', '0', '1', '0', '', '0'),
  ('15', 'Mortgage', '13', '0', '1', '0', '', '0'),
  ('16', 'Repairs & Maintenance', '13', '0', '1', '0', '', '0'),
  ('17', 'Furnishings', '13', '0', '1', '0', '', '0'),
  ('18', 'Utilities', '0', '1', '1', '0', '', '0'),
  ('19', 'Electricity', '18', '0', '1', '0', '', '0'),
  ('20', 'Heating', '18', '0', '1', '0', '', '0'),
  ('21', 'Water', '18', '0', '1', '0', '', '0'),
  ('22', 'Internet & Phone', '18', '0', '1', '0', '', '0'),
  ('23', 'Food', '0', '1', '1', '0', '', '0'),
  ('24', 'Groceries', '23', '0', '1', '0', '', '0'),
  ('25', 'Dining Out', '23', '0', '1', '0', '', '0'),
  ('26', 'Transportation', '0', '1', '1', '0', '', '0'),
  ('27', 'Fuel', '26', '0', '1', '0', '', '0'),
  ('28', 'Public Transit', '26', '0', '1', '0', '', '0'),
  ('29', 'Car Maintenance', '26', '0', '1', '0', '', '0'),
  ('30', 'Parking & Tolls', '26', '0', '1', '0', '', '0'),
  ('31', 'Insurance', '0', '1', '1', '0', '', '0'),
  ('32', 'Car Insurance', '31', '0', '1', '0', '', '0'),
  ('33', 'Health Insurance', '31', '0', '1', '0', '', '0'),
  ('34', 'Home Insurance', '31', '0', '1', '0', '', '0'),
  ('35', 'Life Insurance', '31', '0', '1', '0', '', '0'),
  ('36', 'Health', '0', '1', '1', '0', '', '0'),
  ('37', 'Doctor & Dentist', '36', '0', '1', '0', '', '0'),
  ('38', 'Pharmacy', '36', '0', '1', '0', '', '0'),
  ('39', 'Personal', '0', '1', '1', '0', '', '0'),
  ('40', 'Clothing', '39', '0', '1', '0', '', '0'),
  ('41', 'Personal Care', '39', '0', '1', '0', '', '0'),
  ('42', 'Education', '39', '0', '1', '0', '', '0'),
  ('43', 'Leisure', '0', '1', '1', '0', '', '0'),
  ('44', 'Entertainment', '43', '0', '1', '0', '', '0'),
  ('45', 'Hobbies', '43', '0', '1', '0', '', '0'),
  ('46', 'Subscriptions', '43', '0', '1', '0', '', '0'),
  ('47', 'Travel', '43', '0', '1', '0', '', '0'),
  ('48', 'Gifts & Donations', '0', '1', '1', '0', '', '0'),
  ('49', 'Gifts Given', '48', '0', '1', '0', '', '0'),
  ('50', 'Charity', '48', '0', '1', '0', '', '0'),
  ('51', 'Taxes', '0', '1', '1', '0', '', '0'),
  ('52', 'Income Tax', '51', '0', '1', '0', '', '0'),
  ('53', 'Property Tax', '51', '0', '1', '0', '', '0'),
  ('54', 'Bank Charges', '0', '1', '1', '0', '', '0'),
  ('55', 'Fees', '54', '0', '1', '0', '', '0'),
  ('56', 'Interest Paid', '54', '0', '1', '0', '', '0');

INSERT INTO RecordKeys (ListName, NextKey) VALUES
  ('Accounts', '4'),
  ('AccountTypes', '7'),
  ('Categories', '57');

COMMIT;
