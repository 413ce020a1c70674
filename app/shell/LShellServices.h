// What the shell asks of the subsystems built above it (transactions,
// schedules, investments, product services): the program fills these in before it starts (program/), so the
// shell's library links none of them. An empty entry is skipped.
#pragma once
#include "toolkit/LNativeHandles.h"

class LProfile;

struct LShellServices {
  // Names the calling thread in the thread-name table (at most 4 characters).
  void (*registerThreadName)(const char* name) = nullptr;
  // Renames the calling thread's entry in that table.
  void (*setThreadName)(const char* name) = nullptr;
  // Posts the due scheduled transactions and scheduled investments of the
  // document.
  void (*postDueSchedules)(LProfile* profile) = nullptr;
  // The start-up check for an abnormal end of the last run.
  void (*checkAbnormalTermination)() = nullptr;

  // ---- The prompts and sheets of online banking and options that the main
  // window runs (null until the program has them: the commands then answer
  // that they are not available yet) ----
  // The one-line text prompt over the view: true on OK with the typed text
  // in the buffer (260 bytes, holding the text offered).
  bool (*runTextPrompt)(char text[], const char* title, LNativeView parent, const char* label,
                        const char* helpTopic, const char* greyPrompt, const char* okTitle) = nullptr;
  // The password prompt of the document over the view, starting with that
  // many wrong tries: true when the right password was given.
  bool (*runLogin)(LProfile* profile, LNativeView parent, int wrongTries) = nullptr;
  // The Settings sheet of the document over the view: true when it was
  // closed with OK.
  bool (*runSettingsSheet)(LProfile* profile, LNativeView parent) = nullptr;
  // The web address of the knowledge-base article with the number (the
  // Help buttons of the data dialogs).
  void (*makeKnowledgeBaseURL)(char* out, int article) = nullptr;

  // ---- The windows of payees, categories and securities that the main
  // window opens (null until the program has them) ----
  // The Payees window of the document, modal over the view.
  void (*runPayeesWindow)(LProfile* profile, LNativeView parent) = nullptr;
  // The Add/Edit Payee dialog for a new payee; true when it saved one.
  bool (*runAddPayeeDialog)(LProfile* profile, LNativeView parent) = nullptr;
  // The Categories window of the document, modal over the view.
  void (*runCategoriesWindow)(LProfile* profile, LNativeView parent) = nullptr;
  // The Add/Edit Category dialog for a new category; true when it saved one.
  bool (*runAddCategoryDialog)(LProfile* profile, LNativeView parent) = nullptr;
  // The Securities window of the document, modal over the view.
  void (*runSecuritiesWindow)(LProfile* profile, LNativeView parent) = nullptr;

  // ---- The entry windows of transactions and investments (null until the
  // program has them: the commands then answer that they are not available
  // yet) ----
  // The Add/Edit Transaction dialog over the view for the transaction of the
  // key ("0": a new one in the account, of the type: -1 none preset, 5 a
  // transfer); a transfer's counterpart opens as its transfer line. True on
  // OK.
  bool (*runTransactionDialog)(LProfile* profile, LNativeView parent, const char* key, int account,
                               int type) = nullptr;
  // The Split Transactions window on the transaction over the view: true
  // when it wrote the split lines.
  bool (*runSplitTransactions)(LProfile* profile, LNativeView parent, const char* key) = nullptr;
  // The Add/Edit Investment dialog over the view for the investment of the
  // key ("0": a new one) in the account of the key: true on OK.
  bool (*runInvestmentDialog)(LProfile* profile, LNativeView parent, const char* accountKey,
                              const char* investmentKey) = nullptr;
};

extern LShellServices g_shellServices;
