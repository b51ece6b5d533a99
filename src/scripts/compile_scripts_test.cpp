#include "scripts/compile_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "fakes/fake_script_host.h"
#include "fakes/fake_streams.h"
#include "scripts/game_paths.h"

namespace {

const std::string kDir = R"(C:\Quake III Arena)";
const std::string kMap = "mymap";

const std::string kBspText =
    R"("C:\Quake III Arena\tools\q3map.exe" "C:\Quake III Arena\korvadune\maps\mymap.map")";
const std::string kFastvisText =
    R"( "C:\Quake III Arena\tools\q3map.exe" "-vis" "-fast" "C:\Quake III Arena\korvadune\maps\mymap.map")";
const std::string kVisText =
    R"( "C:\Quake III Arena\tools\q3map.exe" "-vis" "C:\Quake III Arena\korvadune\maps\mymap.map")";
const std::string kLightText =
    R"( "C:\Quake III Arena\tools\q3map.exe" "-light" "C:\Quake III Arena\korvadune\maps\mymap.map")";
const std::string kLightExtraText =
    R"( "C:\Quake III Arena\tools\q3map.exe" "-light" "-extra" "C:\Quake III Arena\korvadune\maps\mymap.map")";

const std::string kCannotCompile =
    "\r\nCannot compile: a map name or Quake III Arena directory may not contain a double "
    "quote.\r\n";

class CompileScriptsTest : public ::testing::Test {
 protected:
  // Everything the console has shown, pending output included.
  std::string shown() {
    console.flushOutput();
    return output.all();
  }

  FakeInput input;
  FakeOutput output;
  Console console{input, output};
  FakeScriptHost host;
  CompileScripts compile{console, host, DirectorySource::kStored};
};

struct PresetCase {
  std::int32_t option;
  std::vector<std::pair<std::string, std::string>> scripts;  // name and text, in order
  std::string selection;                                     // as it reaches the console
  std::string completion;
};

const PresetCase kWorkedExample[] = {
    // Preset 1 names the map once and starts its completion without a line feed.
    {1,
     {{"zelkcbsp.bat", kBspText}},
     "\r\nBSP option selected...\r\n",
     "Finished compiling mymap into .bsp format.\r\n\r\n"},
    {2,
     {{"zelkcbsp.bat", kBspText}, {"zelkcfastvis.bat", kFastvisText}},
     "\r\nBSP-Fastvis option selected...\r\n",
     "\r\nFinished compiling mymap into mymap.bsp with a fastvis performed.\r\n\r\n"},
    {3,
     {{"zelkcbsp.bat", kBspText}, {"zelkcvis.bat", kVisText}},
     "\r\nBSP-Vis option selected...\r\n",
     "\r\nFinished compiling mymap into mymap.bsp with a full vis performed.\r\n\r\n"},
    {4,
     {{"zelkcbsp.bat", kBspText}, {"zelkcvis.bat", kVisText}, {"zelkclight.bat", kLightText}},
     "\r\nBSP-Vis-Light option selected...\r\n",
     "\r\nFinished compiling mymap into mymap.bsp with a full vis and light performed.\r\n\r\n"},
    // Preset 5 breaks its completion line after "full vis".
    {5,
     {{"zelkcbsp.bat", kBspText}, {"zelkcvis.bat", kVisText}, {"zelkclight.bat", kLightExtraText}},
     "\r\nBSP-Vis-Light -extra option selected...\r\n",
     "\r\nFinished compiling mymap into mymap.bsp with a full vis\r\nand light -extra "
     "performed.\r\n\r\n"},
};

const std::string kCompiler = R"(C:\Quake III Arena\tools\q3map.exe)";
const std::string kMapPath = R"(C:\Quake III Arena\korvadune\maps\mymap.map)";

// What a preset does on the host: the map held, then every script, the compiler read for its
// kind, every write, then `runs` runs in one step (none and no step when `runs` is 0), each script
// let go once its run has ended; those that did not run are let go at the end, the last first,
// and the map last.
std::vector<std::string> expectedEvents(const PresetCase& preset, std::size_t runs) {
  std::vector<std::string> events{"hold map " + kMapPath};
  for (const auto& script : preset.scripts) events.push_back("hold " + script.first);
  events.push_back("read " + kCompiler);
  for (const auto& script : preset.scripts) events.push_back("write " + script.first);
  if (runs > 0) {
    events.emplace_back("begin step");
    for (std::size_t i = 0; i < runs; ++i) {
      events.push_back("run " + preset.scripts[i].first);
      events.push_back("release " + preset.scripts[i].first);
    }
    events.emplace_back("end step");
  }
  for (std::size_t i = preset.scripts.size(); i-- > runs;) {
    events.push_back("release " + preset.scripts[i].first);
  }
  events.push_back("release map " + kMapPath);
  return events;
}

TEST(CompileScriptsPresets, WorkedExampleWritesAllScriptsThenRunsThemBetweenTheMessages) {
  for (const PresetCase& preset : kWorkedExample) {
    SCOPED_TRACE(preset.option);
    FakeInput input;
    FakeOutput output;
    Console console(input, output);
    FakeScriptHost host;
    std::vector<std::string> shownAtRun;
    host.onRun = [&](const std::string&) { shownAtRun.push_back(output.all()); };

    EXPECT_TRUE(CompileScripts(console, host, DirectorySource::kStored)
                    .compileMap(kDir, kMap, preset.option));
    console.flushOutput();

    EXPECT_EQ(host.events, expectedEvents(preset, preset.scripts.size()));
    ASSERT_EQ(host.runs.size(), preset.scripts.size());
    for (std::size_t i = 0; i < preset.scripts.size(); ++i) {
      EXPECT_EQ(host.runs[i].text, preset.scripts[i].second) << preset.scripts[i].first;
    }
    EXPECT_EQ(host.files.size(), preset.scripts.size());
    // The selection message is on the console before each run, nothing else is added meanwhile.
    EXPECT_EQ(shownAtRun, std::vector<std::string>(preset.scripts.size(), preset.selection));
    EXPECT_EQ(output.all(), preset.selection + preset.completion);
  }
}

TEST(CompileScriptsPresets, TheFirstScriptThatFailsStopsThePresetInPlaceOfTheCompletion) {
  struct Stop {
    const char* what;
    void (*befall)(FakeScriptHost& host, const std::string& script);
    bool beforeAnyRun;       // true: nothing runs; false: the runs end with the failing script
    const char* beforeName;  // the message is "\r\nCompiling mymap stopped: ", these around
    const char* afterName;   // the script's name
  };
  const Stop stops[] = {
      {"exit 1",
       [](FakeScriptHost& h, const std::string& s) {
         h.outcomes[s] = {RunOutcome::Ending::kExited, 1};
       },
       false, "", " ended with exit code 1.\r\n\r\n"},
      // The interpreter's own code for a command it cannot find.
      {"exit 9009",
       [](FakeScriptHost& h, const std::string& s) {
         h.outcomes[s] = {RunOutcome::Ending::kExited, 9009};
       },
       false, "", " ended with exit code 9009.\r\n\r\n"},
      // A crash status reads negative; only Windows shows it in hex
      // (ExitCodesAsTheSystemShowsThem).
      {"crash",
       [](FakeScriptHost& h, const std::string& s) {
         h.outcomes[s] = {RunOutcome::Ending::kExited, -1073741819};
       },
       false, "", " ended with exit code -1073741819.\r\n\r\n"},
      {"signal",
       [](FakeScriptHost& h, const std::string& s) {
         h.outcomes[s] = {RunOutcome::Ending::kSignalled, 9};
       },
       false, "", " was ended by signal 9.\r\n\r\n"},
      {"no interpreter",
       [](FakeScriptHost& h, const std::string& s) {
         h.outcomes[s] = {RunOutcome::Ending::kNoInterpreter, 0};
       },
       false, "no command interpreter could be started to run ", ".\r\n\r\n"},
      // Wine's interpreter ends with 0 after Ctrl+C.
      {"Ctrl+C, exit 0",
       [](FakeScriptHost& h, const std::string& s) { h.interruptedDuring.insert(s); }, false, "",
       " was interrupted.\r\n\r\n"},
      // The key tells more than the code it left behind (Windows: 0xC000013A).
      {"Ctrl+C, signal",
       [](FakeScriptHost& h, const std::string& s) {
         h.interruptedDuring.insert(s);
         h.outcomes[s] = {RunOutcome::Ending::kSignalled, 2};
       },
       false, "", " was interrupted.\r\n\r\n"},
      {"cannot be written",
       [](FakeScriptHost& h, const std::string& s) { h.unwritable[s] = EACCES; }, true, "",
       " could not be written: Permission denied.\r\n\r\n"},
  };
  for (const PresetCase& preset : kWorkedExample) {
    for (std::size_t failing = 0; failing < preset.scripts.size(); ++failing) {
      for (const Stop& stop : stops) {
        const std::string& name = preset.scripts[failing].first;
        SCOPED_TRACE(std::to_string(preset.option) + " " + name + " " + stop.what);
        FakeInput input;
        FakeOutput output;
        Console console(input, output);
        FakeScriptHost host;
        stop.befall(host, name);

        EXPECT_FALSE(CompileScripts(console, host, DirectorySource::kStored)
                         .compileMap(kDir, kMap, preset.option));
        console.flushOutput();

        // Every script is still written first; none after the failing one runs.
        EXPECT_EQ(host.events, expectedEvents(preset, stop.beforeAnyRun ? 0 : failing + 1));
        EXPECT_EQ(output.all(), preset.selection + "\r\nCompiling mymap stopped: " +
                                    stop.beforeName + name + stop.afterName);
      }
    }
  }
}

TEST_F(CompileScriptsTest, TheFirstScriptThatCannotBeWrittenIsNamedAndNoneRuns) {
  host.files["zelkcbsp.bat"] = "old text";
  host.unwritable = {{"zelkcvis.bat", EISDIR}, {"zelkclight.bat", ENOSPC}};

  EXPECT_FALSE(compile.compileMap(kDir, kMap, 4));

  EXPECT_TRUE(host.runs.empty());
  EXPECT_EQ(host.files["zelkcbsp.bat"], kBspText);
  // With the system's reason, so that the author knows what to mend.
  EXPECT_EQ(shown(),
            "\r\nBSP-Vis-Light option selected...\r\n"
            "\r\nCompiling mymap stopped: zelkcvis.bat could not be written: Is a "
            "directory.\r\n\r\n");
}

TEST(CompileScriptsHolds, AScriptAnotherRunHoldsStopsThePresetBeforeAnyIsWritten) {
  struct Case {
    std::set<std::string> heldElsewhere;
    const char* named[5];  // by preset: the first held script of the preset, or null
  };
  const Case cases[] = {
      // Another run's preset 4 or 5 in its vis stage: its BSP script is let go already.
      {{"zelkcvis.bat", "zelkclight.bat"},
       {nullptr, nullptr, "zelkcvis.bat", "zelkcvis.bat", "zelkcvis.bat"}},
      // Only a preset that runs the script finds it held.
      {{"zelkcvis.bat"}, {nullptr, nullptr, "zelkcvis.bat", "zelkcvis.bat", "zelkcvis.bat"}},
      {{"zelkclight.bat"}, {nullptr, nullptr, nullptr, "zelkclight.bat", "zelkclight.bat"}},
      {{"zelkcfastvis.bat"}, {nullptr, "zelkcfastvis.bat", nullptr, nullptr, nullptr}},
      {{"zelkcbsp.bat", "zelkcvis.bat"},
       {"zelkcbsp.bat", "zelkcbsp.bat", "zelkcbsp.bat", "zelkcbsp.bat", "zelkcbsp.bat"}},
  };
  for (const Case& c : cases) {
    for (const PresetCase& preset : kWorkedExample) {
      const char* named = c.named[preset.option - 1];
      SCOPED_TRACE(std::to_string(preset.option) + " " + *c.heldElsewhere.begin());
      FakeInput input;
      FakeOutput output;
      Console console(input, output);
      FakeScriptHost host;
      host.heldElsewhere = c.heldElsewhere;

      const bool completed = CompileScripts(console, host, DirectorySource::kStored)
                                 .compileMap(kDir, kMap, preset.option);
      console.flushOutput();

      if (named == nullptr) {
        EXPECT_TRUE(completed);
        EXPECT_EQ(host.events, expectedEvents(preset, preset.scripts.size()));
        EXPECT_EQ(output.all(), preset.selection + preset.completion);
        continue;
      }
      EXPECT_FALSE(completed);
      // Held up to the one in use, then let go, the last first; nothing read, written or run.
      std::vector<std::string> events{"hold map " + kMapPath};
      std::size_t held = 0;
      while (preset.scripts[held].first != named) {
        events.push_back("hold " + preset.scripts[held++].first);
      }
      events.push_back("hold " + std::string(named));
      while (held-- > 0) events.push_back("release " + preset.scripts[held].first);
      events.push_back("release map " + kMapPath);
      EXPECT_EQ(host.events, events);
      EXPECT_EQ(output.all(), preset.selection + "\r\nCompiling mymap stopped: " + named +
                                  " is in use by another compile in this folder; compile again "
                                  "when it has ended.\r\n\r\n");
    }
  }
}

TEST(CompileScriptsHolds, ScriptsTheSystemCannotHoldAreUsedAsWithoutHolds) {
  for (const PresetCase& preset : kWorkedExample) {
    SCOPED_TRACE(preset.option);
    FakeInput input;
    FakeOutput output;
    Console console(input, output);
    FakeScriptHost host;
    for (const auto& script : preset.scripts) host.unholdable.insert(script.first);

    EXPECT_TRUE(CompileScripts(console, host, DirectorySource::kStored)
                    .compileMap(kDir, kMap, preset.option));
    console.flushOutput();

    EXPECT_EQ(host.runs.size(), preset.scripts.size());
    EXPECT_EQ(output.all(), preset.selection + preset.completion);
  }
}

TEST(CompileScriptsNames, ANameTheGameCannotLoadIsToldBeforeTheBlankLineThatEndsTheMessage) {
  const std::string note =
      "Note: the game cannot load a map whose name holds \";\" or a character outside ASCII: "
      "rename wip\\a;b.map to wip\\a_b.map and compile it again.\r\n";
  const std::string map = R"(wip\a;b)";
  const std::string lin = R"(C:\Quake III Arena\korvadune\maps\wip\a;b.lin)";
  const std::string mapPath = R"(C:\Quake III Arena\korvadune\maps\wip\a;b.map)";
  const std::string stopped = "\r\nCompiling wip\\a;b stopped: ";
  const std::string leakTail =
      ", beside the map, traces the leak; load it in the map editor as a pointfile.\r\n";
  struct Case {
    const char* what;
    std::int32_t option;
    void (*befall)(FakeScriptHost& host, const std::string& lin, const std::string& map);
    std::string shown;  // after the selection message
  };
  const Case cases[] = {
      {"completed", 4, [](FakeScriptHost&, const std::string&, const std::string&) {},
       "\r\nFinished compiling wip\\a;b into wip\\a;b.bsp with a full vis and light "
       "performed.\r\n" +
           note + "\r\n"},
      // Under the completion's text; preset 1's leak note follows the blank line.
      {"leak at preset 1", 1,
       [](FakeScriptHost& h, const std::string& l, const std::string&) {
         h.paths[l] = PathState::kFile;
       },
       "Finished compiling wip\\a;b into .bsp format.\r\n" + note +
           "\r\nThe map leaks: wip\\a;b.lin" + leakTail + "\r\n"},
      {"leak", 3,
       [](FakeScriptHost& h, const std::string& l, const std::string&) {
         h.paths[l] = PathState::kFile;
       },
       stopped + "the map leaks.\r\nwip\\a;b.lin" + leakTail + note + "\r\n"},
      // Under the line that follows the stop line.
      {"failed stage", 2,
       [](FakeScriptHost& h, const std::string&, const std::string& m) {
         h.outcomes["zelkcfastvis.bat"] = {RunOutcome::Ending::kExited, 1};
         h.paths[m] = PathState::kMissing;
       },
       stopped + "zelkcfastvis.bat ended with exit code 1.\r\nThere is no map at " +
           R"(C:\Quake III Arena\korvadune\maps\wip\a;b.map; the map must be in the )"
           R"(korvadune\maps folder of C:\Quake III Arena, typed by its name alone.)"
           "\r\n" +
           note + "\r\n"},
      {"in use", 5,
       [](FakeScriptHost& h, const std::string&, const std::string&) {
         h.heldElsewhere.insert("zelkcbsp.bat");
       },
       stopped +
           "zelkcbsp.bat is in use by another compile in this folder; compile again when it "
           "has ended.\r\n" +
           note + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInput input;
    FakeOutput output;
    Console console(input, output);
    FakeScriptHost host;
    c.befall(host, lin, mapPath);
    CompileScripts(console, host, DirectorySource::kStored).compileMap(kDir, map, c.option);
    console.flushOutput();
    const std::string shown = output.all();
    EXPECT_EQ(shown.substr(shown.find("...\r\n") + 5), c.shown);
  }
}

TEST_F(CompileScriptsTest, AKeyNotedBetweenTwoScriptsNamesTheOneThatEndedLast) {
  // The key comes once the BSP script has ended, while the tool looks for the leak file.
  host.onLookUp = [&](const std::string&) { host.keyNoted = true; };

  EXPECT_FALSE(compile.compileMap(kDir, kMap, 5));

  EXPECT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(shown(),
            "\r\nBSP-Vis-Light -extra option selected...\r\n"
            "\r\nCompiling mymap stopped: zelkcbsp.bat was interrupted.\r\n\r\n");
}

const std::string kLeakTail =
    ", beside the map, traces the leak; load it in the map editor as a pointfile.\r\n\r\n";

TEST(CompileScriptsLeak, ALeakStopsEveryPresetButBspAloneAfterTheBspScript) {
  for (const PresetCase& preset : kWorkedExample) {
    SCOPED_TRACE(preset.option);
    FakeInput input;
    FakeOutput output;
    Console console(input, output);
    FakeScriptHost host;
    host.paths[R"(C:\Quake III Arena\korvadune\maps\mymap.lin)"] = PathState::kFile;

    const bool completed = CompileScripts(console, host, DirectorySource::kStored)
                               .compileMap(kDir, kMap, preset.option);
    console.flushOutput();

    if (preset.option == 1) {
      // Its .bsp loads in the game: the compile completes, and the note follows.
      EXPECT_TRUE(completed);
      EXPECT_EQ(output.all(),
                preset.selection + preset.completion + "The map leaks: mymap.lin" + kLeakTail);
    } else {
      EXPECT_FALSE(completed);
      EXPECT_EQ(output.all(), preset.selection +
                                  "\r\nCompiling mymap stopped: the map leaks.\r\nmymap.lin" +
                                  kLeakTail);
    }
    EXPECT_EQ(host.runs.size(), 1u);
  }
}

TEST_F(CompileScriptsTest, TheLeakFileIsLookedForWhereTheCompilerWritesIt) {
  struct Case {
    const char* dir;
    const char* map;
    const char* path;  // where the leak file is looked for
    const char* name;  // how the message names it
  };
  const Case cases[] = {
      {R"(C:\Q3)", "leak", R"(C:\Q3\korvadune\maps\leak.lin)", "leak.lin"},
      // The map name's extension is replaced, from its last dot on.
      {R"(C:\Q3)", "leak.map", R"(C:\Q3\korvadune\maps\leak.lin)", "leak.lin"},
      {R"(C:\Q3)", "v1.2.map", R"(C:\Q3\korvadune\maps\v1.2.lin)", "v1.2.lin"},
      // Without ".map" every dot is part of the name.
      {R"(C:\Q3)", "leak.1", R"(C:\Q3\korvadune\maps\leak.1.lin)", "leak.1.lin"},
      // A dot in a folder of the name is no extension.
      {R"(C:\Q3)", R"(old.maps\leak)", R"(C:\Q3\korvadune\maps\old.maps\leak.lin)",
       R"(old.maps\leak.lin)"},
      {R"(C:\Q3)", "old.maps/leak", R"(C:\Q3\korvadune\maps\old.maps/leak.lin)",
       "old.maps/leak.lin"},
      // The path as the interpreter reads it: percent signs single, one backslash at the join.
      {R"(C:\100% Q3\)", "50%off", R"(C:\100% Q3\korvadune\maps\50%off.lin)", "50%off.lin"},
      {R"(C:\Q3\\/)", "leak", R"(C:\Q3\korvadune\maps\leak.lin)", "leak.lin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    host = FakeScriptHost();
    output.writes.clear();
    std::vector<std::string> examined;
    host.onLookUp = [&](const std::string& path) { examined.push_back(path); };
    host.paths[c.path] = PathState::kFile;

    EXPECT_FALSE(compile.compileMap(c.dir, c.map, 3));

    EXPECT_EQ(examined, std::vector<std::string>{c.path});
    EXPECT_NE(shown().find(std::string("stopped: the map leaks.\r\n") + c.name + kLeakTail),
              std::string::npos);
  }
}

TEST_F(CompileScriptsTest, NoLeakIsLookedForAfterABspScriptThatFailedOrWasInterrupted) {
  host.paths[R"(C:\Quake III Arena\korvadune\maps\mymap.lin)"] = PathState::kFile;
  host.outcomes["zelkcbsp.bat"] = {RunOutcome::Ending::kExited, 1};
  EXPECT_FALSE(compile.compileMap(kDir, kMap, 4));
  // The bot area compilers of a final compile; then only the compiler and the map, for what the
  // exit code may be owed to.
  EXPECT_EQ(host.lookedUp,
            (std::vector<std::string>{R"(C:\Quake III Arena\tools\bspc.exe)",
                                      R"(C:\Quake III Arena\tools\mbspc.exe)",
                                      R"(C:\Quake III Arena\tools\q3map.exe)",
                                      R"(C:\Quake III Arena\korvadune\maps\mymap.map)"}));
  host.lookedUp.clear();
  host.outcomes.clear();
  host.interruptedDuring.insert("zelkcbsp.bat");
  EXPECT_FALSE(compile.compileMap(kDir, kMap, 1));
  EXPECT_TRUE(host.lookedUp.empty());
  EXPECT_EQ(shown(),
            "\r\nBSP-Vis-Light option selected...\r\n"
            "\r\nCompiling mymap stopped: zelkcbsp.bat ended with exit code 1.\r\n\r\n"
            "\r\nBSP option selected...\r\n"
            "\r\nCompiling mymap stopped: zelkcbsp.bat was interrupted.\r\n\r\n");
}

TEST_F(CompileScriptsTest, AStageThatExitedWithACodeSaysWhenTheCompilerIsMissing) {
  // As the interpreter reads the scripts: percent signs single, one backslash at the join.
  const std::string compiler = R"(C:\100% Quake\tools\q3map.exe)";
  const std::string noCompiler =
      R"(There is no map compiler at C:\100% Quake\tools\q3map.exe; if C:\100% Quake\/ is not your )"
      "Quake III Arena directory, start the tool again and choose 2 to change it.\r\n";
  struct Case {
    PathState compiler;
    bool told;
  };
  // A folder in its place is missing too; what the system cannot tell claims nothing.
  const Case cases[] = {
      {PathState::kMissing, true}, {PathState::kFile, false}, {PathState::kUnknown, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.compiler));
    host = FakeScriptHost();
    output.writes.clear();
    host.paths[compiler] = c.compiler;
    host.outcomes["zelkcvis.bat"] = {RunOutcome::Ending::kExited, 9009};

    // The directory as typed, trailing separators and all; the path as the scripts name it.
    EXPECT_FALSE(compile.compileMap(R"(C:\100% Quake\/)", kMap, 4));

    // After the exit code, which stays as it is: what happened, then what was found.
    EXPECT_EQ(shown(),
              "\r\nBSP-Vis-Light option selected...\r\n"
              "\r\nCompiling mymap stopped: zelkcvis.bat ended with exit code 9009.\r\n" +
                  (c.told ? noCompiler : "") + "\r\n");
  }
}

TEST_F(CompileScriptsTest, TheCompilerIsLookedForOnlyAfterAStageExitedWithACode) {
  const std::string compiler = R"(C:\Quake III Arena\tools\q3map.exe)";
  const std::pair<const char*, void (*)(FakeScriptHost&)> endings[] = {
      {"completed", [](FakeScriptHost&) {}},
      {"Ctrl+C, exit 1",
       [](FakeScriptHost& h) {
         h.interruptedDuring.insert("zelkcbsp.bat");
         h.outcomes["zelkcbsp.bat"] = {RunOutcome::Ending::kExited, 1};
       }},
      {"signal",
       [](FakeScriptHost& h) {
         h.outcomes["zelkcbsp.bat"] = {RunOutcome::Ending::kSignalled, 9};
       }},
      {"no interpreter",
       [](FakeScriptHost& h) {
         h.outcomes["zelkcbsp.bat"] = {RunOutcome::Ending::kNoInterpreter, 0};
       }},
  };
  for (const auto& [what, befall] : endings) {
    SCOPED_TRACE(what);
    host = FakeScriptHost();
    output.writes.clear();
    host.paths[compiler] = PathState::kMissing;
    befall(host);

    compile.compileMap(kDir, kMap, 1);

    EXPECT_EQ(std::count(host.lookedUp.begin(), host.lookedUp.end(), compiler), 0);
    EXPECT_EQ(shown().find("There is no map compiler"), std::string::npos);
  }
}

TEST(ExitCodeText, ExitCodesAsTheSystemShowsThem) {
  struct Case {
    std::int32_t code;
    bool statusInHex;
    const char* text;
  };
  const Case cases[] = {
      {0, false, "0"},
      {9009, false, "9009"},
      {-1, false, "-1"},
      {-1073741819, false, "-1073741819"},
      // Windows: a negative code is a status, shown as Windows shows it.
      {9009, true, "9009"},
      {2147483647, true, "2147483647"},
      {-1073741819, true, "0xC0000005"},
      {-1073741510, true, "0xC000013A"},
      {-1, true, "0xFFFFFFFF"},
      {-2147483647 - 1, true, "0x80000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exitCodeText(c.code, c.statusInHex), c.text) << c.code << " " << c.statusInHex;
  }
}

TEST_F(CompileScriptsTest, ScriptLengthsFollowDirectoryAndMapLengths) {
  const std::string dir = R"(D:\games\q3)";  // G = 11
  const std::string map = "dm17-remix";      // M = 10
  struct Length {
    std::int32_t option;
    const char* name;
    std::size_t base;
  };
  const Length lengths[] = {
      {1, "zelkcbsp.bat", 37},   {2, "zelkcfastvis.bat", 53}, {3, "zelkcvis.bat", 45},
      {4, "zelkclight.bat", 47}, {5, "zelkclight.bat", 56},
  };
  for (const Length& length : lengths) {
    SCOPED_TRACE(length.name);
    compile.compileMap(dir, map, length.option);
    // And 4 for the ".map" that a name without an extension gets.
    EXPECT_EQ(host.files[length.name].size(), length.base + 2 * dir.size() + map.size() + 4);
    EXPECT_EQ(host.files["zelkcbsp.bat"].size(), 41 + 2 * dir.size() + map.size());
  }
}

TEST_F(CompileScriptsTest, DirectoryIsJoinedByOneBackslashAndOtherCharactersStayPlain) {
  struct TextCase {
    const char* dir;
    const char* map;
    std::int32_t option;
    const char* name;
    std::string text;
  };
  const TextCase cases[] = {
      {R"(C:\Q3)", "mymap", 3, "zelkcvis.bat",
       R"( "C:\Q3\tools\q3map.exe" "-vis" "C:\Q3\korvadune\maps\mymap.map")"},
      // Trailing separators go; two in a row would throw the compiler off.
      {R"(C:\Q3\)", "mymap", 3, "zelkcvis.bat",
       R"( "C:\Q3\tools\q3map.exe" "-vis" "C:\Q3\korvadune\maps\mymap.map")"},
      {R"(C:\Q3\\/)", "mymap", 1, "zelkcbsp.bat",
       R"("C:\Q3\tools\q3map.exe" "C:\Q3\korvadune\maps\mymap.map")"},
      {R"(C:\)", "mymap", 1, "zelkcbsp.bat",
       R"("C:\tools\q3map.exe" "C:\korvadune\maps\mymap.map")"},
      // Not a network path.
      {R"(\)", "mymap", 1, "zelkcbsp.bat", R"("\tools\q3map.exe" "\korvadune\maps\mymap.map")"},
      {"", "mymap", 1, "zelkcbsp.bat", R"("\tools\q3map.exe" "\korvadune\maps\mymap.map")"},
      // Separators inside the directory stay as they are.
      {R"(\\server\q3//x)", "mymap", 1, "zelkcbsp.bat",
       R"("\\server\q3//x\tools\q3map.exe" "\\server\q3//x\korvadune\maps\mymap.map")"},
      // Only "%" and the double quote are treated; the other special characters stay plain.
      {R"(C:\A&B ^ C)", "x|y<z>", 1, "zelkcbsp.bat",
       R"("C:\A&B ^ C\tools\q3map.exe" "C:\A&B ^ C\korvadune\maps\x|y<z>.map")"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.dir);
    compile.compileMap(c.dir, c.map, c.option);
    EXPECT_EQ(host.files[c.name], c.text);
  }
}

TEST_F(CompileScriptsTest, EveryScriptNamesTheMapFileWithAnExtension) {
  // The compiler cuts an extension at the last dot of the whole path, dots in the directory
  // included, so the map path always ends in one of the map's own.
  const std::pair<const char*, const char*> cases[] = {
      {"box", "box.map"},
      {"box.map", "box.map"},
      {"box.MAP", "box.MAP"},
      {"v1.2.map", "v1.2.map"},
      {"ctf.1", "ctf.1.map"},
      {"box.", "box..map"},
      {"box.bsp", "box.bsp.map"},
      {R"(old.maps\box)", R"(old.maps\box.map)"},
      // Doubled after, as everywhere in a script.
      {"50%", "50%%.map"},
  };
  const std::string mapsFolder = R"(C:\Users\john.smith\Q3 1.32\korvadune\maps\)";
  for (const auto& [map, file] : cases) {
    for (const std::int32_t option : {2, 4}) {
      host = FakeScriptHost();
      compile.compileMap(R"(C:\Users\john.smith\Q3 1.32)", map, option);
      ASSERT_EQ(host.files.size(), option == 2 ? 2U : 3U);
      for (const auto& [name, text] : host.files) {
        SCOPED_TRACE(std::string(map) + " " + name);
        EXPECT_EQ(text.substr(text.rfind(" \"") + 2), mapsFolder + file + "\"");
      }
    }
  }
  // Messages, the leak file and the game keep the name as typed or its stem.
  EXPECT_EQ(shown().find(".map.bsp"), std::string::npos);
}

TEST(CompileScriptsStem, CompletionNamesTheBspTheCompilerWrites) {
  struct Case {
    const char* map;
    const char* named;  // what the completion of presets 2 to 5 names after " into "
  };
  const Case cases[] = {
      {"mymap", "mymap"},   {"mymap.map", "mymap"},
      {"v1.2.map", "v1.2"}, {"old.maps\\box", "old.maps\\box"},
      {"50%.map", "50%"},   {"ctf.1", "ctf.1"},
  };
  for (const Case& c : cases) {
    for (const PresetCase& preset : kWorkedExample) {
      SCOPED_TRACE(std::string(c.map) + " " + std::to_string(preset.option));
      FakeInput input;
      FakeOutput output;
      Console console(input, output);
      FakeScriptHost host;
      EXPECT_TRUE(CompileScripts(console, host, DirectorySource::kStored)
                      .compileMap(kDir, c.map, preset.option));
      console.flushOutput();
      // The worked example's completion, with the map as typed and then its stem.
      std::string completion = preset.completion;
      const std::size_t first = completion.find("mymap");
      completion.replace(first, 5, c.map);
      const std::size_t second = completion.find("mymap", first + std::strlen(c.map));
      if (second != std::string::npos) completion.replace(second, 5, c.named);
      EXPECT_EQ(output.all(), preset.selection + completion);
    }
  }
}

TEST_F(CompileScriptsTest, PresetLeavesScriptsItDoesNotWriteAlone) {
  compile.compileMap(kDir, kMap, 4);
  host.events.clear();
  host.runs.clear();

  compile.compileMap(kDir, "other", 2);

  EXPECT_EQ(host.files["zelkcvis.bat"], kVisText);
  EXPECT_EQ(host.files["zelkclight.bat"], kLightText);
  const std::string otherMap = R"(C:\Quake III Arena\korvadune\maps\other.map)";
  EXPECT_EQ(host.events,
            (std::vector<std::string>{
                "hold map " + otherMap, "hold zelkcbsp.bat", "hold zelkcfastvis.bat",
                "read " + kCompiler, "write zelkcbsp.bat", "write zelkcfastvis.bat", "begin step",
                "run zelkcbsp.bat", "release zelkcbsp.bat", "run zelkcfastvis.bat",
                "release zelkcfastvis.bat", "end step", "release map " + otherMap}));
  EXPECT_EQ(
      host.files["zelkcbsp.bat"],
      R"("C:\Quake III Arena\tools\q3map.exe" "C:\Quake III Arena\korvadune\maps\other.map")");
}

TEST_F(CompileScriptsTest, PercentIsDoubledInScriptsButNotInMessages) {
  compile.compileMap(R"(C:\100% Q3)", "50%off", 5);

  EXPECT_EQ(host.files["zelkcbsp.bat"],
            R"("C:\100%% Q3\tools\q3map.exe" "C:\100%% Q3\korvadune\maps\50%%off.map")");
  EXPECT_EQ(host.files["zelkcvis.bat"],
            R"( "C:\100%% Q3\tools\q3map.exe" "-vis" "C:\100%% Q3\korvadune\maps\50%%off.map")");
  EXPECT_EQ(
      host.files["zelkclight.bat"],
      R"( "C:\100%% Q3\tools\q3map.exe" "-light" "-extra" "C:\100%% Q3\korvadune\maps\50%%off.map")");
  EXPECT_EQ(shown(),
            "\r\nBSP-Vis-Light -extra option selected...\r\n"
            "\r\nFinished compiling 50%off into 50%off.bsp with a full vis\r\n"
            "and light -extra performed.\r\n\r\n");
}

TEST_F(CompileScriptsTest, DoubleQuoteInDirectoryOrMapWritesAndRunsNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(C:\Q3" & del x & ")", kMap},
      {kDir, "my\"map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.second);
    for (std::int32_t option = 1; option <= 5; ++option)
      EXPECT_FALSE(compile.compileMap(c.first, c.second, option));
    EXPECT_TRUE(host.events.empty());
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += kCannotCompile;
    EXPECT_EQ(shown(), expected);
    output.writes.clear();
  }
}

// The bytes of a q3map2 build: the switch is in its help text.
const std::string kQ3map2Bytes = std::string("MZ\0\0usage: q3map2 [-fs_basepath <path>]", 39);

TEST_F(CompileScriptsTest, Q3map2IsToldTheGameFolderAndTheModBeforeItsOwnSwitches) {
  // The base as one argument: "%" doubled, no backslash before its closing quote.
  const std::string dir = R"(C:\Q3 100%\)";
  host.programs[R"(C:\Q3 100%\tools\q3map.exe)"] = kQ3map2Bytes;
  const std::string program = R"("C:\Q3 100%%\tools\q3map.exe" "-fs_basepath" "C:\Q3 100%%" )"
                              R"("-fs_game" "korvadune")";
  const std::string map = R"( "C:\Q3 100%%\korvadune\maps\mymap.map")";
  // -meta at the BSP stage only; -super 2 in place of id's -extra.
  const std::string bsp = program + R"( "-meta")" + map;
  const std::pair<std::int32_t, std::vector<std::pair<std::string, std::string>>> cases[] = {
      {1, {{"zelkcbsp.bat", bsp}}},
      {2,
       {{"zelkcbsp.bat", bsp}, {"zelkcfastvis.bat", " " + program + R"( "-vis" "-fast")" + map}}},
      {3, {{"zelkcbsp.bat", bsp}, {"zelkcvis.bat", " " + program + R"( "-vis")" + map}}},
      {4,
       {{"zelkcbsp.bat", bsp},
        {"zelkcvis.bat", " " + program + R"( "-vis")" + map},
        {"zelkclight.bat", " " + program + R"( "-light")" + map}}},
      {5,
       {{"zelkcbsp.bat", bsp},
        {"zelkcvis.bat", " " + program + R"( "-vis")" + map},
        {"zelkclight.bat", " " + program + R"( "-light" "-super" "2")" + map}}},
  };
  for (const auto& [option, scripts] : cases) {
    SCOPED_TRACE(option);
    host.files.clear();
    host.events.clear();
    EXPECT_TRUE(compile.compileMap(dir, kMap, option));
    EXPECT_EQ(host.files, (std::map<std::string, std::string>(scripts.begin(), scripts.end())));
    // Read once, after the holds and before the first script is written.
    const auto read = std::find_if(host.events.begin(), host.events.end(),
                                   [](const std::string& e) { return e.rfind("read ", 0) == 0; });
    ASSERT_NE(read, host.events.end());
    EXPECT_EQ(*read, R"(read C:\Q3 100%\tools\q3map.exe)");
    EXPECT_EQ(*std::next(read), "write zelkcbsp.bat");
    EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(),
                            [](const std::string& e) { return e.rfind("read ", 0) == 0; }),
              1);
  }
}

TEST_F(CompileScriptsTest, AnyOtherCompilerGetsNoneOfTheGamePaths) {
  const std::pair<const char*, const char*> programs[] = {
      {"id's q3map", "MZ\x90usage: q3map [-vis] [-light] [-fast] [-extra] <mapname>"},
      {"another switch only", "-fs_game -fs_base -fs_homepath"},
      {"missing", nullptr},
  };
  for (const auto& [what, bytes] : programs) {
    SCOPED_TRACE(what);
    host = FakeScriptHost();
    if (bytes != nullptr) host.programs[kCompiler] = bytes;
    compile.compileMap(kDir, kMap, 4);
    EXPECT_EQ(host.files["zelkcbsp.bat"], kBspText);
    EXPECT_EQ(host.files["zelkcvis.bat"], kVisText);
    EXPECT_EQ(host.files["zelkclight.bat"], kLightText);
  }
}

TEST_F(CompileScriptsTest, Q3map2AtADriveRootIsToldTheRootItself) {
  const std::pair<const char*, const char*> cases[] = {
      // The doubled backslash reaches the program as one, and the quote still closes.
      {R"(D:\)", R"("D:\tools\q3map.exe" "-fs_basepath" "D:\\" "-fs_game" "korvadune" )"
                 R"("-meta" "D:\korvadune\maps\mymap.map")"},
      {"", R"("\tools\q3map.exe" "-fs_basepath" "\\" "-fs_game" "korvadune" )"
           R"("-meta" "\korvadune\maps\mymap.map")"},
  };
  for (const auto& [dir, text] : cases) {
    SCOPED_TRACE(dir);
    host = FakeScriptHost();
    host.programs[inGameDir(dir, kCompilerPath)] = kQ3map2Bytes;
    compile.compileMap(dir, kMap, 1);
    EXPECT_EQ(host.files["zelkcbsp.bat"], text);
  }
}

TEST_F(CompileScriptsTest, AFailedStageIsExplainedForTheScriptThatFailed) {
  const std::string dot =
      "The map compiler cannot light a map whose name holds a dot: rename arena_v1.2.map to "
      "arena_v1_2.map and compile it again.\r\n";
  struct Case {
    const char* script;
    std::int32_t option;
    std::string told;  // after the stop line
  };
  // The light stage of either preset is told of the dot; vis, which does not open it, is not.
  const Case cases[] = {
      {"zelkcvis.bat", 4, ""}, {"zelkclight.bat", 4, dot}, {"zelkclight.bat", 5, dot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " of preset " + std::to_string(c.option));
    host = FakeScriptHost();
    output.writes.clear();
    host.paths[kCompiler] = PathState::kFile;
    host.outcomes[c.script] = {RunOutcome::Ending::kExited, 1};

    EXPECT_FALSE(compile.compileMap(kDir, "arena_v1.2", c.option));

    const std::string shownText = shown();
    const std::string stop = "\r\nCompiling arena_v1.2 stopped: " + std::string(c.script) +
                             " ended with exit code 1.\r\n" + c.told + "\r\n";
    ASSERT_GE(shownText.size(), stop.size());
    EXPECT_EQ(shownText.substr(shownText.size() - stop.size()), stop);
  }
}

TEST_F(CompileScriptsTest, RunScriptWritesOutPendingOutputFirst) {
  console.print("before\n");
  std::string shownAtRun;
  host.onRun = [&](const std::string&) { shownAtRun = output.all(); };

  runScript(console, host, "zelkcbsp.bat");

  EXPECT_EQ(shownAtRun, "before\r\n");
  EXPECT_EQ(host.events, std::vector<std::string>{"run zelkcbsp.bat"});
}

}  // namespace
