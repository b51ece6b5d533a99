/*
 * Checks how MapCompiler builds a stage's command line, tells the compiler's kind and explains a
 * failed stage. The last two go through FakeScriptHost, which stands in for the system: a test
 * fills its programs or paths, calls MapCompiler, then compares the result and, in places, the
 * recorded reads or lookups. Expected texts are spelled out here instead of being taken from
 * map_compiler.cpp, so changing a message there means changing it here too. Explanations are
 * tested by tables whose rows pin the order of the causes as well as their wording.
 */
#include "scripts/map_compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_script_host.h"
#include "scripts/game_paths.h"

namespace {

// The folder's own name holds "Quake", so id's rule is met here unless the map's name breaks it.
// Rows about a folder without the word use D:\Q3A instead.
const std::string kQ3a = R"(C:\Games\Quake III Arena)";

TEST(MapCompiler, EachKindGetsItsOwnArgumentsAtEachStage) {
  using Line = std::vector<std::string>;
  const std::string compiler = kQ3a + R"(\tools\q3map.exe)";
  const std::string map = kQ3a + R"(\korvadune\maps\box.map)";
  const Line told{compiler, "-fs_basepath", kQ3a, "-fs_game", "korvadune"};
  // Copies the common start, so `told` stays whole for the next row, then adds the switches and
  // puts the map last. For {"-light", "-super", "2"} that makes nine arguments: five from `told`,
  // three switches and the map.
  const auto q3map2 = [&](const Line& switches) {
    Line line = told;
    line.insert(line.end(), switches.begin(), switches.end());
    line.push_back(map);
    return line;
  };
  struct Case {
    Stage stage;
    Line id;
    Line q3map2;
  };
  const Case cases[] = {
      {Stage::kBsp, {compiler, map}, q3map2({"-meta"})},
      {Stage::kFastvis, {compiler, "-vis", "-fast", map}, q3map2({"-vis", "-fast"})},
      {Stage::kVis, {compiler, "-vis", map}, q3map2({"-vis"})},
      {Stage::kLight, {compiler, "-light", map}, q3map2({"-light"})},
      {Stage::kLightExtra, {compiler, "-light", "-extra", map}, q3map2({"-light", "-super", "2"})},
  };
  for (const Case& c : cases) {
    // The rows share the same expectations, so the stage's number tells which one failed: 3 is
    // kLight.
    SCOPED_TRACE(static_cast<int>(c.stage));
    EXPECT_EQ(MapCompiler(kQ3a, "box", false).commandLine(c.stage), c.id);
    EXPECT_EQ(MapCompiler(kQ3a, "box", true).commandLine(c.stage), c.q3map2);
  }
}

TEST(MapCompiler, TheKindIsReadOnceFromTheCompilersBytes) {
  FakeScriptHost host;
  const std::string compiler = kQ3a + R"(\tools\q3map.exe)";
  // The host has been given no program yet, so the mark is not found and the kind falls back to
  // id's q3map.
  EXPECT_FALSE(MapCompiler::read(host, kQ3a, "box").q3map2());
  host.programs[compiler] = "MZ usage: q3map [-vis] [-light] [-extra]";
  EXPECT_FALSE(MapCompiler::read(host, kQ3a, "box").q3map2());
  host.programs[compiler] = "MZ usage: q3map2 [-fs_basepath <path>]";
  // The directory ends in a separator this time, yet the path below must come out the same as
  // without it.
  const MapCompiler read = MapCompiler::read(host, kQ3a + "\\", "box");
  EXPECT_TRUE(read.q3map2());
  EXPECT_EQ(read.path(), compiler);
  // One event for each of the three calls to read(), the one that found no program included.
  // Asking for q3map2() or path() afterwards must not touch the host again.
  EXPECT_EQ(host.events, std::vector<std::string>(3, "read " + compiler));
}

// explainFailure returns at the first cause that fits: compiler missing, map missing, dot in the
// name at a light stage, then id's "quake" rule. Several rows have two causes at once, so
// reordering the checks breaks them.
TEST(MapCompiler, AFailedStageIsExplainedByTheFirstCauseTheSystemCanTell) {
  const std::string noCompiler =
      R"(There is no map compiler at C:\Games\Quake III Arena\tools\q3map.exe; if C:\Games\Quake )"
      "III Arena is not your Quake III Arena directory, start the tool again and choose 2 to "
      "change it.\n";
  const std::string noMap =
      R"(There is no map at C:\Games\Quake III Arena\korvadune\maps\box.map; the map must be in )"
      R"(the korvadune\maps folder of C:\Games\Quake III Arena, typed by its name alone.)"
      "\n";
  // The rows supply the two names and the " to " between them.
  const std::string dot = "The map compiler cannot light a map whose name holds a dot: rename ";
  const std::string dotEnd = " and compile it again.\n";
  const std::string quakeInName =
      "The map compiler finds the Quake III Arena directory by the last \"quake\" in the map's "
      "path, and the map's name holds one: give the map a name without \"quake\".\n";
  const std::string quakeRule =
      "The map compiler finds the Quake III Arena directory by the last \"quake\" in the map's "
      "path, so it must be in the name of ";
  const std::string quakeRuleEnd =
      " itself: give that folder a name with \"quake\" in it, and the map a name without.\n";
  constexpr PathState kFile = PathState::kFile;
  constexpr PathState kMissing = PathState::kMissing;
  // kUnknown is not kMissing, so it passes both missing checks. For the compiler it is not kFile
  // either, so the "quake" rule is not judged.
  constexpr PathState kUnknown = PathState::kUnknown;
  struct Case {
    const char* dir;
    const char* map;
    Stage stage;
    PathState compiler;
    PathState mapFile;
    bool q3map2;
    // Empty when no cause is known.
    std::string told;
  };
  // The dot check compares the first dot with the length of the name less its extension.
  // "ctf.1.MAP" has nine characters, so a stem of five; its dot at 3 lies inside and becomes "_".
  // In "box.map" the first dot is at 3 and the stem is three long, so nothing is reported.
  const Case cases[] = {
      // The compiler first, then the map, at any stage and for either kind.
      {kQ3a.c_str(), "box", Stage::kLight, kMissing, kMissing, false, noCompiler},
      {kQ3a.c_str(), "box", Stage::kBsp, kFile, kMissing, false, noMap},
      {kQ3a.c_str(), "box", Stage::kFastvis, kUnknown, kMissing, true, noMap},
      {kQ3a.c_str(), "box", Stage::kVis, kFile, kMissing, true, noMap},
      {kQ3a.c_str(), "box", Stage::kLightExtra, kFile, kMissing, false, noMap},
      {R"(C:\Games\Quake III Arena\)", "box.map", Stage::kLight, kFile, kMissing, false, noMap},
      // The map before its name's dot, which it would otherwise be told about.
      {kQ3a.c_str(), "arena_v1.2", Stage::kLight, kFile, kMissing, false,
       R"(There is no map at C:\Games\Quake III Arena\korvadune\maps\arena_v1.2.map; the map )"
       R"(must be in the korvadune\maps folder of C:\Games\Quake III Arena, typed by its name )"
       "alone.\n"},
      // A root keeps its separator, as q3map2 is told it; the path is the one the script names.
      {R"(D:\)", "box", Stage::kBsp, kFile, kMissing, false,
       R"(There is no map at D:\korvadune\maps\box.map; the map must be in the korvadune\maps )"
       R"(folder of D:\, typed by its name alone.)"
       "\n"},
      // A dot in the map's own name, less its ".map", defeats light alone, for either kind.
      {kQ3a.c_str(), "arena_v1.2", Stage::kLight, kFile, kFile, false,
       dot + "arena_v1.2.map to arena_v1_2.map" + dotEnd},
      {kQ3a.c_str(), "arena_v1.2.map", Stage::kLightExtra, kFile, kFile, true,
       dot + "arena_v1.2.map to arena_v1_2.map" + dotEnd},
      {kQ3a.c_str(), "ctf.1.MAP", Stage::kLight, kUnknown, kUnknown, false,
       dot + "ctf.1.MAP to ctf_1.MAP" + dotEnd},
      {kQ3a.c_str(), R"(old\a.b.c)", Stage::kLight, kFile, kFile, true,
       dot + "a.b.c.map to a_b_c.map" + dotEnd},
      {kQ3a.c_str(), R"(old.maps\box)", Stage::kLight, kFile, kFile, false, ""},
      {kQ3a.c_str(), "old.maps/box", Stage::kLight, kFile, kFile, false, ""},
      // The name after the last separator: the first would leave "old.maps\box.map".
      {kQ3a.c_str(), R"(a\old.maps\box)", Stage::kLight, kFile, kFile, false, ""},
      {kQ3a.c_str(), "box", Stage::kLight, kFile, kFile, false, ""},
      {kQ3a.c_str(), "arena_v1.2", Stage::kVis, kFile, kFile, false, ""},
      {kQ3a.c_str(), "arena_v1.2", Stage::kBsp, kFile, kFile, true, ""},
      // id's "quake" rule: the map's name, or the game's folder.
      {kQ3a.c_str(), "quakepool", Stage::kBsp, kFile, kFile, false, quakeInName},
      {kQ3a.c_str(), R"(quake\box)", Stage::kBsp, kFile, kFile, false, quakeInName},
      {R"(D:\Q3A)", "quakepool", Stage::kVis, kFile, kFile, false, quakeInName},
      {R"(D:\Q3A\)", "box", Stage::kBsp, kFile, kFile, false,
       quakeRule + R"(D:\Q3A)" + quakeRuleEnd},
      {"D:/Games/Q3A", "box", Stage::kBsp, kFile, kUnknown, false,
       quakeRule + "D:/Games/Q3A" + quakeRuleEnd},
      {kQ3a.c_str(), "box", Stage::kBsp, kFile, kFile, false, ""},
      // A dotted name at light is told first; q3map2 is told the game; a relative directory and
      // a compiler the system cannot tell about claim nothing.
      {R"(D:\Q3A)", "quake.1", Stage::kLight, kFile, kFile, false,
       dot + "quake.1.map to quake_1.map" + dotEnd},
      {kQ3a.c_str(), "quakepool", Stage::kBsp, kFile, kFile, true, ""},
      {R"(D:\Q3A)", "box", Stage::kBsp, kFile, kFile, true, ""},
      {R"(..\..)", "quakepool", Stage::kBsp, kFile, kFile, false, ""},
      {R"(D:\Q3A)", "box", Stage::kBsp, kUnknown, kFile, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " " + c.map + " stage " +
                 std::to_string(static_cast<int>(c.stage)));
    FakeScriptHost host;
    // The keys come from the same helpers as MapCompiler's constructor, because a lookup finds its
    // state only under the identical path. q3map2.exe gets no state here, and the row with a
    // missing compiler expects the plain advice.
    host.paths[inGameDir(c.dir, kCompilerPath)] = c.compiler;
    host.paths[inGameDir(c.dir, kMapsFolder) + mapFile(c.map)] = c.mapFile;
    // The source matters only to the advice on a missing compiler, so one value serves all rows.
    EXPECT_EQ(
        MapCompiler(c.dir, c.map, c.q3map2).explainFailure(host, c.stage, DirectorySource::kStored),
        c.told);
  }
}

// The kind passed in has no effect here: a missing compiler is answered before q3map2_ is looked
// at.
TEST(MapCompiler, AMissingCompilerWithQ3map2BesideItSaysToCopyIt) {
  const std::string compiler = kQ3a + R"(\tools\q3map.exe)";
  const std::string q3map2 = kQ3a + R"(\tools\q3map2.exe)";
  const std::string beside = "There is no map compiler at " + compiler +
                             ", but q3map2.exe is beside it: copy it as q3map.exe.\n";
  const std::string noCompiler = "There is no map compiler at " + compiler + "; if " + kQ3a +
                                 " is not your Quake III Arena directory, start the tool again "
                                 "and choose 2 to change it.\n";
  struct Case {
    PathState q3map2;
    // Refers to the strings above, which outlive the table.
    const std::string& told;
  };
  // A folder by that name is no compiler; what the system cannot tell claims nothing.
  const Case cases[] = {{PathState::kFile, beside},
                        {PathState::kMissing, noCompiler},
                        {PathState::kUnknown, noCompiler}};
  for (const Case& c : cases) {
    // A new host for each row, so lookedUp starts empty and the comparison below sees this call
    // alone.
    FakeScriptHost host;
    host.paths[compiler] = PathState::kMissing;
    host.paths[q3map2] = c.q3map2;
    EXPECT_EQ(
        MapCompiler(kQ3a, "box", false).explainFailure(host, Stage::kVis, DirectorySource::kStored),
        c.told);
    // The compiler is looked up first and q3map2.exe only once it proves missing. The map's path
    // must not appear, since the answer is settled before it would be looked up.
    EXPECT_EQ(host.lookedUp, (std::vector<std::string>{compiler, q3map2}));
  }
}

}  // namespace
