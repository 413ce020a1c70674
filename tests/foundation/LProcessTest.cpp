// The stored arguments, the command-line tokenizer and starting other
// programs.
#include "foundation/LProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/TestHelpers.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

// Copies each token into a std::string, so the result can be compared with a plain vector and
// stays valid after the list is gone.
std::vector<std::string> Tokens(const char* text) {
  LStringList list;
  SplitCommandLine(text, list);
  std::vector<std::string> out;
  for (uint64_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// Writes an executable shell script.
std::string WriteScript(const std::string& path, const std::string& body) {
  // EXPECT rather than ASSERT here, because a failing ASSERT returns without a value and so does
  // not compile in a function that returns a string.
  EXPECT_TRUE(pwtest::WriteFileText(path, "#!/bin/sh\n" + body));
  EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
  return path;
}

// A script that writes "ran" and its arguments, one a line, to `out`.
std::string WriteEchoScript(const std::string& path, const std::string& out) {
  // The quoted "$@" keeps an argument with blanks whole, and printf repeats its format for each
  // word, so the arguments -x and y z give the three lines ran, -x and y z. The path in `out`
  // stands between single quotes and must therefore hold none itself.
  return WriteScript(path, "printf '%s\\n' ran \"$@\" > '" + out + "'\n");
}

TEST(StoreProgramArguments, DropsOnlyAProcessSerialNumberInSecondPlace) {
  char prog[] = "prog", psn[] = "-psn_0_12345", x[] = "-x";
  // The serial number stands in second place and is dropped: three arguments go in, two are
  // stored, and the closing null pointer moves up to index 2.
  char* first[] = {prog, psn, x, nullptr};
  StoreProgramArguments(3, first);
  ASSERT_EQ(GetStoredArgumentCount(), 2);
  EXPECT_STREQ(GetStoredArguments()[0], "prog");
  EXPECT_STREQ(GetStoredArguments()[1], "-x");
  EXPECT_EQ(GetStoredArguments()[2], nullptr);
  // On two char pointers EXPECT_EQ compares the addresses, where EXPECT_STREQ would compare the
  // text.
  EXPECT_EQ(GetStoredArguments()[1], x) << "the pointers are kept, not copies";

  // In third place the same text is an ordinary argument, so all three stay.
  char* second[] = {prog, x, psn, nullptr};
  StoreProgramArguments(3, second);
  ASSERT_EQ(GetStoredArgumentCount(), 3);
  EXPECT_STREQ(GetStoredArguments()[2], "-psn_0_12345");
}

TEST(IsRunningAsRoot, FollowsTheUserIdAndTheUserName) {
  {
    pwtest::ScopedEnv env;
    // The name alone is enough: with USER set to root the answer is true whatever the user id is.
    env.Set("USER", "root");
    EXPECT_TRUE(IsRunningAsRoot());
  }
  pwtest::ScopedEnv env;
  env.Set("USER", "somebody");
  // With another name the user id decides. The expected value is computed, so the test holds for
  // root as well as for an ordinary user.
  EXPECT_EQ(IsRunningAsRoot(), ::getuid() == 0);
}

TEST(CommandLineTokenizer, SplitsLikeTheTableSays) {
  // In these rows a backslash joins the blank after it to the token, but stays a plain character
  // before a letter or at the end of the text. Quotes may open in the middle of a word, so
  // pre"quoted part"post is one token.
  const struct {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"one\\ two three", {"one two", "three"}},
      {"x\\y \\", {"x\\y", "\\"}},
      {"pre\"quoted part\"post", {"prequoted part", "post"}},
      {"a \"\" b", {"a"}},  // an empty token ends the walk
      {" \t lead  \n", {"lead"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
  // The first token, the program, is not counted: this line has three tokens and gives 2, while a
  // program alone and an empty text both give 0.
  EXPECT_EQ(CountCommandLineTokens("prog a \"b c\""), 2);
  EXPECT_EQ(CountCommandLineTokens("prog"), 0);
  EXPECT_EQ(CountCommandLineTokens(""), 0);
}

TEST(SplitProgramAndArgs, TakesAQuotedOrPlainProgramAndTheRest) {
  // After a quoted program the rest keeps its leading blank; after a plain one the separating
  // blank is dropped. An unclosed quote or an empty text fails and leaves both outputs empty.
  const struct {
    const char* text;
    bool ok;
    const char* program;
    const char* args;
  } cases[] = {
      {"\"/a b/prog\" -x", true, "/a b/prog", " -x"},
      {"/bin/prog -x -y", true, "/bin/prog", "-x -y"},
      {"prog", true, "prog", ""},
      {"\"lone", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    // Left uninitialised, so the comparison below also demands that a failed split writes an empty
    // string.
    char program[kShortTextSize];
    // Holds old text at first, so that a failed split must clear it and not just leave it alone.
    LString args("old");
    EXPECT_EQ(SplitProgramAndArgs(program, args, c.text), c.ok) << c.text;
    EXPECT_STREQ(program, c.program) << c.text;
    EXPECT_STREQ(args.c_str(), c.args) << c.text;
  }
  char program[kShortTextSize];
  LString args;
  std::string longName(300, 'p');
  EXPECT_TRUE(SplitProgramAndArgs(program, args, (longName + " a").c_str()));
  // A program name too long for the buffer is cut and the split still succeeds: 259 of the 300
  // characters remain.
  EXPECT_EQ(std::string(program), longName.substr(0, 259));
}

TEST(ResolveProgramPath, SearchesPathForAnExecutableFile) {
  std::string a = pwtest::MakeTempDir("a"), b = pwtest::MakeTempDir("b");
  // The first folder in PATH has a file of the right name that cannot be executed, so the search
  // must pass over it and go on to the second folder.
  ASSERT_TRUE(pwtest::WriteFileText(a + "/tool", "not executable"));
  WriteScript(b + "/tool", "exit 0\n");
  pwtest::ScopedEnv env;
  env.Set("PATH", (a + ":" + b).c_str());
  char out[kShortTextSize];
  ResolveProgramPath(out, "tool");
  EXPECT_EQ(std::string(out), b + "/tool");
  // An absolute path comes back as it stands, although the test creates no such file.
  ResolveProgramPath(out, "/abs/olute");
  EXPECT_STREQ(out, "/abs/olute");
  // A name that is not found gives an empty text, which also replaces the result of the call
  // before.
  ResolveProgramPath(out, "pw-none-such");
  EXPECT_STREQ(out, "");
}

// ---- Programs whose path holds blanks, quotes and shell syntax ----

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A folder whose name holds blanks, quotes and shell syntax.
std::string MakeOddDir() {
  std::string dir = pwtest::MakeTempDir("odd") + "/it's a \"dir\" $(x)";
  EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0);
  return dir;
}

// One way of starting a program, wrapped in a common signature so that a single test body can run
// for all of them.
struct Launcher {
  const char* name;
  // Starts the program with the two arguments; true when it was started.
  std::function<bool(const std::string& program, const std::string& a1, const std::string& a2)> start;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it a message would show the raw bytes of the struct.
void PrintTo(const Launcher& l, std::ostream* os) { *os << l.name; }

class OddProgramPath : public ::testing::TestWithParam<Launcher> {};

TEST_P(OddProgramPath, RunsTheProgramWithItsArgumentsUnchanged) {
  std::string dir = MakeOddDir();
  std::string fifo = MakeFifo();
  std::string program = WriteEchoScript(dir + "/run me; now", fifo);
  // Both arguments hold command substitutions that would create this file if a shell evaluated
  // them, so its absence shows that they were passed on as plain data.
  std::string canary = pwtest::MakeTempDir("canary") + "/made";
  std::string a1 = "$(touch " + canary + ")", a2 = "`touch " + canary + "`;x";

  // Has to end the test on failure: with no program started, the read from the FIFO below could
  // wait forever for a writer.
  ASSERT_TRUE(GetParam().start(program, a1, a2));
  std::string expected = "ran\n" + a1 + "\n";
  // The ForkExec entry passes on a single argument and drops the second, so its script prints two
  // lines and not three.
  if (std::string(GetParam().name) != "ForkExec") expected += a2 + "\n";
  EXPECT_EQ(pwtest::ReadFileText(fifo), expected);
  EXPECT_NE(::access(canary.c_str(), F_OK), 0) << "no shell saw the arguments";
}

// The lambda at the end turns each launcher's name into part of the test name, so the names must
// be unique and free of blanks and punctuation. The test body compares the name with "ForkExec",
// so renaming that entry changes what it expects.
INSTANTIATE_TEST_SUITE_P(
    Launchers, OddProgramPath,
    ::testing::Values(Launcher{"ForkExec", [](const std::string& p, const std::string& a1,
                                              const std::string&) { return ForkExec(p.c_str(), a1.c_str()); }},
                      Launcher{"RunShellCommand",
                               [](const std::string& p, const std::string& a1, const std::string& a2) {
                                 // The program comes first and a null pointer ends the list. The
                                 // strings belong to the parameters, which live until the call has
                                 // returned.
                                 const char* argv[] = {p.c_str(), a1.c_str(), a2.c_str(), nullptr};
                                 LSimpleTaskContext ctx;
                                 return RunShellCommand(&ctx, argv, 0, nullptr) == kTaskDone;
                               }},
                      Launcher{"LaunchApplication",
                               [](const std::string& p, const std::string& a1, const std::string& a2) {
                                 RecordingContext ctx;
                                 // The arguments travel as one line of text here, so each is put
                                 // in quotes to stay a single token: both hold a blank after
                                 // touch.
                                 LTaskResult r =
                                     LaunchApplication(&ctx, p.c_str(), (Quoted(a1) + " " + Quoted(a2)).c_str(), false);
                                 // The status shows the file name alone, without its folder.
                                 EXPECT_EQ(ctx.status.at(0).first, "Launching run me; now");
                                 return r == kTaskDone;
                               }},
                      Launcher{"RunProgram",
                               [](const std::string& p, const std::string& a1, const std::string& a2) {
                                 // A command line cannot quote a path that holds double
                                 // quotes, so this one goes through a link without them.
                                 std::string link = pwtest::MakeTempDir("link") + "/odd tool";
                                 EXPECT_EQ(::symlink(p.c_str(), link.c_str()), 0);
                                 std::string line = Quoted(link) + " " + Quoted(a1) + " " + Quoted(a2);
                                 RecordingContext ctx;
                                 // The false asks not to wait for the program's end. A script that
                                 // writes to a FIFO may be unable to finish before the test starts
                                 // to read, so waiting here could block both sides.
                                 LRunProgramRequest request{line.data(), false};
                                 return RunProgram(&ctx, &request) == kTaskDone;
                               }}),
    [](const ::testing::TestParamInfo<Launcher>& info) { return std::string(info.param.name); });

TEST(RunShellOutput, CollectsTheWholeOutput) {
  // More than the 65536 bytes a Linux pipe usually holds, so the output is complete only if the
  // pipe is drained to its end, yet below the 131072 bytes Linux allows for one argument.
  std::string big(100000, 'o');
  // No line break follows the %s, so the output equals the argument byte for byte.
  std::string script = WriteScript(MakeOddDir() + "/print it", "printf '%s' \"$1\"\n");
  const char* argv[] = {script.c_str(), big.c_str(), nullptr};
  LString out;
  RunShellOutput(out, argv);
  EXPECT_EQ(std::string(out.c_str()), big);
  const char* missing[] = {"pw-none-such", nullptr};
  // `out` still holds the long text of the run before, so this also shows that a failed start
  // clears it.
  RunShellOutput(out, missing);
  EXPECT_TRUE(out.IsEmpty());
  // Starts at 0, so the -1 checked below must have been written by the failed call.
  int pid = 0, r = -1, w = -1;
  EXPECT_FALSE(StartShellCommand(&pid, &r, &w, missing));
  EXPECT_EQ(pid, -1);
}

TEST(LaunchProgram, RunsAnApplicationTreeOrThePathItself) {
  std::string dir = pwtest::MakeTempDir("apps");
  std::string fifo = MakeFifo();
  // Only an extension of exactly ".app" names an application tree.
  WriteEchoScript(dir + "/tool.APP", fifo);
  // The result tells that the program was started, not that it has finished: its output is read
  // from the FIFO only afterwards.
  EXPECT_EQ(LaunchProgram((dir + "/tool.APP").c_str()), kTaskDone);
  EXPECT_EQ(pwtest::ReadFileText(fifo), "ran\n");

  ASSERT_EQ(::mkdir((dir + "/My Tool.app").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir + "/My Tool.app/bin").c_str(), 0700), 0);
  // The program inside the tree prints a word of its own, so the output tells which of the two
  // routes was taken.
  WriteScript(dir + "/My Tool.app/bin/run", "printf '%s\\n' tree > '" + fifo + "'\n");
  EXPECT_EQ(LaunchProgram((dir + "/My Tool.app").c_str()), kTaskDone);
  EXPECT_EQ(pwtest::ReadFileText(fifo), "tree\n");

  EXPECT_EQ(LaunchProgram((dir + "/missing").c_str()), kTaskFailed);
}

TEST(RunProgram, ReportsAMissingProgramAndStartsNothing) {
  RecordingContext ctx;
  std::string missing = pwtest::MakeTempDir("m") + "/no such tool";
  std::string line = Quoted(missing) + " -x";
  LRunProgramRequest request{line.data(), true};
  EXPECT_EQ(RunProgram(&ctx, &request), kTaskFailed);
  // The message names the program without its quotes and without the argument -x.
  EXPECT_EQ(ctx.errors, std::vector<std::string>{missing + " doesn't exist"});
}

TEST(RunProgram, RunsAQuotedProgramWithItsArgumentsWaitingOrNot) {
  std::string dir = pwtest::MakeTempDir("rp") + "/with blanks";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  std::string out = dir + "/out.txt";
  std::string program = WriteEchoScript(dir + "/the tool", out);
  RecordingContext ctx;
  // Holds three arguments after the program: -x, then y z through the quotes and a b through the
  // backslash.
  std::string line = Quoted(program) + " -x \"y z\" a\\ b";
  // Waits for the end, so the output goes to an ordinary file: reading that right after the call
  // gives the full text only if the script has finished.
  LRunProgramRequest request{line.data(), true};
  EXPECT_EQ(RunProgram(&ctx, &request), kTaskDone);
  EXPECT_EQ(pwtest::ReadFileText(out), "ran\n-x\ny z\na b\n") << "waited until it had run";

  std::string fifo = MakeFifo();
  // Replaces the script under the same path, so that it now writes to the FIFO.
  WriteEchoScript(program, fifo);
  line = Quoted(program) + " later";
  // Assigning to `line` may have moved its buffer, so the request needs the new pointer.
  request = {line.data(), false};
  EXPECT_EQ(RunProgram(&ctx, &request), kTaskDone);
  EXPECT_EQ(pwtest::ReadFileText(fifo), "ran\nlater\n");
  EXPECT_TRUE(ctx.errors.empty());
}

TEST(RunProgram, AnotherApplicationTreeHasNoIdentifier) {
  // An empty folder with this extension is enough to take the application route: the error
  // concerns its identifier, not a missing program as in the test above.
  std::string app = pwtest::MakeTempDir("t") + "/Other.app";
  ASSERT_EQ(::mkdir(app.c_str(), 0700), 0);
  RecordingContext ctx;
  LRunProgramRequest request{app.data(), false};
  EXPECT_EQ(RunProgram(&ctx, &request), kTaskFailed);
  EXPECT_EQ(ctx.errors, std::vector<std::string>{"Failed to get bundle identifier for application \"" + app + "\""});
}

TEST(LProcessExitWatcher, SignalsWhenTheProcessHasEnded) {
  // A program of its own name, so that it is the only process with it.
  std::string program = pwtest::MakeTempDir("w") + "/pw-watched";
  int status = -1;
  pwtest::RunProgram({"cp", "/bin/cat", program}, &status);
  ASSERT_EQ(status, 0);

  // Without arguments cat copies its input until that ends, so the process lives as long as the
  // write end of its pipe stays open.
  const char* argv[] = {program.c_str(), nullptr};
  int pid = -1, readFd = -1, writeFd = -1;
  ASSERT_TRUE(StartShellCommand(&pid, &readFd, &writeFd, argv));

  RecordingContext ctx;
  LProcessSerialNumber psn;
  ASSERT_TRUE(FindProcessByBundlePath(&ctx, &psn, program.c_str()));
  // The low half of the serial number carries the process id; the number built by hand further
  // down relies on this too.
  EXPECT_EQ(psn.lowLongOfPSN, static_cast<uint32_t>(pid));

  LProcessExitWatcher watcher;
  ASSERT_TRUE(watcher.Init(&ctx, program.c_str(), psn));
  // A limit of 0 just asks for the present state, and must be asked before the write end is
  // closed.
  EXPECT_EQ(ctx.WaitForFd(watcher.Exited(), 0), kWaitTimedOut) << "still running";
  ::close(writeFd);  // cat ends at the end of its input
  EXPECT_EQ(ctx.WaitForFdForever(watcher.Exited()), kWaitReady);
  watcher.Close();
  ::close(readFd);
  // Reaps the child. Until then it would remain in the process table as a zombie with its id still
  // taken, and the search below has to find nothing.
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);

  EXPECT_FALSE(FindProcessByBundlePath(&ctx, &psn, program.c_str()));
  EXPECT_EQ(psn.lowLongOfPSN, 0u);
  EXPECT_FALSE(watcher.Init(&ctx, program.c_str(), LProcessSerialNumber{0, static_cast<uint32_t>(pid)}));
  EXPECT_TRUE(watcher.bFailed);
  // Two calls have failed by now but there is a single message, which names the file without its
  // folder.
  EXPECT_EQ(ctx.errors, std::vector<std::string>{"pw-watched is not running."});

  ctx.stop = true;
  EXPECT_FALSE(FindProcessByBundlePath(&ctx, &psn, "/bin/sh")) << "a stop request ends the search";
}

TEST(RunAsAdministrator, IsNotOfferedAndSaysSo) {
  RecordingContext ctx;
  EXPECT_EQ(RunAsAdministrator(&ctx, "\"/usr/bin/install tool\" -m 755", true), kTaskFailed);
  ASSERT_EQ(ctx.errors.size(), 1u);
  EXPECT_NE(ctx.errors[0].find("administrator rights"), std::string::npos);
  // Starts at 0, the value of a successful exit, so the -1 below shows that the refused call sets
  // it.
  int status = 0;
  const char* argv[] = {"-x", nullptr};
  // /bin/true would succeed if it ran, so the failure comes from the refusal itself, which also
  // works without a context.
  EXPECT_EQ(ExecuteWithPrivileges(nullptr, "/bin/true", argv, true, "Why", &status), kTaskFailed);
  EXPECT_EQ(status, -1);
}

}  // namespace
