/*
 * Tests BotCompiler::find by itself, then the bot stage as part of whole compiles run by
 * CompileScripts. FakeScriptHost stands in for the system: tests set which paths exist, file
 * times, run outcomes and held files, and its hooks change the times while scripts "run".
 * BotStageTest::compile runs one preset and returns the text shown, and tests compare that, the
 * host's recorded events and its files with what they expect.
 */
#include "scripts/bot_compiler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_script_host.h"
#include "fakes/fake_streams.h"
#include "scripts/compile_scripts.h"
#include "scripts/game_paths.h"

namespace {

const std::string kDir = R"(C:\Games\Quake III Arena)";
const std::string kBspc = R"(C:\Games\Quake III Arena\tools\bspc.exe)";
const std::string kMbspc = R"(C:\Games\Quake III Arena\tools\mbspc.exe)";
const std::string kBsp = R"(C:\Games\Quake III Arena\korvadune\maps\box.bsp)";
const std::string kAas = R"(C:\Games\Quake III Arena\korvadune\maps\box.aas)";
const std::string kMapPath = R"(C:\Games\Quake III Arena\korvadune\maps\box.map)";

// The script is a single line that starts with a space and has each argument in quotes, which
// commandLine leaves to its caller. The space between the second and third arguments is at the end
// of the first literal.
const std::string kScriptText =
    R"( "C:\Games\Quake III Arena\tools\bspc.exe" "-bsp2aas" )"
    R"("C:\Games\Quake III Arena\korvadune\maps\box.bsp" "-forcesidesvisible" "-optimize")";
const std::string kMade = "Made box.aas, the file that bots find their way by.\r\n";
// staleAasNote ends its line with a bare line feed; the texts here have a carriage return too,
// because they are compared with what has gone through the console.
const std::string kStaleWithCompiler =
    "Note: box.aas is older than box.bsp, so bots cannot play box; preset 4 or 5 makes it "
    "anew.\r\n";
const std::string kStaleWithout =
    "Note: box.aas is older than box.bsp, so bots cannot play box; put bspc.exe, the bot area "
    "compiler, in C:\\Games\\Quake III Arena\\tools and compile with preset 4 or 5 to make it "
    "anew.\r\n";
const std::string kFinished4 =
    "\r\nFinished compiling box into box.bsp with a full vis and light performed.\r\n";

TEST(BotCompilerTest, TheFirstOfBspcAndMbspcThatIsARegularFileIsTheOne) {
  struct Case {
    const char* what;
    PathState bspc;
    PathState mbspc;
    const char* found;  // its path, or null for none
  };
  const Case cases[] = {
      {"bspc", PathState::kFile, PathState::kMissing, R"(C:\Q3\tools\bspc.exe)"},
      {"mbspc", PathState::kMissing, PathState::kFile, R"(C:\Q3\tools\mbspc.exe)"},
      {"both", PathState::kFile, PathState::kFile, R"(C:\Q3\tools\bspc.exe)"},
      // A folder counts as missing, as the host says of it.
      {"a folder, then mbspc", PathState::kMissing, PathState::kFile, R"(C:\Q3\tools\mbspc.exe)"},
      {"neither", PathState::kMissing, PathState::kMissing, nullptr},
      {"unknown", PathState::kUnknown, PathState::kUnknown, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case, so that a path set by an earlier one cannot be found.
    FakeScriptHost host;
    // The game directory's trailing separators are dropped, as for the map compiler.
    host.paths[R"(C:\Q3\tools\bspc.exe)"] = c.bspc;
    host.paths[R"(C:\Q3\tools\mbspc.exe)"] = c.mbspc;
    // In a raw string these are two real backslashes at the end. The host's keys have a single one
    // at the join, so the lookup succeeds only if find drops the surplus.
    const std::optional<BotCompiler> found = BotCompiler::find(host, R"(C:\Q3\\)");
    ASSERT_EQ(found.has_value(), c.found != nullptr);
    if (found) {
      // The path is private to BotCompiler, so it is seen through the first argument of the
      // command line.
      EXPECT_EQ(found->commandLine(R"(C:\Q3\\)", "box").front(), c.found);
    }
  }
}

class BotStageTest : public ::testing::Test {
 protected:
  std::string compile(std::int32_t option, const std::string& dir = kDir,
                      const std::string& map = "box") {
    // Forgets what earlier compiles wrote, so a test may compile several times and compare each
    // text by itself.
    output.writes.clear();
    completed = compile_.compileMap(dir, map, option);
    // Must come before the output is read, or text that the console still holds would be missing
    // from it.
    console.flushOutput();
    const std::string all = output.all();
    // Drops everything up to and including the first "..." line, so the expected texts start with
    // what follows it; 5 is the length of that mark.
    return all.substr(all.find("...\r\n") + 5);
  }

  // The bot area compiler writes the .aas as it runs, a tick after the .bsp.
  void aasWrittenByItsStage() {
    // The hook stands for the compilers' work by setting file times alone, and 11 against 10 makes
    // the .aas the newer. Assigning a new host discards the hook, so tests that do so set their
    // own.
    host.onRun = [this](const std::string& name) {
      if (name == "zelkcbsp.bat") host.times[kBsp] = 10;
      if (name == "zelkcaas.bat") host.times[kAas] = 11;
    };
  }

  FakeInput input;
  FakeOutput output;
  Console console{input, output};
  FakeScriptHost host;
  // Members are built in the order declared, so console and host must stand above this one. Tests
  // reset the host by assigning to it, which leaves in place the object that was passed here.
  CompileScripts compile_{console, host, DirectorySource::kStored};
  bool completed = false;
};

TEST_F(BotStageTest, FinalCompilesWriteItsScriptLastAndRunItAfterLight) {
  host.paths[kBspc] = PathState::kFile;
  aasWrittenByItsStage();
  for (const std::int32_t option : {4, 5}) {
    SCOPED_TRACE(option);
    // The fixture serves both presets, so the record of the first must go before the events of the
    // second are compared.
    host.events.clear();
    host.runs.clear();
    compile(option);
    EXPECT_TRUE(completed);
    EXPECT_EQ(host.files["zelkcaas.bat"], kScriptText);
    // The order matters: the map and all four scripts are held before the first is written, and
    // all are written before the first runs. Each script is released as soon as it has run, while
    // the map stays held until the step has ended.
    const std::vector<std::string> expected = {"hold map " + kMapPath,
                                               "hold zelkcbsp.bat",
                                               "hold zelkcvis.bat",
                                               "hold zelkclight.bat",
                                               "hold zelkcaas.bat",
                                               "read C:\\Games\\Quake III Arena\\tools\\q3map.exe",
                                               "write zelkcbsp.bat",
                                               "write zelkcvis.bat",
                                               "write zelkclight.bat",
                                               "write zelkcaas.bat",
                                               "begin step",
                                               "run zelkcbsp.bat",
                                               "release zelkcbsp.bat",
                                               "run zelkcvis.bat",
                                               "release zelkcvis.bat",
                                               "run zelkclight.bat",
                                               "release zelkclight.bat",
                                               "run zelkcaas.bat",
                                               "release zelkcaas.bat",
                                               "end step",
                                               "release map " + kMapPath};
    EXPECT_EQ(host.events, expected);
  }
}

TEST_F(BotStageTest, PresetsOneToThreeNeverWriteOrRunIt) {
  // The compiler is there to be found, so the preset alone keeps the stage out.
  host.paths[kBspc] = PathState::kFile;
  aasWrittenByItsStage();
  for (const std::int32_t option : {1, 2, 3}) {
    compile(option);
    EXPECT_TRUE(completed);
  }
  // The host is not reset between the presets, so one look at its files and runs after the loop
  // covers all three.
  EXPECT_EQ(host.files.count("zelkcaas.bat"), 0U);
  for (const FakeScriptHost::Run& run : host.runs) EXPECT_NE(run.name, "zelkcaas.bat");
}

TEST_F(BotStageTest, ItsScriptNamesTheCompilerFoundAndTheBspAsTheInterpreterReadsThem) {
  struct Case {
    const char* dir;
    const char* map;
    const char* compiler;  // below the directory
    std::string text;
  };
  const Case cases[] = {
      {R"(C:\Q3)", "box", R"(\tools\mbspc.exe)",
       R"( "C:\Q3\tools\mbspc.exe" "-bsp2aas" "C:\Q3\korvadune\maps\box.bsp" )"
       R"("-forcesidesvisible" "-optimize")"},
      // "%" doubled for the interpreter; one backslash at the join.
      {R"(C:\100% Q3\\)", "50%off.map", R"(\tools\bspc.exe)",
       R"( "C:\100%% Q3\tools\bspc.exe" "-bsp2aas" "C:\100%% Q3\korvadune\maps\50%%off.bsp" )"
       R"("-forcesidesvisible" "-optimize")"},
      // A map in a subfolder keeps its backslash.
      {R"(C:\Q3)", R"(wip\box)", R"(\tools\bspc.exe)",
       R"( "C:\Q3\tools\bspc.exe" "-bsp2aas" "C:\Q3\korvadune\maps\wip\box.bsp" )"
       R"("-forcesidesvisible" "-optimize")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the compiler and the script of the case before. No hook is set, so no .aas appears
    // and the stage cannot succeed; the test needs just the script, which is written before
    // anything runs.
    host = FakeScriptHost();
    // inGameDir makes the key in the same way as find makes its question, so trailing separators
    // in the directory do not matter here.
    host.paths[inGameDir(c.dir, c.compiler)] = PathState::kFile;
    compile(4, c.dir, c.map);
    EXPECT_EQ(host.files["zelkcaas.bat"], c.text);
  }
}

TEST_F(BotStageTest, OnlyAnAasNoOlderThanTheBspIsASuccess) {
  host.paths[kBspc] = PathState::kFile;
  struct Case {
    const char* what;
    RunOutcome outcome;
    std::optional<std::int64_t> aas;  // its time once the stage has run; the .bsp's is 10
    std::string shown;
  };
  const std::string stopped = "\r\nCompiling box stopped: zelkcaas.bat ";
  // The first case has a fresh .aas and still fails, so the exit code counts by itself. The others
  // have the default outcome, which leaves the decision to the file's time: against a .bsp of 10,
  // 9 is too old, while 10 passes, as two files may be written within one tick.
  const Case cases[] = {
      {"exit 1", {RunOutcome::Ending::kExited, 1}, 11, stopped + "ended with exit code 1.\r\n\r\n"},
      {"no .aas", {}, std::nullopt, stopped + "ended without writing box.aas.\r\n\r\n"},
      {"an older .aas", {}, 9, stopped + "ended without writing box.aas.\r\n\r\n"},
      {"written in the same tick", {}, 10, kFinished4 + kMade + "\r\n"},
      {"a fresh .aas", {}, 11, kFinished4 + kMade + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the .aas of time 11 from the first case would still be there in the second,
    // which needs none.
    host.times.clear();
    host.outcomes["zelkcaas.bat"] = c.outcome;
    // Set anew each time because it refers to the current case.
    host.onRun = [&](const std::string& name) {
      if (name == "zelkcbsp.bat") host.times[kBsp] = 10;
      if (name == "zelkcaas.bat" && c.aas) host.times[kAas] = *c.aas;
    };
    EXPECT_EQ(compile(4), c.shown);
    // The expected text says whether the case is a success, so the table needs no column for it.
    EXPECT_EQ(completed, c.shown.find("Finished") != std::string::npos);
  }
}

TEST_F(BotStageTest, TheMadeLineAndTheStaleNoteStandUnderTheCompletionBesideTheNameNote) {
  const std::string nameNote =
      "Note: the game cannot load a map whose name holds \";\" or a character outside ASCII: "
      "rename a;b.map to a_b.map and compile it again.\r\n";
  const std::string bsp = R"(C:\Games\Quake III Arena\korvadune\maps\a;b.bsp)";
  const std::string aas = R"(C:\Games\Quake III Arena\korvadune\maps\a;b.aas)";

  // After the bot stage: the made line, then the name note.
  host.paths[kBspc] = PathState::kFile;
  host.onRun = [&](const std::string& name) {
    if (name == "zelkcbsp.bat") host.times[bsp] = 10;
    if (name == "zelkcaas.bat") host.times[aas] = 11;
  };
  EXPECT_EQ(compile(4, kDir, "a;b"),
            "\r\nFinished compiling a;b into a;b.bsp with a full vis and light performed.\r\n"
            "Made a;b.aas, the file that bots find their way by.\r\n" +
                nameNote + "\r\n");

  // Without one: the name note, then the stale note, then the blank line and preset 1's leak note.
  host = FakeScriptHost();
  // An .aas left from before at 5, against a .bsp that the run writes at 10, is what calls for the
  // stale note.
  host.times[aas] = 5;
  host.onRun = [&](const std::string& name) {
    if (name == "zelkcbsp.bat") host.times[bsp] = 10;
  };
  // This file beside the map is what brings the leak note, so that its place after the other two
  // can be checked.
  host.paths[R"(C:\Games\Quake III Arena\korvadune\maps\a;b.lin)"] = PathState::kFile;
  const std::string staleNote =
      "Note: a;b.aas is older than a;b.bsp, so bots cannot play a;b; put bspc.exe, the bot area "
      "compiler, in C:\\Games\\Quake III Arena\\tools and compile with preset 4 or 5 to make it "
      "anew.\r\n";
  EXPECT_EQ(compile(1, kDir, "a;b"),
            "Finished compiling a;b into .bsp format.\r\n" + nameNote + staleNote +
                "\r\nThe map leaks: a;b.lin, beside the map, traces the leak; load it in the map "
                "editor as a pointfile.\r\n\r\n");
}

TEST_F(BotStageTest, AStaleAasIsToldAfterEveryCompileWithoutABotStage) {
  struct Case {
    const char* what;
    std::int32_t option;
    PathState mbspc;
    std::optional<std::int64_t> aas;  // the .bsp is written at 10
    std::string note;
  };
  const Case cases[] = {
      {"preset 3 with a bot area compiler", 3, PathState::kFile, 9, kStaleWithCompiler},
      {"preset 2 without", 2, PathState::kMissing, 9, kStaleWithout},
      {"preset 4 without", 4, PathState::kMissing, 9, kStaleWithout},
      {"no .aas", 3, PathState::kFile, std::nullopt, ""},
      {"an .aas as new as the .bsp", 3, PathState::kFile, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case without the .aas, the compiler or the scripts of the last.
    host = FakeScriptHost();
    host.paths[kMbspc] = c.mbspc;
    // Set before the compile, as the file was there already; the run then gives the .bsp 10, so 9
    // turns stale and 10 does not.
    if (c.aas) host.times[kAas] = *c.aas;
    host.onRun = [&](const std::string& name) {
      if (name == "zelkcbsp.bat") host.times[kBsp] = 10;
    };
    const std::string shown = compile(c.option);
    EXPECT_TRUE(completed);
    // The text before the note depends on the preset, so the comparison takes the end alone: the
    // note's own length and 2 more for the line break of the closing blank line.
    EXPECT_EQ(shown.substr(shown.size() - c.note.size() - 2), c.note + "\r\n");
    EXPECT_EQ(host.files.count("zelkcaas.bat"), 0U);
  }
}

TEST_F(BotStageTest, ItsScriptHeldElsewhereStopsTheFinalCompileBeforeAnyIsWritten) {
  host.paths[kBspc] = PathState::kFile;
  host.heldElsewhere.insert("zelkcaas.bat");
  EXPECT_EQ(compile(5),
            "\r\nCompiling box stopped: zelkcaas.bat is in use by another compile in this "
            "folder; compile again when it has ended.\r\n\r\n");
  // Holding comes before writing, so a script that cannot be held leaves no files behind and
  // starts no stage, not even those ahead of it.
  EXPECT_TRUE(host.files.empty());
  EXPECT_TRUE(host.runs.empty());
  // Without a bot area compiler the script is not the preset's.
  host.paths[kBspc] = PathState::kMissing;
  // The script is still held elsewhere at this point; the compile completes because it no longer
  // asks for it.
  compile(5);
  EXPECT_TRUE(completed);
}

TEST_F(BotStageTest, AMapAnotherRunCompilesStopsThePresetBeforeAnythingElse) {
  host.heldElsewhere.insert(kMapPath);
  EXPECT_EQ(compile(1),
            "\r\nCompiling box stopped: box.map is being compiled by another run of the tool; "
            "compile again when it has ended.\r\n\r\n");
  EXPECT_FALSE(completed);
  // The attempt to hold the map is the sole event: no script was held, read, written or run after
  // it.
  EXPECT_EQ(host.events, std::vector<std::string>{"hold map " + kMapPath});
  EXPECT_EQ(compile_.firstWrite(), std::nullopt);

  // One the system cannot hold, as a missing map, is compiled unheld.
  host = FakeScriptHost();
  // Unlike heldElsewhere, this says that the hold is impossible, not that another run has it, and
  // so it does not stop the preset.
  host.unholdable.insert(kMapPath);
  compile(1);
  EXPECT_TRUE(completed);
  // Preset 1 has a single stage, so one run shows that it went through.
  EXPECT_EQ(host.runs.size(), 1U);
}

TEST_F(BotStageTest, TheFirstWriteOfAStepIsTheTimeOfItsFirstScript) {
  // The BSP script gets 7 and any other 8, so the answer 7 can only be the time of the first one
  // written.
  host.onWrite = [&](const std::string& name) {
    host.times[name] = name == "zelkcbsp.bat" ? 7 : 8;
  };
  compile(3);
  EXPECT_EQ(compile_.firstWrite(), 7);
  // Nothing written, nothing known: the BSP script could not be.
  host.unwritable["zelkcbsp.bat"] = EACCES;
  compile(3);
  EXPECT_EQ(compile_.firstWrite(), std::nullopt);
}

}  // namespace
