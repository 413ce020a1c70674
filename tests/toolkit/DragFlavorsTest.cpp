// Drops: the flavour registry, dropped file paths, unique names, deleting a
// paste folder, and collecting files that a source program writes into one.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <QMimeData>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "foundation/LFile.h"
#include "foundation/LSystemUtils.h"
#include "testsupport/TestHome.h"
#include "toolkit/views/LDragFlavors.h"

namespace {

// A task whose waits run the next step of a simulated source program.
class ScriptedTask : public LTaskContext {
 public:
  // Wait returns this same flag, so a stop raised inside a step reaches the code under test
  // through the wait's result or through its next query.
  bool IsStopRequested() override { return stop; }
  bool Wait(uint32_t) override {
    // The step runs synchronously inside the wait, so the files change only while the collector is
    // waiting and no second thread is needed.
    if (rounds < static_cast<int>(steps.size())) steps[rounds]();
    ++rounds;
    if (rounds > 50) stop = true;  // a stuck collection ends the test
    return stop;
  }
  int WaitForFd(LFdRecord, int32_t) override { return 2; }
  int WaitForFds(LPollSet*, int32_t) override { return 2; }
  void ReportError(const char* text) override { reports.push_back(text); }
  void SetStatusText(const char* text, int line) override {
    if (line == 0) status.push_back(text);
  }

  std::vector<std::function<void()>> steps;  // run by the first waits, one each
  int rounds = 0;
  bool stop = false;
  std::vector<std::string> reports;
  std::vector<std::string> status;
};

std::vector<std::string> Paths(const LPromisedFilesData& data) {
  std::vector<std::string> out;
  for (const PromisedFileNode* n = data.files.pHead; n; n = n->pNext) out.push_back(n->szPath);
  return out;
}

}  // namespace

TEST(DragFlavors, NamesGetIdsOnceAndTheFileFlavourItsType) {
  const uint32_t a = GetDragFlavorId("application/x-pursewell-a");
  const uint32_t b = GetDragFlavorId("application/x-pursewell-b");
  EXPECT_NE(a, 0u);
  // Ids are handed out in sequence. This holds only while both names are new to the process and
  // nothing else registers between the two calls, so keep these names out of other tests.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(GetDragFlavorId("application/x-pursewell-a"), a);
  EXPECT_STREQ(GetDragFlavorName(b), "application/x-pursewell-b");
  // An id that was not handed out gives an empty string rather than null, both below and above the
  // valid range.
  EXPECT_STREQ(GetDragFlavorName(0), "");
  EXPECT_STREQ(GetDragFlavorName(999999), "");
  EXPECT_STREQ(GetDragFlavorName(kFileFlavor), kFileURLTypeName);
  EXPECT_EQ(GetDragFlavorId(kFileURLTypeName), kFileFlavor);
  // A name that is too long is cut, not refused: of 400 characters 259 come back.
  const std::string longName(400, 'n');
  const uint32_t cut = GetDragFlavorId(longName.c_str());
  EXPECT_EQ(std::string(GetDragFlavorName(cut)), std::string(259, 'n'));
}

TEST(DragFlavors, DroppedAddressesGiveLocalPathsAndNothingIsPromised) {
  QMimeData drop;
  drop.setUrls({QUrl::fromLocalFile("/home/me/March statement.ofx"), QUrl("https://bank.example/statement.qfx"),
                QUrl::fromLocalFile("/tmp/b.csv")});
  LList<LDroppedPath> paths;
  CollectDroppedFileURL(paths, &drop);
  std::vector<std::string> got;
  for (LDroppedPath* n = paths.pHead; n; n = n->pNext) got.push_back(n->szPath);
  // The list comes out in reverse order of the drop, the last address first, and the https address
  // is left out because it has no local path.
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/b.csv", "/home/me/March statement.ofx"}));

  LStringList dropped;
  // The entry put in beforehand shows that the list is emptied even when the call fails.
  dropped.Add("left over");
  EXPECT_EQ(ReceivePromisedFiles(&drop, nullptr, dropped), kTaskFailed);
  EXPECT_EQ(dropped.Count(), 0u);

  // The zero in the middle matters: read as a C string, the data would end after one byte instead
  // of three.
  const char bytes[] = {'r', 0, 'w'};
  LDragSourceDataProvider provider(bytes, sizeof bytes);
  QMimeData out;
  provider.provideDataForType(&out, "application/x-pursewell-rows");
  EXPECT_EQ(out.data("application/x-pursewell-rows"), QByteArray(bytes, 3));
}

TEST(DragFlavors, UniqueNamesAndDeletingAPasteFolder) {
  const std::string folder = pwtest::MakeTempDir("unique");
  char path[kShortTextSize];
  MakeUniquePath(path, folder.c_str(), "photo", ".jpg");
  EXPECT_EQ(std::string(path), folder + "/photo.jpg");
  // MakeUniquePath only chooses a name, so the file has to be created here for the next call to
  // find it taken. The first suffix is _0, not _1.
  ASSERT_TRUE(pwtest::WriteFileText(path, "1"));
  MakeUniquePath(path, folder.c_str(), "photo", ".jpg");
  EXPECT_EQ(std::string(path), folder + "/photo_0.jpg");
  ASSERT_TRUE(pwtest::WriteFileText(path, "2"));
  MakeUniquePath(path, folder.c_str(), "photo", ".jpg");
  EXPECT_EQ(std::string(path), folder + "/photo_1.jpg");

  ASSERT_EQ(::mkdir((folder + "/kept").c_str(), 0700), 0);
  // The result tells whether the folder itself went. The two photos are deleted even though the
  // call returns false.
  EXPECT_FALSE(DeleteFolderFiles(folder.c_str()));  // a subfolder stays, so does the folder
  EXPECT_EQ(pwtest::FolderNames(folder), std::set<std::string>{"kept"});
  ASSERT_EQ(::rmdir((folder + "/kept").c_str()), 0);
  EXPECT_TRUE(DeleteFolderFiles(folder.c_str()));
  EXPECT_FALSE(FileExists(folder.c_str()));
}

TEST(DragFlavors, CollectingWaitsForEveryFileToBeWrittenThenMovesThem) {
  const std::string paste = pwtest::MakeTempDir("paste");
  const std::string destination = pwtest::MakeTempDir("dest");
  // The same name in the destination forces the rename that is checked below.
  ASSERT_TRUE(pwtest::WriteFileText(destination + "/photo.jpg", "already here"));
  ASSERT_TRUE(pwtest::WriteFileText(paste + "/photo.jpg", "new photo"));
  ASSERT_TRUE(pwtest::WriteFileText(paste + "/notes.txt", "part"));
  ASSERT_TRUE(pwtest::WriteFileText(paste + "/scan.pdf", "being written"));
  // The third file is still held by its writer; the second keeps growing.
  auto writer = std::make_unique<pwtest::LockHolder>(paste + "/scan.pdf", LOCK_EX);
  // Without the lock scan.pdf would look finished from the start, and the waiting would go
  // untested.
  ASSERT_TRUE(writer->Locked());

  LPromisedFilesData data;
  CopyStringBounded(data.szPasteFolder, paste.c_str(), sizeof data.szPasteFolder);
  CopyStringBounded(data.szDestination, destination.c_str(), sizeof data.szDestination);
  data.nExpected = 3;
  ScriptedTask task;
  // The first wait grows notes.txt from 4 to 8 bytes, the second looks at the list, the third
  // releases the lock and the fourth changes nothing. An ASSERT in a lambda leaves only that
  // lambda, not the test.
  task.steps = {[&] { ASSERT_TRUE(pwtest::WriteFileText(paste + "/notes.txt", "part two")); },
                [&] { EXPECT_EQ(Paths(data).size(), 2u); },  // nothing complete yet
                [&] { writer.reset(); }, [] {}};
  ASSERT_EQ(CollectPromisedFiles(&task, &data), kTaskDone);
  // The lock goes in the third wait, so fewer rounds would mean that a file still being written
  // was taken.
  EXPECT_GE(task.rounds, 3);
  EXPECT_EQ(pwtest::FolderNames(destination),
            (std::set<std::string>{"photo.jpg", "photo_0.jpg", "notes.txt", "scan.pdf"}));
  // The contents show that the newcomer got the new name and the older file was not overwritten.
  EXPECT_EQ(pwtest::ReadFileText(destination + "/photo_0.jpg"), "new photo");
  EXPECT_EQ(pwtest::ReadFileText(destination + "/photo.jpg"), "already here");
  EXPECT_EQ(pwtest::ReadFileText(destination + "/notes.txt"), "part two");
  ASSERT_EQ(task.reports.size(), 1u);
  EXPECT_EQ(task.reports[0], "\"photo.jpg\" already exists in the target folder. It will be renamed to \"" +
                                 destination + "/photo_0.jpg\"");
  EXPECT_FALSE(FileExists(paste.c_str()));  // the emptied paste folder is gone
  // The nodes must name the new places after the move. Searching backwards from position 0 can
  // match only there, which makes it a prefix test.
  for (const std::string& p : Paths(data)) EXPECT_EQ(p.rfind(destination, 0), 0u) << p;
  EXPECT_EQ(task.status.back(), "Moving files...");
}

TEST(DragFlavors, WithoutADestinationTheFilesStayAndAStopDeletesThem) {
  const std::string paste = pwtest::MakeTempDir("paste");
  ASSERT_TRUE(pwtest::WriteFileText(paste + "/a.ofx", "a"));
  LPromisedFilesData data;
  // szDestination is not filled in, and that is what makes the collector leave the files where
  // they are.
  CopyStringBounded(data.szPasteFolder, paste.c_str(), sizeof data.szPasteFolder);
  data.nExpected = 1;
  ScriptedTask task;
  ASSERT_EQ(CollectPromisedFiles(&task, &data), kTaskDone);
  EXPECT_EQ(Paths(data), std::vector<std::string>{paste + "/a.ofx"});
  EXPECT_TRUE(FileExists((paste + "/a.ofx").c_str()));

  // The same data is used again, so its list still holds a.ofx from the first run; the stop has to
  // clear that too.
  data.nExpected = 2;  // the second never comes; the user stops
  ScriptedTask stopped;
  stopped.steps = {[&] { stopped.stop = true; }};
  EXPECT_EQ(CollectPromisedFiles(&stopped, &data), kTaskStopped);
  EXPECT_EQ(data.files.pHead, nullptr);
  EXPECT_FALSE(FileExists(paste.c_str()));
}

TEST(DragFlavors, MovingToAnotherFileSystemCopiesAndDeletes) {
  struct stat shm, home;
  const std::string destination = pwtest::MakeTempDir("dest");
  // With equal device numbers a plain rename would succeed and the copying would not be exercised,
  // so the test is skipped.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(destination.c_str(), &home) != 0 || shm.st_dev == home.st_dev)
    GTEST_SKIP() << "no second file system here";
  // mkdtemp replaces the X characters in place, so this must be a writable array, and the path may
  // be read only after the call.
  char pasteTemplate[] = "/dev/shm/pw-paste-XXXXXX";
  ASSERT_NE(::mkdtemp(pasteTemplate), nullptr);
  const std::string paste = pasteTemplate;
  ASSERT_TRUE(pwtest::WriteFileText(paste + "/statement.qfx", "<OFX>"));
  LPromisedFilesData data;
  CopyStringBounded(data.szPasteFolder, paste.c_str(), sizeof data.szPasteFolder);
  CopyStringBounded(data.szDestination, destination.c_str(), sizeof data.szDestination);
  data.nExpected = 1;
  ScriptedTask task;
  ASSERT_EQ(CollectPromisedFiles(&task, &data), kTaskDone);
  EXPECT_EQ(pwtest::ReadFileText(destination + "/statement.qfx"), "<OFX>");
  EXPECT_FALSE(FileExists((paste + "/statement.qfx").c_str()));
  EXPECT_TRUE(task.reports.empty());
  ::rmdir(paste.c_str());
}
