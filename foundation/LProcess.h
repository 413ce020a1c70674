// Starting other programs: with or without waiting, with their output
// collected, or as applications whose launch and exit are watched; the
// command-line tokenizer; the program's own stored arguments.
//
// Every program runs from an argument vector. Command-line texts are split
// by the tokenizer below (blanks separate, double quotes group, a backslash
// before a blank keeps the blank) and never handed to a shell, so names with
// blanks, quotes, '$' or ';' reach the program unchanged. Every wait goes
// through a task context, so a stop request ends it.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "foundation/LThread.h"

// ---- The program's own arguments ----

// Keeps the argument pointers (not copies), without a process-serial-number
// argument ("-psn...") at position 1.
void StoreProgramArguments(int argc, char** argv);
// The stored arguments: their count and the null-terminated array (null
// before StoreProgramArguments).
int GetStoredArgumentCount();
char** GetStoredArguments();

// True when the user id is 0 or the environment variable USER is "root".
bool IsRunningAsRoot();

// ---- Command-line texts ----

struct LCommandLineTokenizer {
  const char* pCursor;
  LString token;
  explicit LCommandLineTokenizer(const char* text) : pCursor(text ? text : "") {}
};

// True and the next token: blanks (codes 1 to 32) before it are skipped; an
// unquoted blank ends it; a backslash before a blank puts the blank in; a
// double quote opens a part in which blanks belong to the token, and the next
// double quote ends the token. An empty token ends the walk.
bool NextCommandLineToken(LCommandLineTokenizer* tokenizer);
// The number of tokens after the first.
int CountCommandLineTokens(const char* text);
// Appends every token of the text to the list.
void SplitCommandLine(const char* text, LStringList& tokens);
// Splits a command line into its program (260 bytes; a program in double
// quotes may hold blanks) and the rest. False for an empty text or a lone
// opening quote.
bool SplitProgramAndArgs(char program[kShortTextSize], LString& args, const char* text);

// An absolute path for a program: a name starting with '/' as it is, any
// other name the first executable file of that name in the folders of PATH;
// "" when there is none.
void ResolveProgramPath(char out[kShortTextSize], const char* name);

// ---- Programs ----

// Starts a program (argv[0] looked up on PATH) with a pipe to its standard
// input and one from its standard output. When *readFd is negative it
// receives the read end of the output pipe, when *writeFd is negative the
// write end of the input pipe; both close-on-exec. *pid is the child, -1 when
// it could not be started (false). The caller reaps the child.
bool StartShellCommand(int* pid, int* readFd, int* writeFd, const char* const argv[]);
// Starts a program (argv[0] looked up on PATH) with a pipe to its standard
// input; its standard output is the program's own. *writeFd receives the
// write end (close-on-exec) and *pid the child; false (and -1) when it could
// not be started. The caller reaps the child.
bool StartProgramWithInput(int* pid, int* writeFd, const char* const argv[]);
// Waits through the context for a child started by StartShellCommand or
// StartProgramWithInput to end, and reaps it. kTaskDone ended (*exitCode its
// exit status, -1 when it did not exit normally), kTaskStopped stop requested
// (the child is killed and reaped first), kTaskFailed it cannot be waited for.
LTaskResult WaitForChildExit(LTaskContext* ctx, int pid, int* exitCode);
// Ends a started child at once (SIGKILL) and reaps it.
void KillChildProcess(int pid);
// The standard output of a program, collected until it ends; its standard
// input is at its end from the start.
void RunShellOutput(LString& out, const char* const argv[]);
// Starts a program with one optional argument, without waiting. True when it
// was started.
bool ForkExec(const char* path, const char* argument);
// Starts a program without waiting; a path ending in exactly ".app" starts the
// first program of that application tree. kTaskDone started, kTaskFailed.
LTaskResult LaunchProgram(const char* path);
// Starts an application (an executable, or an ".app" application tree) with
// the arguments of a command-line text and waits through the context until its
// launch has been seen (not when it is this program itself). Every start is a
// new process, so newInstance changes nothing here. kTaskDone launched,
// kTaskStopped while waiting, kTaskFailed.
LTaskResult LaunchApplication(LTaskContext* ctx, const char* path, const char* argumentText, bool newInstance);

// Watches the launches of one application and signals when one is seen.
class LWaitApplicationToLaunch {
 public:
  LString appBundlePath;
  int soLaunched[2];  // the caller's signal; only its write end is used, never closed here

  // Registers for the launches the program makes (initWithApplication).
  LWaitApplicationToLaunch(const char* path, const LSignalObject& signal);
  // Stops observing.
  ~LWaitApplicationToLaunch();
  LWaitApplicationToLaunch(const LWaitApplicationToLaunch&) = delete;
  LWaitApplicationToLaunch& operator=(const LWaitApplicationToLaunch&) = delete;

  // Signals when the launched application is the one watched.
  void handleLaunch(const char* launchedPath);
};

// A running process: the low half is its process id.
struct LProcessSerialNumber {
  uint32_t highLongOfPSN = 0;
  uint32_t lowLongOfPSN = 0;
};

// True and the running process whose executable is the application's (the
// lowest process id of several). False and 0 when there is none, or when the
// context asks to stop.
bool FindProcessByBundlePath(LTaskContext* ctx, LProcessSerialNumber* psn, const char* path);

// Waits for a process to quit: its exit descriptor becomes readable once the
// process has ended.
class LProcessExitWatcher {
 public:
  LTaskContext* pContext = nullptr;  // not owned
  LProcessSerialNumber psn;
  int hExitFd = -1;  // readable once the process has ended; -1 when not watching
  bool bFailed = false;
  char szTitle[kShortTextSize] = {};

  LProcessExitWatcher() = default;
  ~LProcessExitWatcher() { Close(); }
  LProcessExitWatcher(const LProcessExitWatcher&) = delete;
  LProcessExitWatcher& operator=(const LProcessExitWatcher&) = delete;

  // Starts watching; a process that is not running is reported ("%s is not
  // running.") and leaves the watcher failed. True when watching.
  bool Init(LTaskContext* ctx, const char* path, LProcessSerialNumber process);
  LFdRecord Exited() const { return LFdRecord(hExitFd); }
  // Stops watching.
  void Close();
};

struct LRunProgramRequest {
  char* commandLine;
  bool wait;
};

// Runs the program of a command line (its path in double quotes when it has
// blanks). A missing program is reported ("%s doesn't exist"). An ".app"
// application is launched and, when asked, waited for until it quits; any
// other program is run with the command line's arguments and, when asked,
// waited for (two hours at most). kTaskDone, kTaskStopped or kTaskFailed.
LTaskResult RunProgram(LTaskContext* ctx, LRunProgramRequest* request);

// ---- Administrator rights ----
//
// Running programs with administrator rights is not offered: these answer 2
// (failed), and the first two report why through the context.

using LAuthorizationRef = void*;

LTaskResult RunAsAdministrator(LTaskContext* ctx, const char* commandLine, bool wait);
LTaskResult RunWithAuthorization(LAuthorizationRef auth, LTaskContext* ctx, const char* commandLine, bool wait,
                                 const char* prompt, int* exitStatus);
LTaskResult ExecuteWithPrivileges(LAuthorizationRef auth, const char* program, const char* const argv[], bool wait,
                                  const char* prompt, int* exitStatus);
