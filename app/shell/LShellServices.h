// What the shell asks of the subsystems built above it (schedules, product
// services): the program fills these in before it starts (program/), so the
// shell's library links none of them. An empty entry is skipped.
#pragma once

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
  // The web address of the knowledge-base article with the number (the
  // Help buttons of the data dialogs).
  void (*makeKnowledgeBaseURL)(char* out, int article) = nullptr;
};

extern LShellServices g_shellServices;
