// Paths, folder walks, file locks and the file operations of the
// file-system layer.
#include "foundation/LFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformFiles.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::LockHolder;
using pwtest::MakeTempDir;
using pwtest::ReadFileText;
using pwtest::WriteFileText;

// The mask drops the file type bits and keeps the permission bits with setuid, setgid and sticky,
// so results compare directly with values such as 0700.
unsigned ModeOf(const std::string& path) { return pwtest::PathMode(path) & 07777; }
bool IsLink(const std::string& path) { return S_ISLNK(pwtest::PathMode(path)); }

// The steady clock does not jump when the system time is set, so a measured wait cannot come out
// too short or negative for that reason.
long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// ---- Paths ----

TEST(Paths, SplittingTable) {
  // An extension length of -1 means there is none, and the output is then empty. Otherwise the
  // length includes the dot, so ".gz" gives 3. Only a dot in the last component counts:
  // "/a.dir/file" has no extension. Both '/' and '\' separate components.
  struct Case {
    const char* path;
    const char* folder;
    const char* top;
    const char* extension;
    int extensionLength;
    const char* title;
    const char* last;
  } cases[] = {
      {"file", "", "file", "", -1, "file", "file"},
      {"/file", "/", "/file", "", -1, "file", "file"},
      {"/a/b/", "/a/b", "/a", "", -1, "", ""},
      {"/Volumes/Disk/file", "/Volumes/Disk", "/Volumes", "", -1, "file", "file"},
      {"/a.dir/file", "/a.dir", "/a.dir", "", -1, "file", "file"},
      {"x.tar.gz", "", "x.tar.gz", ".gz", 3, "x.tar", "x.tar.gz"},
      {"a.b/c.tar", "a.b", "a.b", ".tar", 4, "c", "c.tar"},
      {"/home/u/.profile", "/home/u", "/home", ".profile", 8, ".profile", ".profile"},
      {"C:\\dir\\report.csv", "C:\\dir", "C:", ".csv", 4, "report", "report.csv"},
      {"a/", "a", "a", "", -1, "", ""},
      {"/", "/", "/", "", -1, "", ""},
      {"", "", "", "", -1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // One buffer serves all four calls, so an expected empty text also proves that the function
    // cleared what the call before it had left there.
    char out[kShortTextSize];
    PathGetFolder(out, c.path);
    EXPECT_STREQ(out, c.folder);
    PathGetTopFolder(out, c.path);
    EXPECT_STREQ(out, c.top);
    EXPECT_EQ(PathGetExtension(out, c.path), c.extensionLength);
    EXPECT_STREQ(out, c.extension);
    PathGetFileTitle(out, c.path);
    EXPECT_STREQ(out, c.title);
    EXPECT_STREQ(PathLastComponent(c.path), c.last);
  }
}

TEST(Paths, JoinAddsOneSeparatorAndCutsAt259) {
  struct Case {
    const char* folder;
    const char* name;
    const char* suffix;
    const char* joined;
  } cases[] = {
      {"/a/", "b", "", "/a/b"},        {"", "b", "", "b"},
      {"/a", "b", ".txt", "/a/b.txt"}, {"C:\\x\\", "y", "", "C:\\x\\y"},
      {"/a", "%s%d", "", "/a/%s%d"},
  };
  // The "%s%d" row shows that a name is taken as plain text and never as a format string.
  for (const auto& c : cases) {
    char out[kShortTextSize];
    PathJoin(out, c.folder, c.name, c.suffix);
    EXPECT_STREQ(out, c.joined);
  }
  char folder[kShortTextSize];
  // Input and output are the same buffer here, so PathJoin must not overwrite the folder before it
  // has read it.
  CopyStringBounded(folder, "/base", sizeof folder);
  PathJoin(folder, folder, "name", ".ext");  // the folder's own buffer
  EXPECT_STREQ(folder, "/base/name.ext");

  const std::string longFolder(300, 'f');
  char out[kShortTextSize];
  PathJoin(out, longFolder.c_str(), "name");
  EXPECT_EQ(std::strlen(out), 259u);
  // The folder is cut to 258 characters to leave room for the separator. That fills all 259, so
  // nothing of "name" fits and the result ends in '/'.
  EXPECT_EQ(std::string(out), std::string(258, 'f') + "/");
}

TEST(Paths, WildcardTable) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"*.csv", "data.csv", true},
      {"*.csv", "data.csv.bak", false},
      {"a?c", "ac", false},
      {"a?c", "abc", true},
      {"a*", "a", true},
      {"a*", "", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"*b*", "ab", true},
      {"*b*", "ac", false},
      {"a**", "a", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"*.*", "noext", false},
      {"data.CSV", "data.csv", false},
      {"*?", "x", true},
      {"??*", "x", false},
      {"*x", "xxxx", true},
      {"a*a*a*b", "aaaaaaaaab", true},
  };
  // '*' matches any run of characters, also an empty one, and '?' exactly one. Case counts here,
  // unlike in the folder enumerator below. Rows such as "a*b*c" and "a*a*a*b" need the match to go
  // back and let an earlier '*' take more.
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// ---- Folder enumerator ----

std::set<std::string> Names(LDirEnumerator& e, bool opened) {
  // A set, because the system returns folder entries in no fixed order.
  std::set<std::string> names;
  // A successful open already stands on the first match, so the name is read before NextMatch is
  // called. When the open failed, the loop does not run and the set is empty.
  for (bool more = opened; more; more = e.NextMatch()) names.insert(e.GetName());
  return names;
}

TEST(DirEnumerator, PatternIgnoresCaseAndHidesArchiveFolders) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(::mkdir((dir + "/__MACOSX").c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(dir + "/.hidden", "h"));
  ASSERT_TRUE(WriteFileText(dir + "/Data.CSV", "d"));
  LDirEnumerator e;
  // The pattern is in lower case and the file name in upper case, yet they match.
  EXPECT_EQ(Names(e, e.OpenPattern(dir.c_str(), "*.csv")), (std::set<std::string>{"Data.CSV"}));
  EXPECT_EQ(e.pDir, nullptr);  // closed at the end
  // "__MACOSX", "." and ".." are left out, while an ordinary hidden file is listed.
  EXPECT_EQ(Names(e, e.OpenPattern(dir.c_str(), "*")), (std::set<std::string>{".hidden", "Data.CSV"}));
  EXPECT_EQ(Names(e, e.Open(dir.c_str())), (std::set<std::string>{".hidden", "Data.CSV"}));
  // A file's path opens its folder with its name as the pattern.
  EXPECT_EQ(Names(e, e.Open((dir + "/Data.CSV").c_str())), (std::set<std::string>{"Data.CSV"}));
  // The open is false when nothing matches, just as for a missing folder or a path that is no
  // folder, so the result alone does not tell these cases apart.
  EXPECT_FALSE(e.OpenPattern(dir.c_str(), "*.xml"));
  EXPECT_FALSE(e.OpenPattern((dir + "/missing").c_str(), "*"));
  EXPECT_FALSE(e.OpenPattern((dir + "/.hidden").c_str(), "*"));  // not a folder
  EXPECT_FALSE(e.OpenPattern("", "*"));

  // This enumerator passes over the pattern and the hiding: although "*.csv" is asked for, every
  // entry comes back, "." and ".." included.
  LDirAllEntriesEnumerator all;
  EXPECT_EQ(Names(all, all.OpenPattern(dir.c_str(), "*.csv")),
            (std::set<std::string>{".", "..", "__MACOSX", ".hidden", "Data.CSV"}));
}

TEST(DirEnumerator, FolderEmptiness) {
  const std::string dir = MakeTempDir();
  EXPECT_TRUE(IsFolderEmpty(dir.c_str()));
  ASSERT_EQ(::mkdir((dir + "/__MACOSX").c_str(), 0700), 0);
  // A folder that holds nothing but "__MACOSX" counts as empty, in line with what the enumerator
  // hides.
  EXPECT_TRUE(IsFolderEmpty(dir.c_str()));
  ASSERT_TRUE(WriteFileText(dir + "/f", ""));
  EXPECT_FALSE(IsFolderEmpty(dir.c_str()));
  // A missing folder counts as empty too, so a true answer does not prove that the folder exists.
  EXPECT_TRUE(IsFolderEmpty((dir + "/missing").c_str()));
}

// ---- Locks, across processes ----

TEST(Locks, RetryBacksOffThenGivesUp) {
  const std::string path = MakeTempDir() + "/locked";
  ASSERT_TRUE(WriteFileText(path, "x"));
  LockHolder holder(path, LOCK_EX);
  // Without this check a holder that failed to get its lock would make the refusals below
  // meaningless.
  ASSERT_TRUE(holder.Locked());
  EXPECT_TRUE(IsFileLocked(path.c_str()));

  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FlockWithRetry(fd, LOCK_SH | LOCK_NB, 500), -1);
  // The waits start at 16 ms and double each time. These five add up to 496 ms, just inside the
  // budget of 500.
  EXPECT_GE(ElapsedMs(start), 16 + 32 + 64 + 128 + 256);
  ::close(fd);

  holder.Release();
  EXPECT_FALSE(IsFileLocked(path.c_str()));
  EXPECT_FALSE(IsFileLocked((path + ".missing").c_str()));
}

TEST(Locks, RetryGetsALockReleasedWhileWaiting) {
  const std::string path = MakeTempDir() + "/busy";
  ASSERT_TRUE(WriteFileText(path, "x"));
  // The holder lets go after 200 ms, well within the 5000 ms the retry below may spend, so the
  // lock is refused at first and then granted.
  LockHolder holder(path, LOCK_EX, 200);
  ASSERT_TRUE(holder.Locked());
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(FlockWithRetry(fd, LOCK_EX | LOCK_NB, 5000), 0);
  ::close(fd);
}

TEST(Locks, SharedLocksCoexist) {
  const std::string path = MakeTempDir() + "/shared";
  ASSERT_TRUE(WriteFileText(path, "x"));
  LockHolder holder(path, LOCK_SH);
  ASSERT_TRUE(holder.Locked());
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(FlockWithRetry(fd, LOCK_SH | LOCK_NB, 100), 0);
  ::close(fd);
  LString text;
  EXPECT_TRUE(ReadWholeFile(path.c_str(), text));
  EXPECT_TRUE(IsFileLocked(path.c_str()));  // a reader keeps a writer out
}

TEST(Locks, RefusedLockedOpenLeavesTheFileAlone) {
  const std::string path = MakeTempDir() + "/settings.xml";
  ASSERT_TRUE(WriteFileText(path, "keep me"));
  {
    LockHolder holder(path, LOCK_EX);
    ASSERT_TRUE(holder.Locked());
    // Cleared first, so that the EWOULDBLOCK seen below can only come from this call.
    errno = 0;
    // A plain open with O_TRUNC would empty the file before any lock was asked for. OpenWithLock
    // has to put the truncation off until it holds the lock, or a refused open would destroy the
    // other process's data.
    EXPECT_EQ(OpenWithLock(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0600, true), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(ReadFileText(path), "keep me");
  }
  int fd = OpenWithLock(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0600, true);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadFileText(path), "");  // truncated once the lock was held
  // The lock belongs to the returned descriptor, so the file stays locked until the caller closes
  // it.
  EXPECT_TRUE(IsFileLocked(path.c_str()));
  ::close(fd);
}

TEST(Locks, WholeFileReadWaitsForAWriterAndThenGivesUp) {
  const std::string path = MakeTempDir() + "/data";
  ASSERT_TRUE(WriteFileText(path, "content"));
  LString text;
  // A budget shorter than the program's, longer than the writer's lock.
  SetWholeFileLockBudgetForTesting(1000);
  {
    // The writer holds the file for 300 ms and the reader may wait 1000, so the read is delayed
    // but succeeds.
    LockHolder briefly(path, LOCK_EX, 300);
    ASSERT_TRUE(briefly.Locked());
    EXPECT_TRUE(ReadWholeFile(path.c_str(), text));
    EXPECT_STREQ(text.c_str(), "content");
  }
  // This holder has no time limit, so the read below uses up its whole budget and fails.
  LockHolder holder(path, LOCK_EX);
  ASSERT_TRUE(holder.Locked());
  EXPECT_FALSE(ReadWholeFile(path.c_str(), text));
  SetWholeFileLockBudgetForTesting(0);
}

// ---- Reading and writing ----

TEST(Reading, WholeFileKeepsEveryByte) {
  const std::string dir = MakeTempDir();
  // The length is given because a string built from the literal alone would end at the zero byte.
  // The six bytes are 'a', 0, 'b', CR, LF and 0xFF.
  const std::string bytes("a\0b\r\n\xFF", 6);
  ASSERT_TRUE(WriteFileText(dir + "/bin", bytes));
  LString text("old text");
  ASSERT_TRUE(ReadWholeFile((dir + "/bin").c_str(), text));
  EXPECT_EQ(std::string(text.pBuffer, text.nLength), bytes);
  // A terminator follows the content but is not part of nLength, so the buffer also serves as a C
  // string.
  EXPECT_EQ(text.pBuffer[text.nLength], '\0');

  ASSERT_TRUE(WriteFileText(dir + "/empty", ""));
  ASSERT_TRUE(ReadWholeFile((dir + "/empty").c_str(), text));
  EXPECT_EQ(text.nLength, 0u);

  EXPECT_FALSE(ReadWholeFile((dir + "/missing").c_str(), text));
  // On Linux a folder can be opened for reading and only the read itself fails, so a successful
  // open is not enough to call this a file.
  EXPECT_FALSE(ReadWholeFile(dir.c_str(), text));  // a folder
}

// Read with its progress told, a file comes in pieces of a MiB, each told
// with the bytes read so far and the size; an answer false at a piece ends
// the reading with ECANCELED and no text.
TEST(Reading, WholeFileTellsItsPiecesAndStopsWhenAsked) {
  const std::string path = MakeTempDir() + "/long";
  const std::string bytes(5 * 1024 * 1024 / 2, 'x');  // two and a half pieces
  ASSERT_TRUE(WriteFileText(path, bytes));
  const size_t size = bytes.size();
  struct Case {
    size_t stopAt;  // the piece (from 1) whose answer is false; 0 none
    std::vector<uint64_t> told;
    bool read;
  };
  // The size is 2621440 bytes, so a full read reports 1048576, 2097152 and 2621440. In the second
  // case the answer at 2097152 is false and the last piece is never reported.
  const Case cases[] = {{0, {1 << 20, 2 << 20, size}, true}, {2, {1 << 20, 2 << 20}, false}};
  for (const Case& c : cases) {
    std::vector<uint64_t> told;
    LString text("old text");
    errno = 0;
    const bool read = ReadWholeFile(path.c_str(), text, [&](uint64_t done, uint64_t whole) {
      EXPECT_EQ(whole, size);
      told.push_back(done);
      // The count is at least 1 by now, so a stopAt of 0 never matches and the reading runs to its
      // end.
      return told.size() != c.stopAt;
    });
    EXPECT_EQ(read, c.read) << c.stopAt;
    EXPECT_EQ(told, c.told) << c.stopAt;
    if (read) {
      EXPECT_EQ(std::string(text.pBuffer, text.nLength), bytes);
    } else {
      EXPECT_EQ(errno, ECANCELED);
      // The old text is gone too, so a caller that stops the reading must not expect its former
      // content back.
      EXPECT_EQ(text.nLength, 0u);
    }
  }
}

TEST(Reading, TextFilesWithByteOrderMarks) {
  const std::string dir = MakeTempDir();
  // The literal is split because a hex escape takes every hex digit that follows: "\xAC12" would
  // be read as one escape. The text has a character of one UTF-16 unit and one that needs a
  // surrogate pair.
  const std::string utf8 =
      "Payee,\xE2\x82\xAC"
      "12\r\n\xF0\x9F\x98\x80";
  int status = -1;
  // iconv is an encoder independent of the code under test. With the byte order named, it writes
  // no mark of its own, so the table puts the mark in front.
  const std::string le = pwtest::RunProgram({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, &status, utf8);
  ASSERT_EQ(status, 0);
  const std::string be = pwtest::RunProgram({"iconv", "-f", "UTF-8", "-t", "UTF-16BE"}, &status, utf8);
  ASSERT_EQ(status, 0);
  // In the "odd" case the five bytes are the mark, 'A' with its zero byte, and a single 'B'. The
  // missing high byte is taken as zero, which gives "AB".
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"le", "\xFF\xFE" + le, utf8},
      {"be", "\xFE\xFF" + be, utf8},
      {"utf8", "\xEF\xBB\xBF" + utf8, utf8},
      {"plain", utf8, utf8},
      {"markonly", "\xEF\xBB\xBF", ""},
      {"odd",
       std::string("\xFF\xFE"
                   "A\0B",
                   5),
       "AB"},  // the lone last byte is completed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(WriteFileText(path, c.bytes));
    LString text;
    ASSERT_TRUE(ReadTextFile(path.c_str(), text));
    EXPECT_EQ(std::string(text.c_str(), text.nLength), c.text);
  }
  LString text;
  EXPECT_FALSE(ReadTextFile((dir + "/missing").c_str(), text));
}

// The file descriptor of a file holding the bytes, positioned at its start.
int OpenBytes(const std::string& bytes) {
  // Each call has a folder of its own, so the fixed name never clashes. The caller closes the
  // descriptor, and -1 means that the file could not be written or opened.
  const std::string path = MakeTempDir() + "/lines";
  if (!WriteFileText(path, bytes)) return -1;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

TEST(Reading, LineEndsTable) {
  // CR LF and LF CR each count as one line end, but the same character twice counts as two:
  // "a\r\rb" has an empty line in the middle. An end at the very end of the file adds no further
  // line, so "\n" is one empty line and an empty file has none.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab\r\ncd\n\nef", {"ab", "cd", "", "ef"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb\r\n", {"a", "b"}},
      {"", {}},
      {"\n", {""}},
      {"tail", {"tail"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    int fd = OpenBytes(c.bytes);
    ASSERT_GE(fd, 0);
    std::vector<std::string> lines;
    char buffer[64];
    while (ReadFdLine(&fd, buffer, sizeof buffer)) lines.push_back(buffer);
    EXPECT_EQ(lines, c.lines);
    ::lseek(fd, 0, SEEK_SET);
    // The second reader goes over the same bytes from the start and must split them in the same
    // way. Only the handling of long lines differs between the two.
    lines.clear();
    LString line;
    while (ReadFileLine(fd, line)) lines.push_back(line.c_str());
    EXPECT_EQ(lines, c.lines);
    ::close(fd);
  }
}

TEST(Reading, LongLinesAreCutOrGrown) {
  const std::string longLine(5000, 'x');
  int fd = OpenBytes(longLine + "\nnext");
  ASSERT_GE(fd, 0);
  // Room for seven characters and the terminator.
  char buffer[8];
  ASSERT_TRUE(ReadFdLine(&fd, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "xxxxxxx");
  // The rest of the long line was skipped along with the part that did not fit, so this call
  // returns the next line and not more of the first.
  ASSERT_TRUE(ReadFdLine(&fd, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "next");
  EXPECT_FALSE(ReadFdLine(&fd, buffer, sizeof buffer));
  EXPECT_FALSE(ReadFdLine(&fd, buffer, 0));
  ::lseek(fd, 0, SEEK_SET);
  LString line;
  ASSERT_TRUE(ReadFileLine(fd, line));
  EXPECT_EQ(std::string(line.c_str()), longLine);
  ::close(fd);
  int none = -1;
  EXPECT_FALSE(ReadFdLine(&none, buffer, sizeof buffer));
}

TEST(Writing, TextToDescriptor) {
  const std::string path = MakeTempDir() + "/out";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(WriteTextToFd(&fd, "one\r\n"));
  EXPECT_TRUE(WriteTextToFd(&fd, ""));
  ::close(fd);
  EXPECT_EQ(ReadFileText(path), "one\r\n");
  int none = -1;
  // An empty text succeeds even without a valid descriptor, as there is nothing to write. Only a
  // real text shows that the descriptor is bad.
  EXPECT_TRUE(WriteTextToFd(&none, ""));
  EXPECT_FALSE(WriteTextToFd(&none, "lost"));
  int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_FALSE(WriteTextToFd(&readOnly, "refused"));
  ::close(readOnly);
}

// ---- Folders ----

TEST(Folders, MakeDirectoryPathCreatesPrivateParents) {
  const std::string base = MakeTempDir();
  const std::string path = base + "/a/b/c";
  EXPECT_TRUE(MakeDirectoryPath(path.c_str()));
  // The parents made on the way are as private as the last folder, not just the folder that was
  // asked for.
  for (const char* sub : {"/a", "/a/b", "/a/b/c"}) EXPECT_EQ(ModeOf(base + sub), 0700u) << sub;
  // False covers both "already there" and "could not be made", so a caller that only needs the
  // folder to exist has to check that separately.
  EXPECT_FALSE(MakeDirectoryPath(path.c_str()));  // already there
  EXPECT_TRUE(MakeDirectoryPath((base + "/d/").c_str()));
  EXPECT_TRUE(FileExists((base + "/d").c_str()));
  ASSERT_TRUE(WriteFileText(base + "/file", ""));
  EXPECT_FALSE(MakeDirectoryPath((base + "/file/sub").c_str()));
  EXPECT_FALSE(MakeDirectoryPath(""));
}

TEST(Folders, ExistenceSeesDanglingLinks) {
  const std::string dir = MakeTempDir();
  // The link's target does not exist. FileExists looks at the link itself, so the link counts as
  // existing while the name it points to does not.
  ASSERT_EQ(::symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
  EXPECT_TRUE(FileExists((dir + "/dangling").c_str()));
  EXPECT_TRUE(FileExists(dir.c_str()));
  EXPECT_FALSE(FileExists((dir + "/nowhere").c_str()));
  EXPECT_FALSE(FileExists(""));
}

// A tree with a folder and a file outside it that links inside point to.
struct TreeWithLinks {
  std::string root, tree, outside;
  TreeWithLinks() {
    root = MakeTempDir();
    tree = root + "/tree";
    outside = root + "/outside";
    MakeDirectoryPath((tree + "/sub/deeper").c_str());
    MakeDirectoryPath(outside.c_str());
    WriteFileText(tree + "/top.txt", "t");
    WriteFileText(tree + "/sub/deeper/run.sh", "#!/bin/sh\n");
    // The modes of the outside file and folder are set explicitly below, whatever the umask is.
    // They differ from the 0600 and 0700 that ChmodRecursive gives, so a followed link would show.
    WriteFileText(outside + "/precious", "keep");
    ::chmod((outside + "/precious").c_str(), 0644);
    ::chmod(outside.c_str(), 0755);
    ::symlink(outside.c_str(), (tree + "/sub/to-outside").c_str());
    ::symlink((outside + "/precious").c_str(), (tree + "/link-to-file").c_str());
  }
};

TEST(Folders, DeleteFolderRecursiveRemovesLinksNotWhatTheyPointAt) {
  TreeWithLinks t;
  // A link is an entry of the tree and is removed as such. Following "to-outside" would delete the
  // file "precious" behind it.
  EXPECT_TRUE(DeleteFolderRecursive(t.tree.c_str()));
  EXPECT_FALSE(FileExists(t.tree.c_str()));
  EXPECT_EQ(ReadFileText(t.outside + "/precious"), "keep");

  // A link named as the folder to delete is not followed either.
  ASSERT_EQ(::symlink(t.outside.c_str(), (t.root + "/alias").c_str()), 0);
  // The answer is false and the link's target keeps its content: only a real folder is accepted as
  // the start of the walk.
  EXPECT_FALSE(DeleteFolderRecursive((t.root + "/alias").c_str()));
  EXPECT_EQ(ReadFileText(t.outside + "/precious"), "keep");
  // Nor is a file's folder emptied.
  EXPECT_FALSE(DeleteFolderRecursive((t.outside + "/precious").c_str()));
  EXPECT_EQ(ReadFileText(t.outside + "/precious"), "keep");
  EXPECT_FALSE(DeleteFolderRecursive(""));
  EXPECT_FALSE(DeleteFolderRecursive((t.root + "/missing").c_str()));
}

// Entries whose paths are longer than a short text are deleted too (a
// restore deletes the old data folder wherever it lies); only an entry
// whose path is longer than any path the system takes stays, and so does
// its folder.
TEST(Folders, DeleteFolderRecursiveLeavesOnlyWhatItCannotName) {
  const std::string root = MakeTempDir();
  // Keeps the subtraction below from wrapping around and leaves at least 51 characters for the
  // folder's name.
  ASSERT_LT(root.size(), 200u);
  std::string folder = root + "/" + std::string(250 - root.size(), 'd');
  ASSERT_TRUE(MakeDirectoryPath(folder.c_str()));
  const std::string longName(20, 'n');
  // The folder's path is 251 characters long, so this file's path has 272 and is too long for a
  // short text. The file "s" has 253 and fits.
  ASSERT_TRUE(WriteFileText(folder + "/" + longName, "x"));
  ASSERT_TRUE(WriteFileText(folder + "/s", "x"));
  EXPECT_TRUE(DeleteFolderRecursive(folder.c_str()));
  EXPECT_FALSE(FileExists(folder.c_str()));

  // A chain of folders deeper than kPathSize, made one level at a time.
  ASSERT_TRUE(MakeDirectoryPath(folder.c_str()));
  // The chain is built through descriptors, one name at a time, because a full path to the deeper
  // levels would be refused by the system.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  size_t depth = folder.size();
  const std::string level(200, 'L');
  // The loop runs 200 past the limit, so the path of the deepest folder, and with it that of the
  // file inside, is certainly longer than kPathSize.
  while (depth <= kPathSize + 200) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0);
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(next, 0);
    // The parent was closed just above, so only one level is open at a time, however long the
    // chain gets. After the loop fd stands for the deepest folder.
    fd = next;
    depth += 1 + level.size();
  }
  const int file = ::openat(fd, "deepest", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  ::close(file);
  EXPECT_FALSE(DeleteFolderRecursive(folder.c_str()));
  // The descriptor still reaches the folder whose path is too long to use, so this shows that the
  // file was really left and not merely out of reach.
  EXPECT_EQ(::faccessat(fd, "deepest", F_OK, 0), 0);
  ::close(fd);
  EXPECT_TRUE(FileExists(folder.c_str()));
}

TEST(Folders, ChmodRecursiveMakesTheTreePrivateAndSkipsLinks) {
  TreeWithLinks t;
  ::chmod(t.tree.c_str(), 0755);
  ::chmod((t.tree + "/sub").c_str(), 0777);
  ::chmod((t.tree + "/top.txt").c_str(), 0666);
  ::chmod((t.tree + "/sub/deeper/run.sh").c_str(), 0755);
  // Folders become 0700 and files 0600, but a file that its owner may run keeps that right: run.sh
  // goes from 0755 to 0700, top.txt from 0666 to 0600.
  ChmodRecursive(t.tree.c_str());
  EXPECT_EQ(ModeOf(t.tree), 0700u);
  EXPECT_EQ(ModeOf(t.tree + "/sub"), 0700u);
  EXPECT_EQ(ModeOf(t.tree + "/sub/deeper"), 0700u);
  EXPECT_EQ(ModeOf(t.tree + "/top.txt"), 0600u);
  EXPECT_EQ(ModeOf(t.tree + "/sub/deeper/run.sh"), 0700u);
  // chmod follows links, so a walk that did not skip them would have changed the outside folder to
  // 0700 and its file to 0600.
  EXPECT_EQ(ModeOf(t.outside), 0755u);
  EXPECT_EQ(ModeOf(t.outside + "/precious"), 0644u);
}

// A folder full of files, and a folder outside the tree with files of the
// same names; when the walk has acted on the folder's first file, another
// thread moves the folder away and puts a link to the outside folder in
// its place.
struct FolderSwappedMidWalk {
  // Enough files that the walk is normally still busy in the folder when the other thread has seen
  // the first event and made the swap.
  static constexpr int kFiles = 2000;
  std::string root, tree, sub, away, outside;
  int notify = -1;
  std::thread swapper;
  bool swapped = false;

  // The mask names the event that the walk under test causes on a file: IN_DELETE for deleting,
  // IN_ATTRIB for a change of mode.
  explicit FolderSwappedMidWalk(uint32_t eventMask) {
    root = MakeTempDir();
    tree = root + "/tree";
    sub = tree + "/sub";
    away = root + "/away";
    outside = root + "/outside";
    MakeDirectoryPath(sub.c_str());
    MakeDirectoryPath(outside.c_str());
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "/f" + std::to_string(i);
      WriteFileText(sub + name, "mine");
      WriteFileText(outside + name, "theirs");
      ::chmod((outside + name).c_str(), 0644);
    }
    notify = ::inotify_init1(IN_CLOEXEC);
    // The watch is set after the files are written, so their creation cannot start the swap.
    EXPECT_GE(::inotify_add_watch(notify, sub.c_str(), eventMask), 0);
    // Started last, because the thread uses the paths and the descriptor set up above.
    swapper = std::thread([this] {
      // The events are read in place through a cast pointer, so the buffer needs the alignment of
      // the struct.
      alignas(struct inotify_event) char buffer[4096];
      struct pollfd p = {notify, POLLIN, 0};
      // After ten seconds without an event the thread ends by itself, so a join cannot hang when
      // the walk causes none.
      while (::poll(&p, 1, 10000) == 1) {
        const ssize_t n = ::read(notify, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
          // Events differ in size: a fixed header, then len bytes for the name. With a 16-byte
          // header and a len of 16 the next one starts 32 bytes on. The step comes before the test
          // below, or its "continue" would look at the same event for ever.
          at += static_cast<ssize_t>(sizeof *event + event->len);
          if (event->len == 0) continue;  // the folder itself, not yet a file in it
          // The walk may still hold the old folder open after the rename. Only if it goes back to
          // the path does it meet the link, and that is the case under test.
          swapped = ::rename(sub.c_str(), away.c_str()) == 0 && ::symlink(outside.c_str(), sub.c_str()) == 0;
          return;
        }
      }
    });
  }
  ~FolderSwappedMidWalk() {
    // Swapped() may have joined the thread already, and a second join would throw. A thread that
    // is still joinable when destroyed would end the program.
    if (swapper.joinable()) swapper.join();
    ::close(notify);
  }
  // Waits for the swap; true when it happened.
  bool Swapped() {
    // The join comes before the read of the flag, so the thread has finished writing it. Call this
    // only once.
    swapper.join();
    return swapped;
  }
  // How many outside files were changed: removed, or not 0644 any more.
  int OutsideFilesTouched() const {
    int touched = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = outside + "/f" + std::to_string(i);
      // The text check finds a file that was removed, the mode check one that a chmod reached
      // through the link.
      if (ReadFileText(path) != "theirs" || ModeOf(path) != 0644u) ++touched;
    }
    return touched;
  }
};

TEST(Folders, DeleteFolderRecursiveDoesNotFollowAFolderSwappedForALinkMidWalk) {
  FolderSwappedMidWalk t(IN_DELETE);
  DeleteFolderRecursive(t.tree.c_str());
  // Without a swap in time the checks below would pass and prove nothing, so the test is skipped
  // and not counted as passed.
  if (!t.Swapped()) GTEST_SKIP() << "the walk ended before the folder was swapped";
  EXPECT_EQ(t.OutsideFilesTouched(), 0);
  // The link that took the folder's place is removed, not followed.
  EXPECT_FALSE(FileExists(t.sub.c_str()));
}

TEST(Folders, ChmodRecursiveDoesNotFollowAFolderSwappedForALinkMidWalk) {
  // The folder's own change of mode raises this event as well, without a name. The swapper waits
  // for an event with a name, which means a file inside.
  FolderSwappedMidWalk t(IN_ATTRIB);
  ChmodRecursive(t.tree.c_str());
  if (!t.Swapped()) GTEST_SKIP() << "the walk ended before the folder was swapped";
  EXPECT_EQ(t.OutsideFilesTouched(), 0);
}

// ---- Safe copy ----

TEST(SafeCopy, CopiesDataAndTimesAndReplacesWhole) {
  const std::string dir = MakeTempDir();
  const std::string source = dir + "/source.vdb", target = dir + "/target.vdb";
  ASSERT_TRUE(WriteFileText(source, "new data"));
  ::chmod(source.c_str(), 0644);
  // The first entry is the access time and the second the modification time. The second is the one
  // checked on the copy.
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

  EXPECT_TRUE(CopyFileSafely(source.c_str(), target.c_str()));
  EXPECT_EQ(ReadFileText(target), "new data");
  EXPECT_EQ(ModeOf(target), 0600u);  // no access for others
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);

  ASSERT_TRUE(WriteFileText(source, "newer"));
  EXPECT_TRUE(CopyFileSafely(source.c_str(), target.c_str()));
  EXPECT_EQ(ReadFileText(target), "newer");

  EXPECT_FALSE(CopyFileSafely((dir + "/missing").c_str(), target.c_str()));
  // A copy that fails before it has the new data must leave the old target as it was.
  EXPECT_EQ(ReadFileText(target), "newer");
  EXPECT_FALSE(CopyFileSafely(source.c_str(), (dir + "/no/such/folder/x").c_str()));
  EXPECT_FALSE(CopyFileSafely(dir.c_str(), target.c_str()));  // a folder is no file

  // Nothing is left behind.
  LDirEnumerator e;
  EXPECT_EQ(Names(e, e.Open(dir.c_str())), (std::set<std::string>{"source.vdb", "target.vdb"}));
}

TEST(SafeCopy, LinksAreCopiedAsLinksAndReplacedNotWrittenThrough) {
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(WriteFileText(dir + "/real", "real"));
  // The link's text is relative. Its copy lies in the same folder, so it still leads to "real".
  ASSERT_EQ(::symlink("real", (dir + "/link").c_str()), 0);
  EXPECT_TRUE(CopyFileSafely((dir + "/link").c_str(), (dir + "/copy").c_str()));
  EXPECT_TRUE(IsLink(dir + "/copy"));
  EXPECT_EQ(ReadFileText(dir + "/copy"), "real");

  ASSERT_TRUE(WriteFileText(dir + "/victim", "untouched"));
  // The target of the copy is itself a link. Opening it for writing would change "victim", so the
  // copy has to replace the link instead.
  ASSERT_EQ(::symlink("victim", (dir + "/target").c_str()), 0);
  ASSERT_TRUE(WriteFileText(dir + "/source", "data"));
  EXPECT_TRUE(CopyFileSafely((dir + "/source").c_str(), (dir + "/target").c_str()));
  EXPECT_FALSE(IsLink(dir + "/target"));
  EXPECT_EQ(ReadFileText(dir + "/target"), "data");
  EXPECT_EQ(ReadFileText(dir + "/victim"), "untouched");
}

// The hook is a plain function without arguments, so the pipe's write end reaches it through this
// global. It is set in the child only.
int g_copyProgressFd = -1;

// Tells the parent that a piece of the copy is written, then waits to be
// killed.
void SignalPieceAndWait() {
  char c = 'p';
  (void)!::write(g_copyProgressFd, &c, 1);
  // pause returns after a handled signal, so it is called again and again. The child stays in the
  // middle of the copy until SIGKILL ends it.
  for (;;) ::pause();
}

TEST(SafeCopy, KilledCopyLeavesTheOldFileWhole) {
  const std::string dir = MakeTempDir();
  const std::string source = dir + "/new", target = dir + "/data.vdb";
  ASSERT_TRUE(WriteFileText(source, std::string(4 << 20, 'N')));
  const std::string old(100000, 'O');
  ASSERT_TRUE(WriteFileText(target, old));

  int progress[2];
  ASSERT_EQ(::pipe(progress), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(progress[0]);
    g_copyProgressFd = progress[1];
    PlatformSetCopyStepHookForTesting(SignalPieceAndWait);
    CopyFileSafely(source.c_str(), target.c_str());
    ::_exit(0);
  }
  ::close(progress[1]);
  char c = 0;
  // The parent has closed its own write end. If the child ended without reaching the hook, the
  // read would return 0 and fail the test instead of blocking.
  ASSERT_EQ(::read(progress[0], &c, 1), 1);  // a piece of the new data is on disk
  ::close(progress[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child was ended by the signal and did not leave on its own, so the copy was cut off before
  // it was complete.
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(ReadFileText(target), old);
  // The partial copy sits in a file of its own beside the target.
  LDirEnumerator e;
  std::set<std::string> names = Names(e, e.Open(dir.c_str()));
  // The source, the old target and one partial file.
  EXPECT_EQ(names.size(), 3u);
  for (const std::string& name : names)
    if (name != "new" && name != "data.vdb") {
      // rfind from position 0 tests for a prefix: the partial file's name is a dot, the target's
      // name and another dot, followed by more.
      EXPECT_EQ(name.rfind(".data.vdb.", 0), 0u) << name;
    }

  // A later copy succeeds and removes what the killed one left.
  EXPECT_TRUE(CopyFileSafely(source.c_str(), target.c_str()));
  EXPECT_EQ(ReadFileText(target).size(), 4u << 20);
  EXPECT_EQ(Names(e, e.Open(dir.c_str())), (std::set<std::string>{"new", "data.vdb"}));
}

TEST(SafeCopy, LeftoversAreRemovedOnlyWhenNoWriterHoldsThem) {
  const std::string dir = MakeTempDir();
  const std::string target = dir + "/prefs.conf";
  // Names a killed writer of the target leaves, and others that must stay:
  // another file's, a name of another shape, a link.
  const char* const leftovers[] = {".prefs.conf.a1B2c3.tmp", ".prefs.conf.ZZZZZZ.tmp"};
  // Each name misses the pattern of a dot, the target's name, a dot, six letters or digits and
  // ".tmp" in one way: another target, no ".tmp", five characters instead of six, a '-' among
  // them, and no leading dot.
  const char* const others[] = {".other.conf.a1B2c3.tmp", ".prefs.conf.backup", ".prefs.conf.a1B2c.tmp",
                                ".prefs.conf.a1-2c3.tmp", "prefs.conf.a1B2c3.tmp"};
  for (const char* name : leftovers) ASSERT_TRUE(WriteFileText(dir + "/" + name, "old"));
  for (const char* name : others) ASSERT_TRUE(WriteFileText(dir + "/" + name, "keep"));
  ASSERT_EQ(::symlink("prefs.conf", (dir + "/.prefs.conf.LiNk00.tmp").c_str()), 0);
  // A writer still at work holds its new file locked.
  const std::string busy = dir + "/.prefs.conf.busy00.tmp";
  ASSERT_TRUE(WriteFileText(busy, "busy"));
  // The lock tells a live writer from a dead one: the system drops a flock when its process ends,
  // so a file left by a killed writer is unlocked.
  LockHolder writer(busy, LOCK_EX);
  ASSERT_TRUE(writer.Locked());

  EXPECT_TRUE(WriteFileSafely(target.c_str(), "new", 3));
  LDirEnumerator e;
  // Everything but the two leftovers is expected: the names of other shapes, the link, the locked
  // file and the target itself.
  std::set<std::string> expected(std::begin(others), std::end(others));
  expected.insert({"prefs.conf", ".prefs.conf.LiNk00.tmp", ".prefs.conf.busy00.tmp"});
  EXPECT_EQ(Names(e, e.Open(dir.c_str())), expected);
  EXPECT_EQ(ReadFileText(busy), "busy");
}

TEST(SafeCopy, WriteFileSafelyReplacesContentPrivately) {
  const std::string path = MakeTempDir() + "/prefs";
  ASSERT_TRUE(WriteFileText(path, "old"));
  ::chmod(path.c_str(), 0644);
  EXPECT_TRUE(WriteFileSafely(path.c_str(), "new\n", 4));
  EXPECT_EQ(ReadFileText(path), "new\n");
  EXPECT_EQ(ModeOf(path), 0600u);
  // "prefs" is a file, so no path can lie below it and the write fails. The existing content
  // stays.
  EXPECT_FALSE(WriteFileSafely((path + "/under/a/file").c_str(), "x", 1));
  EXPECT_EQ(ReadFileText(path), "new\n");
}

// The inode identifies the file itself, not its name. When another file is moved to the same path
// the number changes, and that is how the test below tells the two files apart. 0 means that there
// is no such file.
ino_t InodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// How many of this process's descriptors are open on the file, read from
// /proc without using them (another thread opens and closes them meanwhile).
int DescriptorsOn(ino_t inode) {
  int count = 0;
  // Only the first 1024 numbers are looked at, which is plenty for this test program.
  for (int fd = 0; fd < 1024; ++fd) {
    struct stat st;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // stat on such a link reaches the open file even if its name now belongs to another one, so
    // waiters on a replaced file are still counted.
    if (::stat(link.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == inode) ++count;
  }
  return count;
}

bool WaitUntil(const std::function<bool()>& done) {
  // 6000 turns of 5 ms, so it gives up after about 30 seconds.
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(SafeCopy, ReplaceFileLockedFollowsAFileReplacedWhileItWaited) {
  const std::string path = MakeTempDir() + "/shared.xml";
  ASSERT_TRUE(WriteFileText(path, "first"));
  const ino_t first = InodeOf(path);
  // A flock belongs to the open file, not to the process, so this descriptor keeps out the writer
  // thread although both are in one process.
  int holdFirst = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(holdFirst, LOCK_EX), 0);

  // -1 while the writer is still at work, then 1 for success or 0 for failure.
  std::atomic<int> result{-1};
  std::thread writer([&] { result = ReplaceFileLocked(path.c_str(), "mine", 4, 8000) ? 1 : 0; });
  // The writer has opened the file and waits for its lock.
  EXPECT_TRUE(WaitUntil([&] { return DescriptorsOn(first) >= 2; }));

  // Meanwhile another writer replaces the file and keeps the new one locked.
  EXPECT_TRUE(WriteFileSafely(path.c_str(), "second", 6));
  const ino_t second = InodeOf(path);
  int holdSecond = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // The new file is locked before the old one is released. In the other order the writer could
  // wake up, find the new file free and finish before the test had looked.
  EXPECT_EQ(::flock(holdSecond, LOCK_EX), 0);
  ::close(holdFirst);

  // The waiting writer now waits for the new file instead of writing over it.
  EXPECT_TRUE(WaitUntil([&] { return DescriptorsOn(second) >= 2 || result != -1; }));
  // The writer got the lock on the first file but has not written: that file is no longer the one
  // at the path, so its lock protects nothing there.
  EXPECT_EQ(result.load(), -1);
  EXPECT_EQ(ReadFileText(path), "second");

  ::close(holdSecond);
  // The join comes first, so the result and the file are read after the writer has finished.
  writer.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(ReadFileText(path), "mine");
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(SafeCopy, ReplaceFileLockedGivesUpOnAHeldFile) {
  const std::string path = MakeTempDir() + "/held";
  ASSERT_TRUE(WriteFileText(path, "theirs"));
  LockHolder holder(path, LOCK_EX);
  ASSERT_TRUE(holder.Locked());
  // With a budget of 0 a held file is refused, while the same call succeeds below once the lock is
  // free.
  EXPECT_FALSE(ReplaceFileLocked(path.c_str(), "mine", 4, 0));
  EXPECT_EQ(ReadFileText(path), "theirs");
  holder.Release();
  EXPECT_TRUE(ReplaceFileLocked(path.c_str(), "mine", 4, 0));
  EXPECT_EQ(ReadFileText(path), "mine");
}

}  // namespace
