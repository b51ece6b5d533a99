/*
 * Runs the launch step against a fake host, fake game files and a captured console, and compares
 * the text of runmap.bat, the order of the host's events and what the user is shown. A test first
 * fills the fakes with the paths, folder identities, file times and run outcomes that it needs,
 * then calls launchMap, then reads back what the fakes recorded. Table tests put fresh values into
 * the same fakes between rows, because the launch object refers to them for its whole life. Script
 * text is expected with bare line feeds and console text with "\r\n": the script's line ends are
 * made by the real host, which the last test runs on real files.
 */
#include "scripts/launch_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_game_files.h"
#include "fakes/fake_script_host.h"
#include "fakes/fake_streams.h"
#include "fakes/zip_bytes.h"
#include "scripts/game_paths.h"
#include "scripts/script_host.h"

namespace {

// GoogleTest builds a new fixture for each test, so nothing carries over from one test to the
// next; rows and repeated launches within one test do share it.
class LaunchScriptTest : public ::testing::Test {
 protected:
  // Flushes first, since text may still wait in the console and be absent from the output. It
  // clears nothing: a second call gives the same text again, and text from several launches adds
  // up until a test empties output.writes.
  std::string shown() {
    console.flushOutput();
    return output.all();
  }

  // The order of these members matters: console is built on input and output, and launch stores
  // references to console, host and files, so each must be declared, and thus constructed, before
  // what uses it.
  FakeInput input;
  FakeOutput output;
  Console console{input, output};
  FakeScriptHost host;
  FakeGameFiles files;
  // A stored directory is what makes the advice for a missing game speak of choosing 2; with
  // kMapPath that part would not be printed.
  LaunchScript launch{console, host, files, DirectorySource::kStored};
};

TEST_F(LaunchScriptTest, WritesRunmapThenRunsItAndPrintsNothing) {
  launch.launchMap(R"(C:\Quake III Arena)", "mymap", true);

  // The script ends at the closing quote of the map's name, with no line feed after it, and the
  // two "cd.." lines have to come before the game's line, since the game takes its starting folder
  // as its base.
  EXPECT_EQ(host.files["runmap.bat"],
            "cd..\ncd..\n"
            R"("C:\Quake III Arena\quake3.exe" +set sv_pure 0 +set fs_game korvadune )"
            R"(+set g_gametype 0 +devmap "mymap")");
  // Run in a step of its own: Ctrl+C in the game does not end the tool.
  // Held from before its write until the game has ended.
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"hold runmap.bat", "write runmap.bat", "begin step",
                                      "run runmap.bat", "end step", "release runmap.bat"}));
  // An empty console also shows that no placement note was made: no folders are entered in the
  // fake host, and launchMap compares them only when both are known.
  EXPECT_EQ(shown(), "");
}

// The 92 is made of 10 for the two "cd.." lines, 13 for "\quake3.exe" and its quotes, 65 for the
// game's arguments, 2 for the quotes of the map's name, and 2 for the carriage returns added on
// disk. Here the directory has 11 characters and the map 10, so the text has 111 characters in
// memory and 113 on disk.
TEST_F(LaunchScriptTest, LengthFollowsDirectoryAndMapLengths) {
  const std::string dir = R"(D:\games\q3)";
  const std::string map = "dm17-remix";
  launch.launchMap(dir, map, true);
  // 92 + G + M on disk, where each of the two line feeds takes two bytes.
  EXPECT_EQ(host.files["runmap.bat"].size() + 2, 92 + dir.size() + map.size());
}

TEST_F(LaunchScriptTest, RunmapThatCannotBeWrittenIsNotRun) {
  // The old script stays in place when the write fails, so running it anyway would start whatever
  // map it names.
  host.files["runmap.bat"] = "old";
  host.unwritable["runmap.bat"] = EROFS;
  launch.launchMap(R"(C:\Q3)", "mymap", true);
  EXPECT_TRUE(host.runs.empty());
  EXPECT_EQ(shown(),
            "Cannot run the map: runmap.bat could not be written: Read-only file system.\r\n");
}

TEST_F(LaunchScriptTest, RunmapThatAGameOfAnotherRunHoldsIsNotWritten) {
  host.files["runmap.bat"] = "another run's";
  host.heldElsewhere.insert("runmap.bat");
  launch.launchMap(R"(C:\Q3)", "mymap", true);
  // The hold is the only event: launchMap returns on a claim that is in use before it writes or
  // begins a step, so the text that the other game's interpreter still has to read stays as it
  // was.
  EXPECT_EQ(host.events, std::vector<std::string>{"hold runmap.bat"});
  EXPECT_EQ(host.files["runmap.bat"], "another run's");
  EXPECT_EQ(shown(),
            "Cannot run the map: runmap.bat is in use by a game started from this folder; quit "
            "that game first.\r\n");
}

TEST_F(LaunchScriptTest, RunmapThatTheSystemCannotHoldRunsAsWithoutAHold) {
  // A hold that cannot be taken differs from one that is taken by someone else: the claim does not
  // say inUse, so the launch goes on. As nothing was held, no release follows the end of the step.
  host.unholdable.insert("runmap.bat");
  launch.launchMap(R"(C:\Q3)", "mymap", true);
  EXPECT_EQ(host.events, (std::vector<std::string>{"hold runmap.bat", "write runmap.bat",
                                                   "begin step", "run runmap.bat", "end step"}));
  EXPECT_EQ(shown(), "");
}

TEST_F(LaunchScriptTest, AfterACompileThatDidNotCompleteTheBspTheGameFindsIsTold) {
  // The fake host finds paths by their exact text, so this has to be spelled as the launch joins
  // it: the directory, "\korvadune\maps\", the stem "wip\box" and ".bsp".
  const std::string bsp = R"(C:\Q3\korvadune\maps\wip\box.bsp)";
  const std::string placement =
      "Note: the game starts two folders up from here, which is not the Quake III Arena "
      "directory; start this tool in its korvadune\\maps folder so that the game finds its "
      "data.\r\n";
  // The note names the map as it was passed, "wip\box.map", but the .bsp by the stem, so the
  // extension is replaced and not added to.
  const std::string ours =
      "Note: this compile of wip\\box.map did not complete, so the game starts on the "
      "wip\\box.bsp it wrote before it stopped.\r\n";
  const std::string earlier =
      "Note: this compile of wip\\box.map did not complete, so the game starts on the "
      "wip\\box.bsp of an earlier one.\r\n";
  struct Case {
    const char* what;
    PathState state;
    std::optional<std::int64_t> written;  // the .bsp's time
    std::optional<std::int64_t> started;  // that of the compile's first script
    std::string told;
  };
  // The .bsp counts as this compile's own only when both times are known and its time is not below
  // the start: 20 against 20 and 21 against 20 do, 19 against 20 does not. When either time is
  // absent the note falls back to an earlier compile.
  const Case cases[] = {
      // A stage before the one that stopped wrote it, in the same tick as the script or later.
      {"written by this compile", PathState::kFile, 20, 20, ours},
      {"written later by this compile", PathState::kFile, 21, 20, ours},
      {"written before this compile", PathState::kFile, 19, 20, earlier},
      // A compile that stopped before it wrote a script wrote no .bsp either.
      {"no script written", PathState::kFile, 21, std::nullopt, earlier},
      {"the .bsp's time unknown", PathState::kFile, std::nullopt, 20, earlier},
      {"missing", PathState::kMissing, std::nullopt, 20,
       "Note: there is no wip\\box.bsp, so the game will not find the map.\r\n"},
      // What the system cannot tell claims nothing.
      {"unknown", PathState::kUnknown, std::nullopt, 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place, so that the reference in launch still holds. This also drops the onRun of
    // the row before, which refers to a string that no longer exists.
    host = FakeScriptHost();
    output.writes.clear();
    host.paths[bsp] = c.state;
    // Set only when the row has a time; without an entry the launch gets no time for the file,
    // which is the case of the unknown time.
    if (c.written) host.times[bsp] = *c.written;
    // Two different folders make the placement note appear in each row, so the test also fixes the
    // order of the notes: the one on the .bsp comes first. The note needs a game that is not known
    // to be missing, and quake3.exe has no entry here.
    host.folders = {{"../..", FolderId{1, 1}}, {R"(C:\Q3)", FolderId{1, 2}}};
    std::string shownAtRun;
    // Records what has been printed by the time the script runs; comparing only after the launch
    // could not tell a note given before the game from one given after it.
    host.onRun = [&](const std::string&) { shownAtRun = shown(); };

    launch.launchMap(R"(C:\Q3)", R"(wip\box.map)", false, c.started);

    // Before anything else the launch prints, and before the game starts.
    EXPECT_EQ(shownAtRun, c.told + placement);
    EXPECT_EQ(host.runs.size(), 1U);
    // After a compile that completed, it is not looked for.
    host.lookedUp.clear();
    output.writes.clear();
    // The same state and times again, with only the completed flag changed: the note on the .bsp
    // must go, and the path must not even be looked up.
    launch.launchMap(R"(C:\Q3)", R"(wip\box.map)", true, c.started);
    EXPECT_EQ(shown(), placement);
    EXPECT_EQ(std::count(host.lookedUp.begin(), host.lookedUp.end(), bsp), 0);
  }
}

TEST_F(LaunchScriptTest, WithoutABspInTheMapsFolderTheFirstPlaceTheGameLooksNextIsTold) {
  const std::string bsp = R"(C:\Q3\korvadune\maps\wip\box.bsp)";
  const std::string game = R"(C:\Q3)";
  // The name in the pack differs in case from "maps/wip/box.bsp", which the launch asks for, so a
  // match here depends on the search ignoring case.
  const std::string inPack = zipBytes({{"MAPS/Wip/Box.bsp", "IBSP"}});
  const std::string elsewhere = zipBytes({{"maps/other.bsp", "IBSP"}});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // below the game directory
    std::string told;
  };
  const std::string noneStart = "Note: there is no wip\\box.bsp";
  // In the first row zz-other.pk3 is last by name but lacks the map, so ZZ-box.PK3 is told, ahead
  // of a-box.pk3 and of the loose file in baseq3. Ordered by bytes, capitals would sort before
  // small letters and a-box.pk3 would win, so the row also shows that the order ignores case.
  const Case cases[] = {
      // The mod's packs, the last by name first, in any case; a pack of this map is searched.
      {"in two of the mod's packs",
       {{"korvadune/a-box.pk3", inPack},
        {"korvadune/ZZ-box.PK3", inPack},
        {"korvadune/zz-other.pk3", elsewhere},
        {"baseq3/maps/wip/box.bsp", "IBSP"}},
       noneStart + " in korvadune\\maps, so the game starts on the one in "
                   "korvadune\\ZZ-box.PK3.\r\n"},
      // The base game's loose files before its packs, and an unreadable pack passed over.
      {"in baseq3",
       {{"korvadune/broken.pk3", "PK"},
        {"baseq3/Maps/wip/BOX.bsp", "IBSP"},
        {"baseq3/pak0.pk3", inPack}},
       noneStart + " in korvadune\\maps, so the game starts on the one in baseq3\\Maps\\wip.\r\n"},
      {"in a pack of baseq3",
       {{"baseq3/pak9.pk3", inPack}},
       noneStart + " in korvadune\\maps, so the game starts on the one in baseq3\\pak9.pk3.\r\n"},
      {"nowhere",
       {{"korvadune/zz.pk3", elsewhere}},
       noneStart + ", so the game will not find the map.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = FakeScriptHost();
    files = FakeGameFiles();
    output.writes.clear();
    // Only a .bsp known to be missing makes the launch search further; a state of kUnknown would
    // print nothing.
    host.paths[bsp] = PathState::kMissing;
    // Files are added below the same directory that is passed to launchMap, since the search
    // starts from there.
    for (const auto& [path, bytes] : c.files) files.add(game + "/" + path, bytes);

    // The start time plays no part here, as it is compared only when the .bsp lies in the maps
    // folder.
    launch.launchMap(game, R"(wip\box.map)", false, 20);

    EXPECT_EQ(shown(), c.told);
  }
}

TEST_F(LaunchScriptTest, CtrlCInTheGameIsNotReported) {
  host.interruptedDuring.insert("runmap.bat");
  // A run ended by a signal matches neither ending that launchMap reports. Ctrl+C with an ordinary
  // exit code takes another path, through interrupted(), and has its own row in the test of the
  // missing game.
  host.outcomes["runmap.bat"] = {RunOutcome::Ending::kSignalled, 2};
  launch.launchMap(R"(C:\Q3)", "mymap", true);
  EXPECT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(shown(), "");
}

// An exit code of 1 does make the launch look for quake3.exe, but it speaks up only when the file
// is known to be missing, and no path is entered here.
TEST_F(LaunchScriptTest, OnlyAnInterpreterThatCannotStartIsReported) {
  // How the game ended says nothing: quitting it is its normal end.
  for (const RunOutcome outcome : {RunOutcome{RunOutcome::Ending::kExited, 1},
                                   RunOutcome{RunOutcome::Ending::kSignalled, 15}}) {
    host.outcomes["runmap.bat"] = outcome;
    launch.launchMap(R"(C:\Q3)", "mymap", true);
  }
  EXPECT_EQ(shown(), "");
  host.outcomes["runmap.bat"] = {RunOutcome::Ending::kNoInterpreter, 0};
  launch.launchMap(R"(C:\Q3)", "mymap", true);
  EXPECT_EQ(shown(),
            "Cannot run the map: no command interpreter could be started to run runmap.bat.\r\n");
  // Three runs from three launches: an interpreter that could not start is still recorded as a run
  // by the fake host, and neither earlier outcome kept the next launch from running.
  EXPECT_EQ(host.runs.size(), 3u);
}

TEST_F(LaunchScriptTest, NotesWhenTheGameWouldStartOutsideTheGameDirectory) {
  const std::string note =
      "Note: the game starts two folders up from here, which is not the Quake III Arena "
      "directory; start this tool in its korvadune\\maps folder so that the game finds its "
      "data.\r\n";
  const FolderId game{7, 100};
  const FolderId other{7, 200};
  struct Case {
    const char* what;
    std::optional<FolderId> twoUp;  // where the game would start
    std::optional<FolderId> gameDir;
    bool noted;
  };
  // A note needs both folders known and different. In the last two rows one of them is unknown, so
  // nothing can be compared and the launch stays silent.
  const Case cases[] = {
      {"the tool in the game's maps folder", game, game, false},
      {"the tool elsewhere", other, game, true},
      // Same folder number on another volume.
      {"another volume", FolderId{8, 100}, game, true},
      {"a game directory that does not exist", other, std::nullopt, false},
      {"no folder two levels up", std::nullopt, game, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = FakeScriptHost();
    output.writes.clear();
    // Left out when the row has none, so that the host has no identity to give for that folder.
    if (c.twoUp) host.folders["../.."] = *c.twoUp;
    // The directory as the interpreter reads it: percent signs single.
    if (c.gameDir) host.folders[R"(C:\100% Q3)"] = *c.gameDir;
    std::string shownAtRun;
    // Reads the output directly and not through shown(), which would flush: the note must already
    // have left the console when the game starts, or the user would see it only after the game
    // ends.
    host.onRun = [&](const std::string&) { shownAtRun = output.all(); };

    launch.launchMap(R"(C:\100% Q3)", "mymap", true);

    // The note is a warning only; the script runs in each row.
    EXPECT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(shownAtRun, c.noted ? note : "");
    EXPECT_EQ(shown(), c.noted ? note : "");
  }
}

TEST_F(LaunchScriptTest, NoPlacementNoteWhenTheDirectoryHasNoGame) {
  // Then the launch fails wherever it starts, and the line after the run says why.
  const std::string game = R"(C:\Q3\maps\quake3.exe)";
  // Each row shows exactly one of the two messages. A state of kUnknown counts as a game that may
  // be there: the placement note is given before the run, and the advice after it is not, although
  // the exit code is not 0.
  const std::pair<PathState, bool> cases[] = {
      {PathState::kFile, true}, {PathState::kUnknown, true}, {PathState::kMissing, false}};
  for (const auto& [state, noted] : cases) {
    SCOPED_TRACE(static_cast<int>(state));
    host = FakeScriptHost();
    output.writes.clear();
    host.folders["../.."] = FolderId{1, 1};
    host.folders[R"(C:\Q3\maps)"] = FolderId{1, 2};
    host.paths[game] = state;
    host.outcomes["runmap.bat"] = {RunOutcome::Ending::kExited, 9009};

    launch.launchMap(R"(C:\Q3\maps)", "mymap", true);

    // Position 0 asks for the message at the very start of the output, so nothing may be printed
    // before it.
    EXPECT_EQ(shown().find("Note: the game starts two folders up"), noted ? 0 : std::string::npos);
    EXPECT_EQ(shown().find("The map did not run: there is no game at "),
              noted ? std::string::npos : 0);
  }
}

TEST_F(LaunchScriptTest, NoNoteWhenRunmapDoesNotRun) {
  // The folders differ for both directories, so the placement note would be due in both launches;
  // it is absent because each returns before the comparison, one on the failed write and the other
  // on the double quote.
  host.folders["../.."] = FolderId{1, 1};
  host.folders[R"(C:\Q3)"] = FolderId{1, 2};
  host.folders[R"(C:\Q3" & x)"] = FolderId{1, 2};
  host.unwritable["runmap.bat"] = EACCES;
  launch.launchMap(R"(C:\Q3)", "mymap", true);
  launch.launchMap(R"(C:\Q3" & x)", "mymap", true);
  EXPECT_EQ(shown(),
            "Cannot run the map: runmap.bat could not be written: Permission denied.\r\n"
            "Cannot run the map: a map name or Quake III Arena directory may not contain a double "
            "quote.\r\n");
}

// In a batch file a percent sign starts a variable or an argument, and two in a row stand for one
// literal sign. So the doubling belongs to the script's text alone: paths that the launch looks up
// or prints keep the single sign.
TEST_F(LaunchScriptTest, PercentIsDoubled) {
  launch.launchMap(R"(C:\100% Q3)", "50%off", true);
  EXPECT_EQ(host.files["runmap.bat"],
            "cd..\ncd..\n"
            R"("C:\100%% Q3\quake3.exe" +set sv_pure 0 +set fs_game korvadune )"
            R"(+set g_gametype 0 +devmap "50%%off")");
}

TEST_F(LaunchScriptTest, TheGameIsJoinedByOneBackslashAndGetsTheMapsStemWithSlashes) {
  struct Case {
    const char* dir;
    const char* map;
    const char* game;  // the path in quotes, then the name after +devmap
    const char* devmap;
  };
  // Each row gives the directory and map as typed, then what must stand between the quotes:
  // separators at the end of the directory shrink to one backslash, ".map" goes in any case, and
  // backslashes in the map's name become slashes.
  const Case cases[] = {
      {R"(C:\Q3\)", "box.map", R"(C:\Q3\quake3.exe)", "box"},
      {R"(C:\Q3\\/)", "v1.2.map", R"(C:\Q3\quake3.exe)", "v1.2"},
      // The game takes a backslash in a map's name apart in its server info, a slash not.
      {R"(C:\)", "a.b\\c", R"(C:\quake3.exe)", "a.b/c"},
      {R"(C:\Q3)", R"(wip\v2\box.map)", R"(C:\Q3\quake3.exe)", "wip/v2/box"},
      {R"(C:\Q3)", "wip/box", R"(C:\Q3\quake3.exe)", "wip/box"},
      {R"(\)", "box", R"(\quake3.exe)", "box"},
      // Typed without ".map", a dot is part of the name: the map is ctf.1.bsp, not ctf.bsp.
      {R"(C:\Q3)", "ctf.1", R"(C:\Q3\quake3.exe)", "ctf.1"},
      {R"(C:\Q3)", "box.MAP", R"(C:\Q3\quake3.exe)", "box"},
      {R"(C:\100% Q3)", "50%.map", R"(C:\100%% Q3\quake3.exe)", "50%%"},
  };
  // One host serves all rows, as each launch overwrites runmap.bat and only the latest text is
  // compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    launch.launchMap(c.dir, c.map, true);
    EXPECT_EQ(host.files["runmap.bat"], std::string("cd..\ncd..\n\"") + c.game +
                                            "\" +set sv_pure 0 +set fs_game korvadune +set "
                                            "g_gametype 0 +devmap \"" +
                                            c.devmap + "\"");
  }
}

TEST_F(LaunchScriptTest, ARunThatExitedWithACodeSaysWhenTheGameIsMissing) {
  // Written with one backslash although the launch below gets the directory with one at its end:
  // the join removes that one before adding its own, and the fake host would not find another
  // spelling.
  const std::string game = R"(C:\100% Q3\quake3.exe)";
  const std::string compiler = R"(C:\100% Q3\tools\q3map.exe)";
  // The path in the advice is the joined one, but the directory is repeated as it was typed, with
  // its backslash at the end.
  const std::string noGame =
      R"(The map did not run: there is no game at C:\100% Q3\quake3.exe; if C:\100% Q3\ is not )"
      "your Quake III Arena directory, start the tool again and choose 2 to change it.\r\n";
  // The directory that holds the map compiler is right; the game has another name.
  const std::string anotherName =
      R"(The map did not run: there is no game at C:\100% Q3\quake3.exe. The tool starts the )"
      "game by that name: if yours has another, such as ioquake3.x86_64.exe or quake3e.x64.exe, "
      "copy it as quake3.exe.\r\n";
  const std::string noInterpreter =
      "Cannot run the map: no command interpreter could be started to run runmap.bat.\r\n";
  constexpr PathState kFile = PathState::kFile;
  constexpr PathState kMissing = PathState::kMissing;
  constexpr PathState kUnknown = PathState::kUnknown;
  struct Case {
    const char* what;
    RunOutcome outcome;
    bool interrupted;
    PathState game;
    PathState compiler;
    std::string told;
  };
  // The rows vary one condition at a time. A message about the game needs an exit code other than
  // 0, no Ctrl+C and a game known to be missing. The compiler then picks the wording: only kFile
  // vouches for the directory, while kUnknown gets the same advice as a missing one.
  const Case cases[] = {
      {"9009, missing", {RunOutcome::Ending::kExited, 9009}, false, kMissing, kMissing, noGame},
      {"9009, compiler there",
       {RunOutcome::Ending::kExited, 9009},
       false,
       kMissing,
       kFile,
       anotherName},
      {"9009, compiler unknown",
       {RunOutcome::Ending::kExited, 9009},
       false,
       kMissing,
       kUnknown,
       noGame},
      {"1, there", {RunOutcome::Ending::kExited, 1}, false, kFile, kFile, ""},
      {"1, cannot tell", {RunOutcome::Ending::kExited, 1}, false, kUnknown, kFile, ""},
      // Ctrl+C ended it, or it ended well: the game was there to run.
      {"Ctrl+C", {RunOutcome::Ending::kExited, 1}, true, kMissing, kFile, ""},
      {"0", {RunOutcome::Ending::kExited, 0}, false, kMissing, kFile, ""},
      {"signal", {RunOutcome::Ending::kSignalled, 15}, false, kMissing, kFile, ""},
      // Said already, in its own words.
      {"no interpreter",
       {RunOutcome::Ending::kNoInterpreter, 0},
       false,
       kMissing,
       kFile,
       noInterpreter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = FakeScriptHost();
    output.writes.clear();
    host.outcomes["runmap.bat"] = c.outcome;
    if (c.interrupted) host.interruptedDuring.insert("runmap.bat");
    host.paths[game] = c.game;
    host.paths[compiler] = c.compiler;

    launch.launchMap(R"(C:\100% Q3\)", "mymap", true);

    // After the interpreter's output, and only on an exit code other than 0.
    EXPECT_EQ(shown(), c.told);
    const bool exitCode = c.outcome.ending == RunOutcome::Ending::kExited && c.outcome.code != 0;
    // Works out the exact lookups in their order: the game only after a failed exit without
    // Ctrl+C, the compiler only once the game is missing. No folders are entered in the host, so
    // the placement check, which would look up the game before the run, makes no lookup.
    std::vector<std::string> lookedUp;
    if (exitCode && !c.interrupted) lookedUp.push_back(game);
    if (exitCode && !c.interrupted && c.game == kMissing) lookedUp.push_back(compiler);
    EXPECT_EQ(host.lookedUp, lookedUp);
  }
}

TEST_F(LaunchScriptTest, WithNoDirectorySetTheMissingGameSaysSo) {
  host.outcomes["runmap.bat"] = {RunOutcome::Ending::kExited, 9009};
  host.paths[R"(\quake3.exe)"] = PathState::kMissing;
  // The compiler is there under the root path that an empty directory gives, and still the advice
  // must be that none is set: launchMap tests for an empty directory before it lets the compiler
  // vouch for it.
  host.paths[R"(\tools\q3map.exe)"] = PathState::kFile;
  launch.launchMap("", "mymap", true);
  EXPECT_EQ(
      shown(),
      "The map did not run: there is no game at \\quake3.exe; no Quake III Arena directory is "
      "set: start the tool again and choose 2 to enter it.\r\n");
}

TEST_F(LaunchScriptTest, DoubleQuoteInDirectoryOrMapWritesAndRunsNothing) {
  // The quote inside this directory would close the quoted path early, and the interpreter would
  // take "del x" after the "&" as a command of its own.
  launch.launchMap(R"(C:\Q3" & del x & ")", "mymap", true);
  launch.launchMap(R"(C:\Q3)", "my\"map", true);
  // Not even a hold is taken, since the check for quotes comes before anything that touches the
  // host.
  EXPECT_TRUE(host.events.empty());
  const std::string line =
      "Cannot run the map: a map name or Quake III Arena directory may not contain a double "
      "quote.\r\n";
  EXPECT_EQ(shown(), line + line);
}

// The real host on disk: the bytes the command interpreter gets.
TEST(SystemScriptHostTest, StoresLineFeedsAsCrLfAndNothingElseAndSaysWhenItCannot) {
  // Named for this process, so that two test runs at once do not share it.
  const std::string path =
      ::testing::TempDir() + "vmc_host_test_" + std::to_string(getpid()) + ".bat";
  // The only test that writes real files; it relies on a POSIX system, with getpid for the name
  // and /dev/full for the failure.
  SystemScriptHost host;
  EXPECT_EQ(
      host.writeScript(path, "cd..\ncd..\n\"C:\\Q3\\quake3.exe\" +devmap \"a-much-longer-name\""),
      0);
  // The second text is shorter than the first, so a write that did not cut the old file would
  // leave the end of the longer name behind, and the comparison below would fail.
  EXPECT_EQ(host.writeScript(path, "cd..\ncd..\n\"C:\\Q3\\quake3.exe\" +devmap \"mymap\""), 0);

  std::ifstream file(path, std::ios::binary);
  // Braces are needed here: with parentheses the line would declare a function and read nothing.
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, "cd..\r\ncd..\r\n\"C:\\Q3\\quake3.exe\" +devmap \"mymap\"");
  std::remove(path.c_str());
  // A full device takes the open, but not the bytes; each failure gives the system's reason.
  EXPECT_EQ(host.writeScript("/dev/full", "cd.."), ENOSPC);
  // A directory cannot be opened for writing, so this failure comes from the open itself, where
  // the one before comes from storing the bytes.
  EXPECT_EQ(host.writeScript(::testing::TempDir(), "cd.."), EISDIR);
}

}  // namespace
