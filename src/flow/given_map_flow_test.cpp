#include "flow/given_map_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_game_files.h"
#include "fakes/fake_script_host.h"
#include "fakes/fake_streams.h"
#include "fakes/map_bytes.h"
#include "flow/command_line.h"

namespace {

const std::string kGameDir = R"(C:\Games\Quake III Arena)";
const std::string kMapsFolder = kGameDir + R"(\korvadune\maps)";
const std::string kMap = kMapsFolder + R"(\wip\box.map)";
const std::string kCompilerPath = kGameDir + R"(\tools\q3map.exe)";
const std::string kCompileMenu =
    "\r\nSelect the number for the compile you wish to perform or press \"0\" to quit.\r\n"
    "0 - Quit\r\n1 - BSP\r\n2 - BSP-Fastvis\r\n3 - BSP-Vis\r\n"
    "4 - BSP-Vis-Light (Final compile)\r\n5 - BSP-Vis-Light -extra\r\nWhich num?: ";
const std::string kRunQuestion = "Would you like to run your map in Vantorm? (y/n): ";
const std::string kPressEnter = "Press Enter to close this window.";

class GivenMapFlowTest : public ::testing::Test {
 protected:
  GivenMapFlowTest() { host_.paths[kMap] = PathState::kFile; }

  // One run on `arguments`, the typed lines each delivered by one fetch as at a console.
  int run(const std::vector<std::string>& arguments, std::vector<std::string> typed = {}) {
    in_ = FakeInput(std::move(typed), true);
    in_.alone = alone_;
    Console console(in_, out_);
    std::vector<Argument> given;
    for (const std::string& argument : arguments) given.push_back({argument});
    const int status = GivenMapFlow(console, err_, host_, files_).run(readCommandLine(given));
    console.flushOutput();
    return status;
  }

  std::vector<std::string> ran() const {
    std::vector<std::string> names;
    for (const auto& r : host_.runs) names.push_back(r.name);
    return names;
  }

  FakeInput in_;
  bool alone_ = false;
  FakeOutput out_;
  FakeOutput err_;
  FakeScriptHost host_;
  FakeGameFiles files_;
};

TEST_F(GivenMapFlowTest, APresetCompilesTheMapInItsMapsFolderWithoutAsking) {
  EXPECT_EQ(run({"--preset", "4", "--no-run", kMap}), 0);

  // Entered before anything is written, and the scripts name the map as typed at the prompt.
  EXPECT_EQ(host_.events.front(), "enter " + kMapsFolder);
  EXPECT_EQ(host_.files["zelkcbsp.bat"],
            "\"" + kCompilerPath + "\" \"" + kMapsFolder + "\\wip\\box.map\"");
  EXPECT_EQ(ran(), (std::vector<std::string>{"zelkcbsp.bat", "zelkcvis.bat", "zelkclight.bat"}));
  EXPECT_EQ(out_.all(),
            "\r\nBSP-Vis-Light option selected...\r\n"
            "\r\nFinished compiling wip\\box.map into wip\\box.bsp with a full vis and light "
            "performed.\r\n\r\n");
  EXPECT_EQ(err_.all(), "");
  EXPECT_EQ(in_.fetchCount, 0);
}

TEST_F(GivenMapFlowTest, ARelativeMapIsFoundFromTheWorkingFolder) {
  host_.paths["..\\wip\\box.map"] = PathState::kFile;
  host_.fullPaths["..\\wip\\box.map"] = kMap;
  EXPECT_EQ(run({"--preset", "1", "--no-run", "..\\wip\\box.map"}), 0);
  EXPECT_EQ(host_.events.front(), "enter " + kMapsFolder);
  EXPECT_EQ(host_.files["zelkcbsp.bat"],
            "\"" + kCompilerPath + "\" \"" + kMapsFolder + "\\wip\\box.map\"");
}

TEST_F(GivenMapFlowTest, AMapOrCommandLineThatIsRefusedEndsWithOneLineAndStatus2) {
  const std::string program = "vantorm-map-compiler: ";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    void (*befall)(FakeScriptHost& host);
    std::string line;
  };
  const Case cases[] = {
      {"no map",
       {"C:\\Q3\\korvadune\\maps\\none.map"},
       [](FakeScriptHost&) {},
       program + "there is no map at C:\\Q3\\korvadune\\maps\\none.map.\r\n"},
      // A folder in its place, and what the system cannot tell, are no map.
      {"a folder",
       {kMap},
       [](FakeScriptHost& h) { h.paths[kMap] = PathState::kMissing; },
       program + "there is no map at " + kMap + ".\r\n"},
      {"unknown",
       {kMap},
       [](FakeScriptHost& h) { h.paths[kMap] = PathState::kUnknown; },
       program + "there is no map at " + kMap + ".\r\n"},
      {"not in korvadune\\maps",
       {"box.map"},
       [](FakeScriptHost& h) {
         h.paths["box.map"] = PathState::kFile;
         h.fullPaths["box.map"] = R"(C:\Games\Quake III Arena\baseq3\maps\box.map)";
       },
       program +
           "box.map is not in the korvadune\\maps folder of a Quake III Arena directory.\r\n"},
      {"no full path",
       {"box.map"},
       [](FakeScriptHost& h) {
         h.paths["box.map"] = PathState::kFile;
         h.fullPaths["box.map"] = std::nullopt;
       },
       program +
           "box.map cannot be written in the console's code page; rename the folders or the map "
           "with letters it holds.\r\n"},
      {"folder refused",
       {kMap},
       [](FakeScriptHost& h) { h.refusedFolders.insert(kMapsFolder); },
       program + "cannot work in the folder of " + kMap + ".\r\n"},
      {"usage",
       {"--run", "--no-run", kMap},
       [](FakeScriptHost&) {},
       program + "--run and --no-run cannot both be given; try vantorm-map-compiler --help\r\n"},
  };
  for (const Case& c : cases) {
    for (const bool alone : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (alone ? ", alone" : ""));
      host_ = FakeScriptHost();
      host_.paths[kMap] = PathState::kFile;
      c.befall(host_);
      out_ = FakeOutput();
      err_ = FakeOutput();
      alone_ = alone;

      EXPECT_EQ(run(c.arguments, {"\n"}), 2);

      // Alone on its console, as when a map is dropped on it, the window waits for Enter.
      EXPECT_EQ(err_.all(), alone ? c.line + kPressEnter : c.line);
      EXPECT_EQ(in_.fetchCount, alone ? 1 : 0);
      EXPECT_EQ(out_.all(), "");
      EXPECT_TRUE(host_.runs.empty());
      EXPECT_TRUE(host_.files.empty());
    }
  }
}

TEST_F(GivenMapFlowTest, WithoutAPresetTheCompileMenuIsAskedUntilANumberFrom0To5) {
  EXPECT_EQ(run({"--no-run", kMap}, {"9\n", "-1\n", "1\n"}), 0);
  EXPECT_EQ(out_.all().substr(0, 3 * kCompileMenu.size()),
            kCompileMenu + kCompileMenu + kCompileMenu);
  EXPECT_EQ(ran(), std::vector<std::string>{"zelkcbsp.bat"});

  // 0, or a word, which counts as 0, ends the tool; so does the end of the input, which compiled
  // nothing.
  for (const char* typed : {"0\n", "zero\n"}) {
    out_ = FakeOutput();
    EXPECT_EQ(run({kMap}, {typed}), 0) << typed;
    EXPECT_EQ(out_.all(), kCompileMenu);
  }
  out_ = FakeOutput();
  EXPECT_EQ(run({kMap}), 1);
  EXPECT_EQ(out_.all(), kCompileMenu + "\r\n");
  EXPECT_EQ(host_.runs.size(), 1U);

  // 5 is the last preset, not one outside them.
  out_ = FakeOutput();
  host_.runs.clear();
  EXPECT_EQ(run({"--no-run", kMap}, {"5\n"}), 0);
  EXPECT_EQ(out_.all().find(kCompileMenu, 1), std::string::npos);
  EXPECT_EQ(ran(), (std::vector<std::string>{"zelkcbsp.bat", "zelkcvis.bat", "zelkclight.bat"}));
}

TEST_F(GivenMapFlowTest, TheGameStartsAsTheOptionsSayAndNoQuitQuestionFollows) {
  const RunOutcome failed{RunOutcome::Ending::kExited, 1};
  struct Case {
    std::vector<std::string> options;
    bool fails;
    std::vector<std::string> typed;
    bool launched;
    int status;
    const char* map = nullptr;  // when not the usual one
  };
  const std::string unloadable = kMapsFolder + "\\caf\xC3\xA9.map";
  const Case cases[] = {
      {{"--run"}, false, {}, true, 0},
      // Its note has said why the game cannot load it.
      {{"--run"}, false, {}, false, 0, unloadable.c_str()},
      // Only after a compile that completed.
      {{"--run"}, true, {}, false, 1},
      {{"--no-run"}, false, {}, false, 0},
      {{}, false, {"n\n"}, false, 0},
      {{}, false, {"q\n"}, false, 0},
      // Asked, a yes starts it after a compile that did not complete too, with the note.
      {{}, true, {"y\n"}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.options.empty() ? "asked" : c.options[0]) + (c.fails ? ", failed" : ""));
    host_ = FakeScriptHost();
    const std::string map = c.map == nullptr ? kMap : c.map;
    host_.paths[map] = PathState::kFile;
    if (c.fails) host_.outcomes["zelkcbsp.bat"] = failed;
    out_ = FakeOutput();
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--preset", "1", map});

    EXPECT_EQ(run(arguments, c.typed), c.status);

    const std::vector<std::string> runs = ran();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "runmap.bat"), c.launched ? 1 : 0);
    EXPECT_EQ(out_.all().find(kRunQuestion) != std::string::npos, c.options.empty());
    EXPECT_EQ(out_.all().find("quit"), std::string::npos);
  }
}

TEST_F(GivenMapFlowTest, AYesAfterACompileThatDidNotCompleteTellsWhichBspTheGameStartsOn) {
  const std::string bsp = kMapsFolder + R"(\wip\box.bsp)";
  host_.paths[bsp] = PathState::kFile;
  // The BSP stage wrote it, a tick after its script; then light failed.
  host_.onWrite = [&](const std::string& name) { host_.times[name] = 5; };
  host_.onRun = [&](const std::string& name) {
    if (name == "zelkcbsp.bat") host_.times[bsp] = 6;
  };
  host_.outcomes["zelkclight.bat"] = {RunOutcome::Ending::kExited, 1};

  EXPECT_EQ(run({"--preset", "4", kMap}, {"y\n"}), 1);

  EXPECT_NE(out_.all().find("Note: this compile of wip\\box.map did not complete, so the game "
                            "starts on the wip\\box.bsp it wrote before it stopped.\r\n"),
            std::string::npos)
      << out_.all();
  EXPECT_EQ(ran().back(), "runmap.bat");
}

TEST_F(GivenMapFlowTest, PackPacksWhatWasCompiledOrCompilesFirstAndAsksNothing) {
  // Where the pack looks: the game's real folders, joined as the system joins them.
  const std::string bspOnDisk = kGameDir + "/korvadune/maps/wip/box.bsp";
  const std::string pk3OnDisk = kGameDir + "/korvadune/maps/wip/box.pk3";

  // Nothing compiled yet: nothing packed, and no compile unasked.
  EXPECT_EQ(run({"--pack", kMap}), 1);
  EXPECT_EQ(err_.all(),
            "vantorm-map-compiler: there is no wip\\box.bsp to pack; compile wip\\box "
            "first.\r\n");
  EXPECT_EQ(out_.all(), "");
  EXPECT_TRUE(host_.runs.empty());

  // A compile that did not complete packs nothing.
  files_.add(bspOnDisk, MapBytes().bytes());
  err_ = FakeOutput();
  host_.outcomes["zelkcvis.bat"] = {RunOutcome::Ending::kExited, 1};
  EXPECT_EQ(run({kMap, "--pack", "--preset", "3"}), 1);
  EXPECT_EQ(files_.files.count(pk3OnDisk), 0U);
  EXPECT_EQ(err_.all(), "");
  EXPECT_EQ(out_.all().find("Pack"), std::string::npos);

  // One that completed is packed at once: no run question, no menu.
  out_ = FakeOutput();
  host_.outcomes.clear();
  EXPECT_EQ(run({"--pack", "--preset", "1", kMap}), 0);
  const std::string shown = out_.all();
  EXPECT_NE(shown.find("Finished compiling wip\\box.map into .bsp format.\r\n\r\nPacking "
                       "wip\\box into wip\\box.pk3:\r\n  maps/wip/box.bsp\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find(kRunQuestion), std::string::npos);
  EXPECT_EQ(files_.files.count(pk3OnDisk), 1U);
  EXPECT_EQ(err_.all(), "");

  // Alone on its console, it waits for Enter as after a compile.
  alone_ = true;
  out_ = FakeOutput();
  EXPECT_EQ(run({"--pack", kMap}, {"\n"}), 0);
  EXPECT_EQ(out_.all().substr(out_.all().size() - kPressEnter.size()), kPressEnter);
}

TEST_F(GivenMapFlowTest, TheAdviceAfterAMissingProgramNamesThePathAlone) {
  host_.paths[kCompilerPath] = PathState::kMissing;
  host_.paths[kGameDir + R"(\quake3.exe)"] = PathState::kMissing;
  host_.outcomes["zelkcbsp.bat"] = {RunOutcome::Ending::kExited, 9009};
  host_.outcomes["runmap.bat"] = {RunOutcome::Ending::kExited, 9009};

  EXPECT_EQ(run({"--preset", "1", kMap}, {"y\n"}), 1);

  // The map's own path named the directory: there is no other to choose.
  const std::string shown = out_.all();
  EXPECT_NE(shown.find("There is no map compiler at " + kCompilerPath + ".\r\n"), std::string::npos)
      << shown;
  EXPECT_NE(
      shown.find("The map did not run: there is no game at " + kGameDir + "\\quake3.exe.\r\n"),
      std::string::npos)
      << shown;
}

TEST_F(GivenMapFlowTest, AloneOnItsConsoleItWaitsForANewLineAfterTheCompile) {
  alone_ = true;
  // The rest of the answer's line is no Enter pressed after the last line was shown.
  EXPECT_EQ(run({"--preset", "1", kMap}, {"n\n", "\n"}), 0);
  EXPECT_EQ(out_.all().substr(out_.all().size() - kPressEnter.size()), kPressEnter);
  EXPECT_EQ(in_.fetchCount, 2);

  out_ = FakeOutput();
  EXPECT_EQ(run({"--preset", "1", "--no-run", kMap}, {"\n"}), 0);
  EXPECT_EQ(out_.all().substr(out_.all().size() - kPressEnter.size()), kPressEnter);
  EXPECT_EQ(in_.fetchCount, 1);

  // Alone, but with the input ended: no Enter can come, so none is asked for.
  out_ = FakeOutput();
  EXPECT_EQ(run({"--preset", "1", kMap}), 0);
  EXPECT_EQ(out_.all().find(kPressEnter), std::string::npos);

  // Not alone, as in an editor's build window: it ends at once.
  alone_ = false;
  out_ = FakeOutput();
  EXPECT_EQ(run({"--preset", "1", "--no-run", kMap}, {"\n"}), 0);
  EXPECT_EQ(out_.all().find(kPressEnter), std::string::npos);
  EXPECT_EQ(in_.fetchCount, 0);
}

}  // namespace
