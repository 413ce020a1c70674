// Starting other programs, collecting their output, the command-line
// tokenizer and the program's stored arguments (LProcess.h).
#include "foundation/LProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/LFile.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformProcess.h"

// ---- The program's own arguments ----

namespace {

// Holds the caller's pointers, not copies. Once StoreProgramArguments has run, the last element is
// a null pointer, so an empty vector means that nothing has been stored yet.
std::vector<char*>& StoredArguments() {
  static std::vector<char*> args;
  return args;
}

}  // namespace

// A second call replaces what the first stored. For example, {"app", "-psn_0_1", "x"} is kept as
// "app", "x" and the closing null, which GetStoredArgumentCount reports as 2.
void StoreProgramArguments(int argc, char** argv) {
  std::vector<char*>& args = StoredArguments();
  args.clear();
  for (int i = 0; i < argc && argv; ++i) {
    if (i == 1 && argv[i] && std::strncmp(argv[i], "-psn", 4) == 0) continue;
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
}

int GetStoredArgumentCount() {
  const std::vector<char*>& args = StoredArguments();
  // The closing null is not counted, and the empty case is answered first because size() - 1 would
  // wrap around on an empty vector.
  return args.empty() ? 0 : static_cast<int>(args.size() - 1);
}

// The array is the vector's own storage, so the pointer holds until StoreProgramArguments is
// called again.
char** GetStoredArguments() {
  std::vector<char*>& args = StoredArguments();
  return args.empty() ? nullptr : args.data();
}

bool IsRunningAsRoot() {
  const char* user = std::getenv("USER");
  return ::getuid() == 0 || (user && std::strcmp(user, "root") == 0);
}

// ---- Command-line texts ----

namespace {

// NUL is left out so that a loop skipping blanks stops at the end of the text. Bytes of 128 and
// above fail the test whether char is signed or not, so UTF-8 characters are not split.
bool IsBlank(char c) { return c >= 1 && c <= 32; }

// A null-terminated argument vector over a list of strings.
std::vector<const char*> ArgumentVector(const LStringList& list) {
  // The vector borrows the list's texts, so the list must stay alive and unchanged until the
  // program has been started.
  std::vector<const char*> argv;
  for (uint64_t i = 0; i < list.Count(); ++i) argv.push_back(list[i]);
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

// Each call goes on from pCursor and replaces the token. A quote may open in the middle of a
// token, and the closing one ends it even without a blank after it: x"y z"w gives "xy z" first and
// then "w".
bool NextCommandLineToken(LCommandLineTokenizer* t) {
  t->token.Clear();
  const char* p = t->pCursor;
  while (IsBlank(*p)) ++p;
  bool quoted = false;
  while (*p) {
    const char c = *p;
    if (c == '"') {
      ++p;
      if (quoted) break;  // the closing quote ends the token
      quoted = true;
      continue;
    }
    if (IsBlank(c) && !quoted) {
      ++p;
      break;
    }
    if (c == '\\' && p[1] == ' ') {
      t->token.AppendChar(' ');
      p += 2;
      continue;
    }
    t->token.AppendChar(c);
    ++p;
  }
  t->pCursor = p;
  return !t->token.IsEmpty();
}

// The first token is taken as the program and left out: "run a b" gives 2, while "run" alone and
// an empty text both give 0.
int CountCommandLineTokens(const char* text) {
  LCommandLineTokenizer t(text);
  if (!NextCommandLineToken(&t)) return 0;
  int n = 0;
  while (NextCommandLineToken(&t)) ++n;
  return n;
}

// The list is not cleared, which lets RunProgram and LaunchApplication put the program in first
// and append its arguments behind it.
void SplitCommandLine(const char* text, LStringList& tokens) {
  LCommandLineTokenizer t(text);
  while (NextCommandLineToken(&t)) tokens.Add(t.token.c_str());
}

// Only the first quote pair or the first space matters here; the rest is passed on unsplit for the
// tokenizer. "/opt/My App/run" -v in quotes gives the program /opt/My App/run and the rest " -v",
// whose leading blank the tokenizer skips later.
bool SplitProgramAndArgs(char program[kShortTextSize], LString& args, const char* text) {
  program[0] = '\0';
  args.Clear();
  if (!text || !*text) return false;
  const char* end;
  const char* rest;
  if (*text == '"') {
    ++text;
    end = std::strchr(text, '"');
    if (!end) return false;
    rest = end + 1;
  } else {
    end = std::strchr(text, ' ');
    if (!end) end = text + std::strlen(text);
    rest = *end ? end + 1 : end;
  }
  // A longer program name is cut at 259 bytes, which leaves room for the NUL.
  const size_t n = std::min<size_t>(static_cast<size_t>(end - text), kShortTextSize - 1);
  std::memcpy(program, text, n);
  program[n] = '\0';
  if (*rest) args.Assign(rest);
  return true;
}

// Builds "<folder>/<name>" for each PATH entry in turn and stops at the first match. The result is
// cleared at the start, so running out of entries leaves "".
void ResolveProgramPath(char out[kShortTextSize], const char* name) {
  out[0] = '\0';
  if (!name || !*name) return;
  if (name[0] == '/') {
    CopyStringBounded(out, name, kShortTextSize);
    return;
  }
  const char* path = std::getenv("PATH");
  if (!path) path = "/usr/local/bin:/usr/bin:/bin";
  for (const char* p = path;; ++p) {
    const char* colon = std::strchr(p, ':');
    const size_t len = colon ? static_cast<size_t>(colon - p) : std::strlen(p);
    LString candidate;
    // An empty entry is the current folder.
    candidate.Append(len ? p : ".", len ? len : 1);
    candidate.AppendChar('/');
    candidate.Append(name);
    struct stat st;
    // The regular-file test is needed because folders usually carry the execute bit as well and
    // would pass access() alone.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      CopyStringBounded(out, candidate.c_str(), kShortTextSize);
      return;
    }
    if (!colon) return;
    // The loop's ++p then steps over the colon. "/usr/bin::/bin" is thus read as "/usr/bin", an
    // empty entry and "/bin".
    p = colon;
  }
}

// ---- Programs ----

bool StartShellCommand(int* pid, int* readFd, int* writeFd, const char* const argv[]) {
  *pid = -1;
  int out[2], in[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile. A stray copy of a
  // write end there would keep the reader from seeing the end of the data.
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  if (::pipe2(in, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  const int child = PlatformSpawn(argv ? argv[0] : nullptr, argv, true, in[0], out[1]);
  ::close(out[1]);
  ::close(in[0]);
  // The child's two ends are already closed on this side, whether the start worked or not. While
  // this process still held out[1], a read from out[0] could not reach its end.
  if (child < 0) {
    ::close(out[0]);
    ::close(in[1]);
    return false;
  }
  *pid = child;
  // A negative value on entry asks for the descriptor, so callers must set it before the call. An
  // end not asked for is closed: without the write end the child finds its input at the end, and
  // without the read end its output has no reader.
  if (*readFd < 0)
    *readFd = out[0];
  else
    ::close(out[0]);
  if (*writeFd < 0)
    *writeFd = in[1];
  else
    ::close(in[1]);
  return true;
}

bool StartProgramWithInput(int* pid, int* writeFd, const char* const argv[]) {
  *pid = -1;
  *writeFd = -1;
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  // The child's output is inherited, so one pipe is enough and there is no output for the caller
  // to drain.
  const int child = PlatformSpawn(argv ? argv[0] : nullptr, argv, true, in[0], kSpawnInherit);
  ::close(in[0]);
  if (child < 0) {
    ::close(in[1]);
    return false;
  }
  *pid = child;
  *writeFd = in[1];
  return true;
}

// Waits on the exit descriptor first, because that wait can be ended by a stop request, and
// collects the exit status only afterwards. After any result but kTaskDone, *exitCode must not be
// read as an exit status.
LTaskResult WaitForChildExit(LTaskContext* ctx, int pid, int* exitCode) {
  if (exitCode) *exitCode = -1;
  if (pid <= 0) return kTaskFailed;
  const int exitFd = PlatformOpenProcessExitFd(pid);
  if (exitFd >= 0) {
    const int r = ctx->WaitForFdForever(LFdRecord(exitFd));
    ::close(exitFd);
    if (r == kWaitStopped) {
      // This also reaps the child, so the caller must not wait for the same pid again after
      // kTaskStopped.
      KillChildProcess(pid);
      return kTaskStopped;
    }
  }
  // Ended (or not watchable: then this waits until it ends).
  return PlatformWaitForExit(pid, exitCode) ? kTaskDone : kTaskFailed;
}

void KillChildProcess(int pid) {
  // The guard matters because kill() reads 0 as the caller's whole process group and -1 as every
  // process it may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  // Without this wait the killed child would remain as a zombie.
  PlatformWaitForExit(pid, nullptr);
}

void RunShellOutput(LString& out, const char* const argv[]) {
  out.Clear();
  // The -1 values ask StartShellCommand for both pipe ends.
  int pid = -1, readFd = -1, writeFd = -1;
  if (!StartShellCommand(&pid, &readFd, &writeFd, argv)) return;
  ::close(writeFd);  // the program's input is at its end
  char buf[kShortTextSize - 1];
  for (;;) {
    ssize_t n = ::read(readFd, buf, sizeof buf);
    if (n > 0) {
      out.Append(buf, static_cast<uint64_t>(n));
      continue;
    }
    // A signal that interrupts the read is no end of output, so the read is repeated. Any other
    // error ends the collection and keeps what has been read so far.
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(readFd);
  // Reaping comes after the output has been drained. In the other order, a child that fills the
  // pipe would block on writing while this side waited for it to exit.
  PlatformWaitForExit(pid, nullptr);
}

bool ForkExec(const char* path, const char* argument) {
  // With a null argument the vector simply ends one place earlier, so the program receives just
  // its own path.
  const char* argv[] = {path, argument, nullptr};
  const int pid = PlatformSpawn(path, argv, false, kSpawnInherit, kSpawnInherit);
  if (pid < 0) return false;
  // No caller gets the pid, so the child has to be reaped here to leave no zombie behind.
  PlatformReapInBackground(pid);
  return true;
}

namespace {

bool IsApplicationTree(const char* path) {
  char ext[kShortTextSize];
  PathGetExtension(ext, path);
  return std::strcmp(ext, ".app") == 0;
}

// The program file of an application: the first program of an ".app" tree,
// else the path itself.
void ApplicationExecutable(char out[kShortTextSize], const char* path) {
  if (IsApplicationTree(path))
    GetFirstExecutableInBundle(out, path);
  else
    CopyStringBounded(out, path, kShortTextSize);
}

// The identifier of an application tree. Linux application trees carry none;
// only the program's own tree knows its identifier.
bool GetApplicationIdentifier(const char* path, LString& id) {
  const LBundle* own = GetMainBundle();
  char a[PATH_MAX], b[PATH_MAX];
  // Both paths are resolved before comparing, so a symbolic link or a relative spelling of the
  // program's own tree still matches. A path that does not exist fails.
  if (!own || own->strIdentifier.IsEmpty() || !::realpath(path, a) || !::realpath(own->strBundlePath.c_str(), b) ||
      std::strcmp(a, b) != 0)
    return false;
  id.AssignString(own->strIdentifier);
  return true;
}

// Paths compared as files: resolved when they exist, else as given.
bool SamePath(const char* a, const char* b) {
  char ra[PATH_MAX], rb[PATH_MAX];
  const char* x = ::realpath(a, ra) ? ra : a;
  const char* y = ::realpath(b, rb) ? rb : b;
  return std::strcmp(x, y) == 0;
}

// The launch observers: the program's launcher tells them of every
// application it has started.
std::mutex g_observerLock;
// Callers must hold g_observerLock while they use the list.
std::vector<LWaitApplicationToLaunch*>& Observers() {
  static std::vector<LWaitApplicationToLaunch*> observers;
  return observers;
}

// The handlers run with the lock held. It is not recursive, so handleLaunch must not create or
// destroy an observer.
void NotifyApplicationLaunched(const char* path) {
  std::lock_guard<std::mutex> guard(g_observerLock);
  for (LWaitApplicationToLaunch* o : Observers()) o->handleLaunch(path);
}

}  // namespace

LTaskResult LaunchProgram(const char* path) {
  char program[kShortTextSize];
  ApplicationExecutable(program, path);
  return ForkExec(program, nullptr) ? kTaskDone : kTaskFailed;
}

LWaitApplicationToLaunch::LWaitApplicationToLaunch(const char* path, const LSignalObject& signal)
    : appBundlePath(path), soLaunched{signal.filedes[0], signal.filedes[1]} {
  std::lock_guard<std::mutex> guard(g_observerLock);
  Observers().push_back(this);
}

// Taking the lock makes the destructor wait for a notification in progress, so handleLaunch cannot
// run on an observer that is already gone.
LWaitApplicationToLaunch::~LWaitApplicationToLaunch() {
  std::lock_guard<std::mutex> guard(g_observerLock);
  auto& observers = Observers();
  for (auto it = observers.begin(); it != observers.end(); ++it) {
    if (*it == this) {
      observers.erase(it);
      break;
    }
  }
}

void LWaitApplicationToLaunch::handleLaunch(const char* launchedPath) {
  if (!launchedPath || !SamePath(launchedPath, appBundlePath.c_str())) return;
  SignalPipe(soLaunched[1]);
}

// Puts the program in front of the split arguments, starts it and announces the start itself. The
// announcement comes from this same thread before the wait begins, so the signal is already set
// when the wait looks at it.
LTaskResult LaunchApplication(LTaskContext* ctx, const char* path, const char* argumentText, bool /*newInstance*/) {
  char title[kShortTextSize];
  PathGetFileTitle(title, path);
  ctx->SetStatusTextF(0, "Launching %s", title);

  char program[kShortTextSize];
  ApplicationExecutable(program, path);
  LStringList args;
  args.Add(program);
  if (argumentText && *argumentText) SplitCommandLine(argumentText, args);
  std::vector<const char*> argv = ArgumentVector(args);

  LTaskResult result = kTaskFailed;
  {
    LSignalObject launched;
    // Registered before the program starts, so the notification below finds it in the list.
    LWaitApplicationToLaunch observer(path, launched);
    const int pid = PlatformSpawn(program, argv.data(), false, kSpawnNullInput, kSpawnInherit);
    if (pid > 0) {
      PlatformReapInBackground(pid);
      NotifyApplicationLaunched(path);
      const LBundle* own = GetMainBundle();
      if (own && SamePath(program, own->strExecutablePath.c_str()))
        result = kTaskDone;
      else
        result = ctx->WaitForFdForever(launched) == kWaitStopped ? kTaskStopped : kTaskDone;
    }
  }  // the observer goes before the signal it writes to
  return result;
}

// An ".app" path is first turned into its program file, since running processes are matched by
// executable. *psn is cleared beforehand, so each false return leaves 0 in it.
bool FindProcessByBundlePath(LTaskContext* ctx, LProcessSerialNumber* psn, const char* path) {
  *psn = LProcessSerialNumber{};
  if (ctx->IsStopRequested()) return false;
  char program[kShortTextSize];
  ApplicationExecutable(program, path);
  const int pid = PlatformFindProcessByExecutable(program);
  if (pid <= 0) return false;
  psn->lowLongOfPSN = static_cast<uint32_t>(pid);
  return true;
}

bool LProcessExitWatcher::Init(LTaskContext* ctx, const char* path, LProcessSerialNumber process) {
  // Lets a watcher be used again: the descriptor of an earlier process is released before a new
  // one is stored.
  Close();
  pContext = ctx;
  PathGetFileTitle(szTitle, path);
  const int fd = PlatformOpenProcessExitFd(static_cast<int>(process.lowLongOfPSN));
  if (fd < 0) {
    ctx->ReportErrorF("%s is not running.", szTitle);
    bFailed = true;
    return false;
  }
  bFailed = false;
  psn = process;
  hExitFd = fd;
  return true;
}

// May be called repeatedly, because hExitFd goes back to -1. RunApplicationTree relies on this
// when it closes the watcher and the destructor then does so again.
void LProcessExitWatcher::Close() {
  if (hExitFd >= 0) ::close(hExitFd);
  hExitFd = -1;
  bFailed = false;
}

namespace {

constexpr int32_t kRunProgramLimitMs = 7200000;  // two hours

// Needs the identifier before anything is started, so a tree without one is reported and not
// launched. With wait set, it launches, finds the process and then waits on its exit descriptor.
LTaskResult RunApplicationTree(LTaskContext* ctx, const char* program, const LString& args, bool wait) {
  LString id;
  if (!GetApplicationIdentifier(program, id)) {
    ctx->ReportErrorF("Failed to get bundle identifier for application \"%s\"", program);
    return kTaskFailed;
  }
  // The maker's own applications start as a new instance.
  const bool newInstance = std::strstr(id.c_str(), "com.qxvsoftware.") || std::strstr(id.c_str(), "com.QXV Software.");
  LTaskResult r = LaunchApplication(ctx, program, args.c_str(), newInstance);
  if (r != kTaskDone || !wait) return r;

  char title[kShortTextSize];
  PathGetFileTitle(title, program);
  ctx->SetStatusTextF(0, "Waiting for %s", title);
  ctx->SetStatusTextF(1, "%s will resume when %s has exited.", "Pursewell", title);
  LProcessSerialNumber psn;
  // LaunchApplication does not hand out the process id, so the process is looked up again by its
  // executable.
  if (!FindProcessByBundlePath(ctx, &psn, program) || psn.lowLongOfPSN == 0) return kTaskFailed;
  LProcessExitWatcher watcher;
  if (!watcher.Init(ctx, program, psn)) return kTaskFailed;
  r = ctx->WaitForFdForever(watcher.Exited()) == kWaitStopped ? kTaskStopped : kTaskDone;
  watcher.Close();
  return r;
}

}  // namespace

LTaskResult RunProgram(LTaskContext* ctx, LRunProgramRequest* request) {
  LString commandLine(request->commandLine);
  char program[kShortTextSize];
  LString args;
  LStringList argv;
  // False here means an empty text or an opening quote without its partner. The whole text then
  // goes to the tokenizer, which reads an unclosed quote to the end: "/bin/ls -l with just the
  // first quote becomes one token, blank included.
  if (SplitProgramAndArgs(program, args, commandLine.c_str())) {
    if (!FileExists(program)) {
      ctx->ReportErrorF("%s doesn't exist", program);
      return kTaskFailed;
    }
    if (IsApplicationTree(program)) return RunApplicationTree(ctx, program, args, request->wait);
    argv.Add(program);
    SplitCommandLine(args.c_str(), argv);
  } else {
    SplitCommandLine(commandLine.c_str(), argv);
  }
  if (argv.Count() == 0) return kTaskFailed;  // nothing to run
  std::vector<const char*> vector = ArgumentVector(argv);
  int exitCode = -1;
  // The time limit is passed as 0 when the caller does not want to wait. The exit code stays
  // local; callers get just the task result.
  return RunShellCommand(ctx, vector.data(), request->wait ? kRunProgramLimitMs : 0, &exitCode);
}

// ---- Administrator rights ----

LTaskResult RunAsAdministrator(LTaskContext* ctx, const char* commandLine, bool wait) {
  int status = -1;
  return RunWithAuthorization(nullptr, ctx, commandLine, wait, nullptr, &status);
}

LTaskResult RunWithAuthorization(LAuthorizationRef auth, LTaskContext* ctx, const char* commandLine, bool wait,
                                 const char* prompt, int* exitStatus) {
  LStringList tokens;
  SplitCommandLine(commandLine, tokens);
  char program[kShortTextSize] = "";
  if (tokens.Count()) CopyStringBounded(program, tokens[0], sizeof program);
  std::vector<const char*> argv;
  // Starts at 1 because the program travels separately, so this vector holds the arguments alone,
  // unlike those given to PlatformSpawn.
  for (uint64_t i = 1; i < tokens.Count(); ++i) argv.push_back(tokens[i]);
  argv.push_back(nullptr);
  const LTaskResult r = ExecuteWithPrivileges(auth, program, argv.data(), wait, prompt, exitStatus);
  // The context may be null, in which case the failure is returned without a message.
  if (r == kTaskFailed && ctx)
    ctx->ReportErrorF("%s could not be run: running programs with administrator rights is not supported.",
                      *program ? program : "The command");
  return r;
}

LTaskResult ExecuteWithPrivileges(LAuthorizationRef, const char*, const char* const*, bool, const char*,
                                  int* exitStatus) {
  if (exitStatus) *exitStatus = -1;
  // No means of raising the rights is offered.
  return kTaskFailed;
}
