/*
 * Drives the directory store with scripted console input, a fake settings file and a fake path
 * lookup, then compares the stored bytes, the directory in use and the printed text. A typed line
 * goes through the console into the store, which writes its encoded form to the file, and taking a
 * stored word turns the stars back into spaces. Start-up has a fixed order: the first-run check
 * creates the file, then it is opened, then a word is taken. The fixture's tests share one store,
 * whose cursor moves on with every word taken, while the table tests build fresh objects for each
 * case.
 */
#include "settings/game_dir_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/console.h"
#include "fakes/fake_script_host.h"
#include "fakes/fake_settings_file.h"
#include "fakes/fake_streams.h"

namespace {

class GameDirStoreTest : public ::testing::Test {
 protected:
  // Replaces the whole input, so whatever an earlier call left unread is gone. Assigning to in_
  // keeps the object that console_ was built on, so the same console reads the new text.
  void type(std::string text) { in_ = FakeInput::stream(std::move(text)); }

  // Start-up as the main flow does it, then the first pass of the action menu.
  void startUp() {
    // The check has a side effect: it creates the file, so a second call in the same test would no
    // longer report a first run.
    if (store_.detectFirstRun()) store_.askFirstDirectory(gameDir_);
    // A failed ASSERT leaves only startUp, not the test that called it; the checks after it still
    // run, on a gameDir_ that was not taken from the file.
    ASSERT_EQ(store_.openStoredDirectory(), 0);
    // Needed after a first run too: the dialogue leaves gameDir_ in its stored form with stars,
    // and this call turns them into spaces.
    store_.takeStoredDirectory(gameDir_);
  }

  // Members are built in the order they are declared, so the streams must come before console_,
  // and console_, file_ and paths_ before store_, which keeps references to them.
  FakeInput in_;
  FakeOutput out_;
  Console console_{in_, out_};
  FakeSettingsFile file_;
  FakeScriptHost paths_;
  GameDirStore store_{console_, file_, paths_};
  std::string gameDir_;
};

// The typed path is seen in both its forms here: with stars in the file, with spaces in gameDir_
// once start-up has taken it back.
TEST_F(GameDirStoreTest, FirstRunStoresDirectoryWithStars) {
  type("C:\\Games\\Quake III Arena\n1\n");
  startUp();
  EXPECT_EQ(*file_.content, "C:\\Games\\Quake*III*Arena");
  EXPECT_EQ(gameDir_, "C:\\Games\\Quake III Arena");
  console_.flushOutput();
  // No note about the map compiler is expected although no path was set up, so the fake must
  // answer something other than kMissing for a path it was not given.
  EXPECT_EQ(out_.all(),
            "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
            "Please enter your Quake III Arena directory.\r\nDirectory: ");
  std::int32_t next = 0;
  EXPECT_TRUE(console_.readNumber(next));  // the line break went with the directory
  EXPECT_EQ(next, 1);
}

// Content set before start-up makes the exclusive creation fail, which is what marks a later run;
// reading the directory back must not write the file again.
TEST_F(GameDirStoreTest, LaterRunAsksNothingAndReadsTheDirectoryBack) {
  file_.content = "C:\\Games\\Quake*III*Arena";
  startUp();
  EXPECT_EQ(gameDir_, "C:\\Games\\Quake III Arena");
  EXPECT_TRUE(out_.writes.empty());
  EXPECT_EQ(file_.writes, 0);
}

// A star that was typed cannot be told from an encoded space: "C:\My*Games" is stored unchanged
// and comes back as "C:\My Games".
TEST_F(GameDirStoreTest, StarsComeBackAsSpacesAndOuterBlanksAreDropped) {
  type("\t C:\\My*Games \t\n");
  startUp();
  EXPECT_EQ(*file_.content, "C:\\My*Games");
  EXPECT_EQ(gameDir_, "C:\\My Games");
}

// Encoding replaces spaces only, so an inner tab reaches the file and ends the word there. The
// takes give "C:\one", then "two"; the third finds no word and leaves gameDir_ as it was.
TEST_F(GameDirStoreTest, ATabSplitsTheStoredDirectoryIntoTwoWords) {
  type("C:\\one\ttwo\n");
  startUp();
  EXPECT_EQ(*file_.content, "C:\\one\ttwo");
  EXPECT_EQ(gameDir_, "C:\\one");
  store_.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "two");
  store_.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "two");
}

// The store reads the file once, at the first take, and its cursor then stands behind "C:\old".
// After the change no word is left in that copy, so the last take only decodes the stars that
// askNewDirectory left in gameDir_.
TEST_F(GameDirStoreTest, ChangeTakesTheNextLineAndIsNeverReadBackAsAFragment) {
  file_.content = " \nC:\\old\n ";
  type("2 trailing words\nD:\\Quake 3*x\n");
  startUp();
  EXPECT_EQ(gameDir_, "C:\\old");
  std::int32_t action = 0;
  console_.readNumber(action);
  // The rest of the action's line, " trailing words", is dropped before the directory is read;
  // otherwise it would be taken as the new directory.
  store_.askNewDirectory(gameDir_);
  EXPECT_EQ(*file_.content, "D:\\Quake*3*x");
  store_.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "D:\\Quake 3 x");
}

TEST_F(GameDirStoreTest, LongLinesKeep249Characters) {
  // First run: the rest of the long line goes with its line break.
  type(std::string(300, 'a') + "\n7\n");
  // Of the 300 characters 249 are read as the directory, and the discard that follows takes the
  // other 51 and the line break, so 7 is the next number.
  startUp();
  EXPECT_EQ(*file_.content, std::string(249, 'a'));
  std::int32_t next = 0;
  console_.readNumber(next);
  EXPECT_EQ(next, 7);

  // Change: the rest stays for the next read.
  type("2\n" + std::string(249, 'b') + "51\n");
  console_.readNumber(next);
  // Here the discard comes before the read and drops the line break after 2. Nothing is dropped
  // afterwards, so the "51" behind the 249 characters is still there for the next number.
  store_.askNewDirectory(gameDir_);
  EXPECT_EQ(gameDir_, std::string(249, 'b'));
  console_.readNumber(next);
  EXPECT_EQ(next, 51);
}

// An empty line is still a line that was read, so it is stored and counts as one write. The take
// then finds no word and gameDir_ stays empty.
TEST_F(GameDirStoreTest, EmptyLineStoresAnEmptyDirectory) {
  type("\n");
  startUp();
  EXPECT_EQ(*file_.content, "");
  EXPECT_EQ(file_.writes, 1);
  EXPECT_EQ(gameDir_, "");
}

// The input ends right after the 2, so readLine fails and the store is never reached: file and
// directory both keep their old value.
TEST_F(GameDirStoreTest, EndOfInputBeforeALineStoresNothing) {
  file_.content = "C:\\kept";
  type("2");
  startUp();
  std::int32_t action = 0;
  console_.readNumber(action);
  store_.askNewDirectory(gameDir_);
  EXPECT_EQ(file_.writes, 0);
  EXPECT_EQ(*file_.content, "C:\\kept");
  EXPECT_EQ(gameDir_, "C:\\kept");
}

// The cursor passes all 300 characters before the word is cut to 255, so the next take gives
// "second" and not the 45 characters cut off.
TEST_F(GameDirStoreTest, StoredWordsAreCutAt255Characters) {
  file_.content = std::string(300, 'c') + " second";
  startUp();
  EXPECT_EQ(gameDir_, std::string(255, 'c'));
  store_.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "second");
}

TEST_F(GameDirStoreTest, AHugeFileIsReadOnlyTo64KiB) {
  // A word that begins just before the 65,536th byte keeps what lies before it.
  file_.content = std::string(65535, ' ') + "ab cd";
  // The read stops after 65,536 bytes, the 65,535 spaces and the "a". The second take finds
  // nothing behind it, so neither "b" nor "cd" ever turns up.
  startUp();
  EXPECT_EQ(gameDir_, "a");
  store_.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "a");
}

// The line breaks alone use up the read limit, so the store's copy of the file holds no word at
// all.
TEST_F(GameDirStoreTest, AWordBeyond64KiBIsNeverRead) {
  file_.content = std::string(65536, '\n') + "C:\\far";
  startUp();
  EXPECT_EQ(gameDir_, "");
}

// The copy of the file is cut at the first 0x1A byte, so the words behind it do not exist for the
// second take either, and gameDir_ keeps its value.
TEST_F(GameDirStoreTest, CtrlZEndsTheStoredText) {
  file_.content = std::string("C:\\q3\x1A") + "more words";
  startUp();
  EXPECT_EQ(gameDir_, "C:\\q3");
  store_.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "C:\\q3");
}

// The cursor runs over the blanks to the end without finding a word, and gameDir_ is left
// untouched, here still empty.
TEST_F(GameDirStoreTest, AFileWithoutAWordLeavesTheDirectoryEmpty) {
  file_.content = " \r\n\t";
  startUp();
  EXPECT_EQ(gameDir_, "");
}

// Calls the two steps directly, since startUp asserts that opening succeeds. The error number must
// come through unchanged.
TEST_F(GameDirStoreTest, UnreadableFileIsReportedWithItsError) {
  file_.content = "C:\\x";
  file_.readerError = EACCES;
  EXPECT_FALSE(store_.detectFirstRun());
  EXPECT_EQ(store_.openStoredDirectory(), EACCES);
}

TEST_F(GameDirStoreTest, ADirectoryThatCannotBeStoredIsSaidAndStillUsed) {
  const std::string notStored =
      "The directory could not be stored in zelkdir.dat: Permission denied.\r\n";
  file_.writerError = EACCES;
  // First run: the message follows the dialogue's last read, before the action menu's number.
  type("C:\\Program Files\\Q3\n1\n2\nD:\\q3\n");
  startUp();
  // gameDir_ is set before the write is tried, so it survives the failure. The file exists but is
  // empty, so the take finds no word and only decodes the stars.
  EXPECT_EQ(gameDir_, "C:\\Program Files\\Q3");
  EXPECT_EQ(*file_.content, "");
  std::int32_t action = 0;
  // Reads the 1, and with it brings out the pending text: the comparison below has no flushOutput
  // before it.
  console_.readNumber(action);
  EXPECT_EQ(out_.all(),
            "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
            "Please enter your Quake III Arena directory.\r\nDirectory: " +
                notStored);
  // Change dialogue: the same after its line.
  out_.writes.clear();
  console_.readNumber(action);
  store_.askNewDirectory(gameDir_);
  store_.takeStoredDirectory(gameDir_);
  console_.flushOutput();
  EXPECT_EQ(out_.all(), "Please enter your Quake III Arena directory.\r\nDirectory: " + notStored);
  EXPECT_EQ(gameDir_, "D:\\q3");
}

TEST(GameDirStoreNote, ATypedDirectoryWithoutTheMapCompilerIsNoted) {
  const std::string note =
      "Note: there is no tools\\q3map.exe in D:\\Q3 Game\\; if that is not your Quake III Arena "
      "directory, choose 2 to change it.\r\n";
  const std::string compiler = R"(D:\Q3 Game\tools\q3map.exe)";
  struct Case {
    PathState state;
    bool noted;
  };
  // Only kMissing leads to a note. With kUnknown the compiler may well be there, so nothing is
  // said.
  const Case cases[] = {
      {PathState::kMissing, true}, {PathState::kFile, false}, {PathState::kUnknown, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // Looked for as it is read back, "*" a space, and joined by one backslash.
    FakeInput in = FakeInput::stream("D:\\Q3*Game\\\n2\nD:\\Q3*Game\\\n");
    FakeOutput out;
    Console console(in, out);
    FakeSettingsFile file;
    FakeScriptHost paths;
    // The path is set up without the doubled separator: the typed directory ends in a backslash,
    // which the lookup path must not repeat, while the note shows the directory with it.
    paths.paths[compiler] = c.state;
    GameDirStore store(console, file, paths);
    std::string gameDir;

    ASSERT_TRUE(store.detectFirstRun());
    store.askFirstDirectory(gameDir);
    std::int32_t action = 0;
    console.readNumber(action);
    store.askNewDirectory(gameDir);
    console.flushOutput();

    // Right after each dialogue's last read.
    const std::string told = c.noted ? note : "";
    EXPECT_EQ(out.all(),
              "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
              "Please enter your Quake III Arena directory.\r\nDirectory: " +
                  told + "Please enter your Quake III Arena directory.\r\nDirectory: " + told);
    // q3map2 by its own name only where the compiler is missing.
    std::vector<std::string> lookedUp{compiler};
    if (c.state == PathState::kMissing) lookedUp.emplace_back(R"(D:\Q3 Game\tools\q3map2.exe)");
    // A copy is needed because a vector must not insert a range of its own elements into itself.
    // The list is doubled since both dialogues check the directory.
    const std::vector<std::string> once = lookedUp;
    lookedUp.insert(lookedUp.end(), once.begin(), once.end());
    EXPECT_EQ(paths.lookedUp, lookedUp);
    // The trailing backslash is stored as typed; it is dropped only when a path is joined.
    EXPECT_EQ(*file.content, "D:\\Q3*Game\\");
  }
}

TEST(GameDirStoreNote, Q3map2ByItsOwnNameIsNotedInPlaceOfTheMissingCompiler) {
  const std::string q3map2Note =
      "Note: D:\\Q3\\tools holds q3map2.exe but no q3map.exe, the name the compile runs: copy "
      "q3map2.exe as q3map.exe in that folder.\r\n";
  const std::string noCompiler =
      "Note: there is no tools\\q3map.exe in D:\\Q3\\/; if that is not your Quake III Arena "
      "directory, choose 2 to change it.\r\n";
  struct Case {
    PathState compiler;
    PathState q3map2;
    std::string told;
  };
  const Case cases[] = {
      {PathState::kMissing, PathState::kFile, q3map2Note},
      // A folder of that name is no q3map2; what the system cannot tell claims nothing.
      {PathState::kMissing, PathState::kMissing, noCompiler},
      {PathState::kMissing, PathState::kUnknown, noCompiler},
      // Both there: the compile runs q3map.exe.
      {PathState::kFile, PathState::kFile, ""},
  };
  for (const Case& c : cases) {
    // Puts both states into one number, the compiler's in the tens and q3map2's in the units, to
    // tell the cases apart in a failure message.
    SCOPED_TRACE(static_cast<int>(c.compiler) * 10 + static_cast<int>(c.q3map2));
    FakeInput in = FakeInput::stream("");
    FakeOutput out;
    Console console(in, out);
    FakeSettingsFile file;
    FakeScriptHost paths;
    // The trailing separators go; the folder is named as the scripts join it.
    paths.paths[R"(D:\Q3\tools\q3map.exe)"] = c.compiler;
    paths.paths[R"(D:\Q3\tools\q3map2.exe)"] = c.q3map2;
    // The check alone needs no dialogue and no stored file, so the input is empty. The q3map2 note
    // shows the joined folder "D:\Q3\tools", but the other one repeats the directory as given,
    // "D:\Q3\/".
    GameDirStore(console, file, paths).checkDirectory(R"(D:\Q3\/)");
    console.flushOutput();
    EXPECT_EQ(out.all(), c.told);
  }
}

TEST(GameDirStoreNote, ARelativeDirectoryIsNotedInPlaceOfTheOthersAndStoredAsTyped) {
  const std::string end =
      " is not a full path: the compile would find it from here, but the game starts two folders "
      "up, where it names another folder; choose 2 to type the full path, such as C:\\Games\\Quake "
      "III Arena.\r\n";
  // "C:Games" counts as relative despite its drive letter: without a separator after the colon,
  // Windows resolves it against the current directory of that drive.
  const std::pair<const char*, const char*> cases[] = {
      {R"(..\..)", R"(..\..)"},
      {"Quake III Arena", "Quake*III*Arena"},
      {"C:Games", "C:Games"},
  };
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed);
    const std::string note = "Note: " + std::string(typed) + end;
    FakeInput in = FakeInput::stream(std::string(typed) + "\n2\n" + typed + "\n");
    FakeOutput out;
    Console console(in, out);
    FakeSettingsFile file;
    FakeScriptHost paths;
    GameDirStore store(console, file, paths);
    std::string gameDir;

    // Typed at the first run and at a change, then read back by a later run's check.
    ASSERT_TRUE(store.detectFirstRun());
    store.askFirstDirectory(gameDir);
    EXPECT_EQ(*file.content, stored);
    std::int32_t action = 0;
    console.readNumber(action);
    store.askNewDirectory(gameDir);
    EXPECT_EQ(*file.content, stored);
    // The typed text can stand for the directory read back, as none of the cases holds a star that
    // decoding would change.
    store.checkDirectory(typed);
    console.flushOutput();

    const std::string prompt = "Please enter your Quake III Arena directory.\r\nDirectory: ";
    // One note for each of the three checks: first run, change and the direct call, which prints
    // no prompt.
    EXPECT_EQ(out.all(), "\r\nThis is your first time running the Vantorm Map Compiler.\r\n" +
                             prompt + note + prompt + note + note);
    // It names no folder here that the game would find.
    EXPECT_TRUE(paths.lookedUp.empty());
  }
}

// The store reports the failed write before it checks the directory, so the two messages must
// appear in that order.
TEST_F(GameDirStoreTest, TheNoteFollowsTheNotStoredLineAndOnlyATypedDirectoryIsLookedFor) {
  paths_.paths[R"(C:\q3\tools\q3map.exe)"] = PathState::kMissing;
  file_.writerError = EACCES;
  type("C:\\q3\n");
  startUp();
  console_.flushOutput();
  EXPECT_EQ(out_.all(),
            "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
            "Please enter your Quake III Arena directory.\r\nDirectory: "
            "The directory could not be stored in zelkdir.dat: Permission denied.\r\n"
            "Note: there is no tools\\q3map.exe in C:\\q3; if that is not your Quake III Arena "
            "directory, choose 2 to change it.\r\n");

  // An empty line, or a directory read back from the file, is not looked for.
  paths_.lookedUp.clear();
  type("2\n\n");
  std::int32_t action = 0;
  console_.readNumber(action);
  // The empty directory is told about before any path is joined, so the lookup list cleared above
  // stays empty.
  store_.askNewDirectory(gameDir_);
  EXPECT_TRUE(paths_.lookedUp.empty());
  // Clears the write error as well as the content. The object itself stays the same, so references
  // to it remain valid.
  file_ = FakeSettingsFile();
  file_.content = "C:\\q3";
  // A new store is needed to act as a later run: store_ has already read its copy of the file and
  // would not see the new content.
  GameDirStore later(console_, file_, paths_);
  EXPECT_FALSE(later.detectFirstRun());
  ASSERT_EQ(later.openStoredDirectory(), 0);
  later.takeStoredDirectory(gameDir_);
  EXPECT_EQ(gameDir_, "C:\\q3");
  EXPECT_TRUE(paths_.lookedUp.empty());
}

TEST(GameDirStoreQuotes, ATypedDirectoryLosesItsDoubleQuotesAndOuterBlanksBeforeItIsUsed) {
  const std::string noDirectory =
      "Note: no Quake III Arena directory is set; choose 2 to enter it.\r\n";
  struct Case {
    const char* typed;
    const char* stored;
    const char* gameDir;
  };
  // Quotes go first, blanks second: in the case with blanks just inside the quotes, trimming first
  // would stop at the quotes and leave " C:\Q3 A " with its blanks.
  const Case cases[] = {
      // Explorer's "Copy as path", or a folder dragged into the console.
      {R"("C:\Games\Quake III Arena")", "C:\\Games\\Quake*III*Arena", "C:\\Games\\Quake III Arena"},
      {R"(C:\Games\"Quake III"\Arena)", "C:\\Games\\Quake*III\\Arena",
       "C:\\Games\\Quake III\\Arena"},
      // Blanks around a pasted path, or inside its quotes at either end, would name no folder.
      {R"( "C:\Q3" )", "C:\\Q3", "C:\\Q3"},
      {"\t C:\\Games\\Quake3 Test \t ", "C:\\Games\\Quake3*Test", "C:\\Games\\Quake3 Test"},
      {R"(" C:\Q3 A ")", "C:\\Q3*A", "C:\\Q3 A"},
      {R"(")", "", ""},
      {" \t \"\" ", "", ""},
  };
  for (const Case& c : cases) {
    for (const bool firstRun : {true, false}) {
      SCOPED_TRACE(std::string(c.typed) + (firstRun ? " first run" : " change"));
      // The change dialogue follows an action number, so its input starts with "2"; at a first run
      // the directory is the very first line.
      FakeInput in = FakeInput::stream(std::string(firstRun ? "" : "2\n") + c.typed + "\n");
      FakeOutput out;
      Console console(in, out);
      FakeSettingsFile file;
      if (!firstRun) file.content = "C:\\old";
      FakeScriptHost paths;
      const std::string compiler = std::string(c.gameDir) + R"(\tools\q3map.exe)";
      // Setting the compiler to kMissing makes the store print a note, which shows the directory
      // in the form it is checked in.
      paths.paths[compiler] = PathState::kMissing;
      GameDirStore store(console, file, paths);
      std::string gameDir;

      if (store.detectFirstRun()) store.askFirstDirectory(gameDir);
      ASSERT_EQ(store.openStoredDirectory(), 0);
      store.takeStoredDirectory(gameDir);
      if (!firstRun) {
        std::int32_t action = 0;
        console.readNumber(action);
        store.askNewDirectory(gameDir);
        // No second word follows "C:\old", so this only turns the stars of the new directory into
        // spaces.
        store.takeStoredDirectory(gameDir);
      }
      console.flushOutput();

      EXPECT_EQ(*file.content, c.stored);
      EXPECT_EQ(gameDir, c.gameDir);
      // Looked for and shown as it will be used.
      const std::string told =
          *c.gameDir == '\0' ? noDirectory
                             : std::string("Note: there is no tools\\q3map.exe in ") + c.gameDir +
                                   "; if that is not your Quake III Arena directory, choose 2 to "
                                   "change it.\r\n";
      // Only the end of the output is compared, because the text before the note differs between a
      // first run and a change.
      EXPECT_EQ(out.all().substr(out.all().size() - told.size()), told);
      const std::string q3map2 = std::string(c.gameDir) + R"(\tools\q3map2.exe)";
      const std::vector<std::string> lookedUp{compiler, q3map2};
      // q3map2 is looked for second, after the compiler was not found; an empty directory leads to
      // no lookup at all.
      EXPECT_EQ(paths.lookedUp, *c.gameDir == '\0' ? std::vector<std::string>{} : lookedUp);
    }
  }
}

TEST_F(GameDirStoreTest, AnEmptyLineIsToldAndTheEndOfInputIsNot) {
  const std::string firstRun =
      "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
      "Please enter your Quake III Arena directory.\r\nDirectory: ";
  const std::string change = "Please enter your Quake III Arena directory.\r\nDirectory: ";
  const std::string noDirectory =
      "Note: no Quake III Arena directory is set; choose 2 to enter it.\r\n";
  type("\n2\n\n2\n");
  startUp();
  std::int32_t action = 0;
  console_.readNumber(action);
  store_.askNewDirectory(gameDir_);
  // The input ends where the directory would be typed.
  console_.readNumber(action);
  store_.askNewDirectory(gameDir_);
  console_.flushOutput();
  // The last change shows its prompt but no note: without a line nothing is stored or checked,
  // which also keeps the writes at two.
  EXPECT_EQ(out_.all(), firstRun + noDirectory + change + noDirectory + change);
  EXPECT_TRUE(paths_.lookedUp.empty());
  EXPECT_EQ(file_.writes, 2);
}

// The pair is no exact inverse: " a*b" becomes "*a*b" and comes back as " a b". The tab passes
// through both unchanged.
TEST(DirectoryEncodingTest, SwapsOnlySpacesAndStars) {
  std::string dir = " a*b\tc ";
  encodeDirectory(dir);
  EXPECT_EQ(dir, "*a*b\tc*");
  decodeDirectory(dir);
  EXPECT_EQ(dir, " a b\tc ");
}

}  // namespace
