/*
 * Plays whole runs of MainFlow over fake streams, settings, script host and game files, then
 * checks the text shown, the exit status and the scripts that ran. A test sets up the fixture's
 * members first and then calls run(), which builds new streams, a new host and a new console, so
 * one test can make several runs. The settings, the game files and the path states stay as they
 * are between those runs, and a test that loops over cases sets them again itself.
 */
#include "flow/main_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_game_files.h"
#include "fakes/fake_script_host.h"
#include "fakes/fake_settings_file.h"
#include "fakes/fake_streams.h"

namespace {

// Line ends are "\r\n" because this is compared with what reached the output stream.
constexpr const char* kActionMenu =
    "Which action would you like to perform?\r\n1 - Compile a map\r\n2 - Change Q3A dir\r\n"
    "Which num?: ";
constexpr const char* kQuitQuestion = "\r\nWould you like to quit? (y/n): ";

class MainFlowTest : public ::testing::Test {
 protected:
  // With a directory stored, a test starts as a later run; the tests of a first run reset the
  // content.
  MainFlowTest() { settings_.content = "C:\\q3"; }

  // One run of the program over typed lines, each delivered by one fetch as at a console.
  std::string run(std::vector<std::string> typedLines,
                  std::map<std::string, RunOutcome> outcomes = {}) {
    in_ = FakeInput(std::move(typedLines), true);
    // Set only after in_ was replaced, since the assignment above would wipe it.
    in_.alone = alone_;
    out_ = FakeOutput();
    err_ = FakeOutput();
    // The outcomes and paths of before_ are overwritten just below, so a test that sets them there
    // must also pass the outcomes to run() and copy the paths to paths_.
    host_ = before_;
    host_.outcomes = std::move(outcomes);
    host_.paths = paths_;
    // A new console for each run forgets that an earlier input ended. It is a member so that a
    // test can still ask inputEnded() after run() returns.
    console_ = std::make_unique<Console>(in_, out_);
    MainFlow flow(*console_, err_, settings_, host_, files_);
    status_ = flow.run();
    completed_ = status_ == 0;
    return out_.all();
  }

  FakeInput in_;
  bool alone_ = false;
  FakeOutput out_;
  FakeOutput err_;
  // Starts at a value that no run gives, as run() of the flow returns 0 or 1.
  int status_ = -1;
  std::unique_ptr<Console> console_;
  FakeSettingsFile settings_;
  FakeScriptHost before_;  // the host as each run finds it, but for outcomes and paths
  FakeScriptHost host_;
  FakeGameFiles files_;
  std::map<std::string, PathState> paths_;  // what the system says of paths, run after run
  bool completed_ = false;
};

TEST_F(MainFlowTest, SettingsThatCannotBeOpenedEndTheRunWithOneLineOnStandardError) {
  settings_.readerError = EISDIR;
  // The reason comes from strerror, so the expected line follows the wording of the system the
  // test runs on.
  const std::string line =
      "vantorm-map-compiler: cannot open zelkdir.dat: " + std::string(std::strerror(EISDIR)) +
      "\r\n";
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone);
    alone_ = alone;

    // The typed lines would choose a compile if the dialogue began; the empty output shows that it
    // did not.
    EXPECT_EQ(run({"1 mymap 1\n", "y\n"}), "");

    EXPECT_EQ(status_, 1);
    EXPECT_TRUE(host_.events.empty());
    // Alone on its console, the window would close at once: it waits for one line first.
    EXPECT_EQ(err_.all(), alone ? line + "Press Enter to close this window." : line);
    // Only the wait for Enter takes a line, so the second typed line is left even when alone.
    EXPECT_EQ(in_.fetchCount, alone ? 1 : 0);
  }
}

TEST_F(MainFlowTest, AFirstRunWhoseSettingsCannotBeReadBackEndsAfterItsDialogue) {
  // No content makes this a first run. The directory is asked for, storing it fails, and then
  // opening the settings to read them back fails too.
  settings_.content.reset();
  settings_.writerError = EACCES;
  settings_.readerError = EACCES;
  const std::string shown = run({"C:\\q3\n", "1 mymap 1\n"});
  // The failed store is told within the dialogue, on the output; the failed opening that ends the
  // run goes to standard error. The second typed line is never acted on, as no menu appears.
  EXPECT_EQ(shown,
            "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
            "Please enter your Quake III Arena directory.\r\nDirectory: "
            "The directory could not be stored in zelkdir.dat: Permission denied.\r\n");
  EXPECT_EQ(err_.all(), "vantorm-map-compiler: cannot open zelkdir.dat: " +
                            std::string(std::strerror(EACCES)) + "\r\n");
  EXPECT_EQ(status_, 1);
}

TEST_F(MainFlowTest, EndOfInputEndsTheRunWithoutActingOnAMissingAnswer) {
  // Each session stops at a different prompt; the quit question's answer never came, so the
  // launch and a further cycle must not happen either.
  const std::vector<std::vector<std::string>> sessions = {
      {},
      {"2\n"},
      {"1\n"},
      {"1\n", "mymap\n"},
      {"1\n", "mymap\n", "1\n"},
      {"1\n", "mymap\n", "1\n", "y\n"},
      {"1\n", "mymap\n", "1\n", "n\n", "?\n"},
  };
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.size());
    const std::string shown = run(session);
    EXPECT_TRUE(console_->inputEnded());
    // Whichever prompt was left open, its line is ended before the program goes.
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    // Nothing was fetched again after the end.
    EXPECT_EQ(in_.fetchCount, static_cast<int>(session.size()) + 1);
    // The fourth line answers the run question, after the action, the map name and the preset; the
    // size is tested first because shorter sessions have no such line.
    const bool launched = session.size() >= 4 && session[3] == "y\n";
    const auto runmaps = std::count_if(host_.runs.begin(), host_.runs.end(),
                                       [](const auto& r) { return r.name == "runmap.bat"; });
    EXPECT_EQ(runmaps, launched ? 1 : 0);
  }
}

TEST_F(MainFlowTest, ANonNumberCountsAsZeroAndItsLineIsDropped) {
  // "one" counts as 0 and takes "1 2" away with it. The second line answers two prompts, the
  // action and the map name, and "zero" counts as 0, which is quit at the compile menu.
  const std::string shown = run({"one 1 2\n", "1 mymap\n", "zero\n"});
  EXPECT_EQ(shown.find(kActionMenu), 0U);
  EXPECT_NE(shown.find("\r\nYour selection was not valid, please try again.\r\n"),
            std::string::npos);
  // The 1 on the dropped line did not choose the compile; the next line did, and the word at
  // the compile menu quit.
  EXPECT_EQ(in_.fetchCount, 3);
  EXPECT_TRUE(host_.runs.empty());
  EXPECT_FALSE(console_->inputEnded());
}

TEST_F(MainFlowTest, ANonNumberAtTheCompileMenuQuitsWithoutWaitingForMore) {
  run({"1 mymap abc"});  // the line is not complete yet
  // Waiting for the rest of the line would have cost a second fetch and met the end of the input.
  EXPECT_EQ(in_.fetchCount, 1);
  EXPECT_FALSE(console_->inputEnded());
  EXPECT_TRUE(host_.runs.empty());
}

TEST_F(MainFlowTest, AnInvalidQuitAnswerIsAskedAgainUntilAValidOne) {
  // Answers are single characters that may share a line: after the "n" to the run question, a, b
  // and c are each refused, and N is the fourth answer. The run then goes straight on to the next
  // map name, "other", and its 0 quits.
  run({"1 mymap 1\n", "n\n", "a b c\n", "N\n", "other 0\n"});
  const std::string shown = out_.all();
  std::size_t asked = 0;
  for (std::size_t at = shown.find(kQuitQuestion); at != std::string::npos;
       at = shown.find(kQuitQuestion, at + 1)) {
    ++asked;
  }
  EXPECT_EQ(asked, 4U);
  EXPECT_FALSE(console_->inputEnded());
}

TEST_F(MainFlowTest, AStoppedOrRefusedCompileFailsTheRunAndTheQuestionsFollow) {
  const RunOutcome exited1{RunOutcome::Ending::kExited, 1};
  struct Case {
    std::vector<std::string> typed;
    std::map<std::string, RunOutcome> outcomes;
    std::string shown;  // must appear in the transcript
    bool completed;
  };
  // In each case the first line gives the action, the map and the preset, the second answers the
  // run question and the third the quit question, where a no leads to another map. The third case
  // is refused for the quote in its map name. The last one completes both compiles, so the run
  // succeeds.
  const Case cases[] = {
      {{"1 mymap 3\n", "y\n", "y\n"},
       {{"zelkcvis.bat", exited1}},
       "\r\nCompiling mymap stopped: zelkcvis.bat ended with exit code 1.\r\n\r\n"
       "Would you like to run your map in Vantorm? (y/n): \r\n"
       "\r\nWould you like to quit? (y/n): ",
       false},
      // A good compile later in the run does not make up for the stopped one.
      {{"1 mymap 3\n", "n\n", "n\n", "other 1\n", "n\n", "y\n"},
       {{"zelkcvis.bat", exited1}},
       "Finished compiling other into .bsp format.",
       false},
      {{"1 my\"map 1\n", "n\n", "y\n"}, {}, "\r\nCannot compile:", false},
      {{"1 mymap 5\n", "n\n", "n\n", "other 2\n", "n\n", "y\n"}, {}, "other.bsp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed[0]);
    const std::string shown = run(c.typed, c.outcomes);
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    // The status covers the whole run, so one compile that stopped is enough to make it 1.
    EXPECT_EQ(completed_, c.completed);
    // A yes at the run question starts the game whatever became of the compile.
    const bool launched = std::any_of(host_.runs.begin(), host_.runs.end(),
                                      [](const auto& r) { return r.name == "runmap.bat"; });
    EXPECT_EQ(launched, c.typed[1] == "y\n");
  }
}

// Each mishap is played twice, with and without a .bsp already in the maps folder, because the
// note depends on both the compile's result and that file.
TEST_F(MainFlowTest, AYesAfterACompileThatDidNotCompleteSaysWhatTheGameFinds) {
  const std::string bsp = R"(C:\q3\korvadune\maps\mymap.bsp)";
  const std::string earlier =
      "Note: this compile of mymap did not complete, so the game starts on the mymap.bsp of an "
      "earlier one.\r\n";
  const std::string none = "Note: there is no mymap.bsp, so the game will not find the map.\r\n";
  // The compile is taken for leaking when this file is there afterwards.
  const std::string lin = R"(C:\q3\korvadune\maps\mymap.lin)";
  struct Case {
    const char* what;
    const char* preset;
    // A plain function pointer, so the lambdas below can capture nothing and get the path of the
    // .lin file as an argument.
    void (*befall)(FakeScriptHost& host, const std::string& lin);
    bool completed;
  };
  const Case cases[] = {
      {"a failed stage", "4",
       [](FakeScriptHost& h, const std::string&) {
         h.outcomes["zelkcvis.bat"] = {RunOutcome::Ending::kExited, 1};
       },
       false},
      {"a leak", "4",
       [](FakeScriptHost& h, const std::string& l) { h.paths[l] = PathState::kFile; }, false},
      {"a script in use", "4",
       [](FakeScriptHost& h, const std::string&) { h.heldElsewhere.insert("zelkcvis.bat"); },
       false},
      {"a script not written", "2",
       [](FakeScriptHost& h, const std::string&) { h.unwritable["zelkcbsp.bat"] = EACCES; }, false},
      {"Ctrl+C", "3",
       [](FakeScriptHost& h, const std::string&) { h.interruptedDuring.insert("zelkcvis.bat"); },
       false},
      // The leak note of a BSP compile is no stop: its map loads.
      {"preset 1's leak", "1",
       [](FakeScriptHost& h, const std::string& l) { h.paths[l] = PathState::kFile; }, true},
      {"completed", "5", [](FakeScriptHost&, const std::string&) {}, true},
  };
  for (const Case& c : cases) {
    for (const PathState state : {PathState::kFile, PathState::kMissing}) {
      SCOPED_TRACE(std::string(c.what) + (state == PathState::kFile ? ", earlier" : ", none"));
      settings_ = FakeSettingsFile();
      settings_.content = "C:\\q3";
      before_ = FakeScriptHost();
      c.befall(before_, lin);
      // run() gives the host paths_ and not before_.paths, so what the mishap put there is carried
      // over before the .bsp is added.
      paths_ = before_.paths;
      paths_[bsp] = state;
      std::string shownAtLaunch;
      // Copies the output at the moment the game is started, which proves that the note comes
      // before the launch and not merely somewhere in the transcript.
      before_.onRun = [&](const std::string& name) {
        if (name == "runmap.bat") shownAtLaunch = out_.all();
      };

      const std::string shown =
          run({std::string("1 mymap ") + c.preset + "\n", "y\n", "y\n"}, before_.outcomes);

      // A completed compile gets no note even where the .bsp is missing.
      const std::string note = c.completed ? "" : state == PathState::kFile ? earlier : none;
      const std::string question = "Would you like to run your map in Vantorm? (y/n): \r\n";
      // Must hold before the next line, which counts its position from where the question was
      // found.
      ASSERT_NE(shownAtLaunch.find(question), std::string::npos) << shown;
      // Nothing but the note may stand between the answered question and the launch.
      EXPECT_EQ(shownAtLaunch.substr(shownAtLaunch.find(question) + question.size()), note);
      EXPECT_EQ(completed_, c.completed);
    }
  }
}

TEST_F(MainFlowTest, ALaterRunChecksTheStoredDirectoryOnceBeforeItsFirstMenu) {
  const std::string compiler = R"(C:\q3\tools\q3map.exe)";
  const std::string q3map2 = R"(C:\q3\tools\q3map2.exe)";
  const std::string noCompiler =
      "Note: there is no tools\\q3map.exe in C:\\q3; if that is not your Quake III Arena "
      "directory, choose 2 to change it.\r\n";
  const std::string noDirectory =
      "Note: no Quake III Arena directory is set; choose 2 to enter it.\r\n";
  const std::string notValid = "\r\nYour selection was not valid, please try again.\r\n";
  struct Case {
    const char* stored;
    PathState compiler;
    std::string note;
  };
  const Case cases[] = {
      {"C:\\q3", PathState::kMissing, noCompiler},
      {"C:\\q3", PathState::kFile, ""},
      // What the system cannot tell claims nothing.
      {"C:\\q3", PathState::kUnknown, ""},
      {"", PathState::kMissing, noDirectory},
      {" \r\n", PathState::kMissing, noDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(static_cast<int>(c.compiler)));
    settings_ = FakeSettingsFile();
    settings_.content = c.stored;
    // paths_ outlives each run, so every case writes this entry anew.
    paths_[compiler] = c.compiler;

    // A second pass of the menu, after a wrong number, checks nothing.
    const std::string shown = run({"7\n", "1 mymap 0\n"});

    // Compares only the start of the transcript: the note once, the menu, the refusal of 7, and
    // the menu again with no second note.
    EXPECT_EQ(shown.substr(0, c.note.size() + notValid.size() + 2 * std::strlen(kActionMenu)),
              c.note + kActionMenu + notValid + kActionMenu);
    // q3map2 by its own name only where the compiler is missing.
    std::vector<std::string> lookedUp;
    // A stored text that starts with C stands for the cases with a directory; an empty or blank
    // one must look nothing up.
    if (*c.stored == 'C') lookedUp.push_back(compiler);
    // A state of kUnknown does not lead to the second lookup; only a compiler known to be missing
    // does.
    if (*c.stored == 'C' && c.compiler == PathState::kMissing) lookedUp.push_back(q3map2);
    EXPECT_EQ(host_.lookedUp, lookedUp);
  }
}

TEST_F(MainFlowTest, AFirstRunChecksOnlyWhatWasTyped) {
  const std::string compiler = R"(C:\q3\tools\q3map.exe)";
  paths_[compiler] = PathState::kMissing;
  const std::string firstRun =
      "\r\nThis is your first time running the Vantorm Map Compiler.\r\n"
      "Please enter your Quake III Arena directory.\r\nDirectory: ";
  const std::string noCompiler =
      "Note: there is no tools\\q3map.exe in C:\\q3; if that is not your Quake III Arena "
      "directory, choose 2 to change it.\r\n";
  settings_.content.reset();
  // The typed quotes are gone from the directory in the note and from the paths looked up. The 0
  // is no valid action, but only the text up to the first menu is compared.
  EXPECT_EQ(run({"\"C:\\q3\"\n", "0\n"})
                .substr(0, firstRun.size() + noCompiler.size() + std::strlen(kActionMenu)),
            firstRun + noCompiler + kActionMenu);
  // One lookup of each name shows that the directory is not checked again when it is read back
  // from the settings.
  EXPECT_EQ(host_.lookedUp, (std::vector<std::string>{compiler, R"(C:\q3\tools\q3map2.exe)"}));

  // Ended before anything was typed: nothing to check, and nothing said.
  settings_.content.reset();
  EXPECT_EQ(run({}), firstRun + "\r\n");
  EXPECT_TRUE(host_.lookedUp.empty());
}

}  // namespace
