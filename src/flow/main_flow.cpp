#include "flow/main_flow.h"

#include <cstring>

#include "console/console.h"
#include "flow/questions.h"
#include "scripts/game_paths.h"
#include "scripts/script_host.h"

namespace {

constexpr const char* kActionMenu =
    "Which action would you like to perform?\n"
    "1 - Compile a map\n"
    "2 - Change Q3A dir\n"
    "Which num?: ";
constexpr const char* kActionNotValid = "\nYour selection was not valid, please try again.\n";
constexpr const char* kMapPrompt = "\nEnter the map you wish to compile: ";
constexpr const char* kMapNameTooLong =
    "A map name has at most 255 characters; please enter a shorter one.\n";
constexpr const char* kQuitQuestion = "\nWould you like to quit? (y/n): ";
constexpr const char* kQuitNotValid = "\nInvaild entry!\n";

constexpr int kSucceeded = 0;
constexpr int kFailed = 1;

constexpr std::int32_t kCompileAction = 1;
constexpr std::int32_t kChangeDirAction = 2;
constexpr std::uint32_t kLastPreset = 5;

}  // namespace

MainFlow::MainFlow(Console& console, OutputStream& errors, SettingsFile& settings, ScriptHost& host,
                   GameFiles& files)
    : console_(console),
      errors_(errors),
      store_(console, settings, host),
      compile_(console, host, DirectorySource::kStored),
      launch_(console, host, files, DirectorySource::kStored) {}

int MainFlow::run() {
  keepCompiling_ = true;
  const bool firstRun = store_.detectFirstRun();
  if (firstRun) store_.askFirstDirectory(gameDir_);
  if (const int error = store_.openStoredDirectory(); error != 0) {
    reportUnopenedSettings(error);
    return kFailed;
  }
  if (actionMenu(!firstRun)) {
    // Every cycle after the first starts with the flag cleared, so only an "n" at the quit
    // question, or an invalid number in the first cycle, which leaves it set, brings another.
    while (compileCycle() && keepCompiling_) keepCompiling_ = false;
  }
  // Ended by the input: start the terminal's prompt on a fresh line.
  if (console_.inputEnded()) console_.print('\n');
  console_.flushOutput();
  return everyCompileCompleted_ ? kSucceeded : kFailed;
}

void MainFlow::reportUnopenedSettings(int error) {
  // A first-run dialogue may have said that it could not store the directory; that comes first.
  console_.flushOutput();
  std::string line = "vantorm-map-compiler: cannot open ";
  line += GameDirStore::kFileName;
  line += ": ";
  line += std::strerror(error);
  line += '\n';
  writeTranslated(errors_, line);
  // Started by a double click, the tool's window would close before the line could be read.
  if (console_.aloneOnConsole()) {
    writeTranslated(errors_, kPressEnter);
    console_.waitForLine();
  }
}

bool MainFlow::actionMenu(bool checkStored) {
  for (;;) {
    store_.takeStoredDirectory(gameDir_);
    // A first run checked the directory as it was typed; a stored one may be empty or stale.
    if (checkStored) store_.checkDirectory(gameDir_);
    checkStored = false;
    std::int32_t action = 0;
    if (!showPrompt(console_, kActionMenu) || !console_.readNumber(action)) return false;
    if (action == kCompileAction) return true;
    if (action == kChangeDirAction) {
      // Its prompt would wait for an answer that can no longer come.
      if (console_.inputEnded()) return false;
      store_.askNewDirectory(gameDir_);
    } else {
      console_.print(kActionNotValid);
      // A non-number counted as 0; its line goes so that the next answer can be read.
      console_.dropUnreadableAnswer();
    }
  }
}

bool MainFlow::compileCycle() {
  if (!askMapName()) return false;
  std::int32_t option = 0;
  // A non-number counts as 0, which quits: nothing more is read.
  if (!askCompileOption(console_, option)) return false;
  // Tested unsigned, so every negative number is out of range too.
  if (static_cast<std::uint32_t>(option) > kLastPreset) return true;
  if (option == 0) {
    keepCompiling_ = false;
    return true;
  }
  const bool completed = compile_.compileMap(gameDir_, mapName_, option);
  if (!completed) everyCompileCompleted_ = false;
  return afterPreset(completed);
}

bool MainFlow::askMapName() {
  for (;;) {
    if (!showPrompt(console_, kMapPrompt)) return false;
    const Console::Word word = console_.readWord(mapName_, kMaxMapName);
    if (word == Console::Word::kNone) return false;
    console_.endLine();
    if (word == Console::Word::kTaken) return true;
    console_.print(kMapNameTooLong);
  }
}

bool MainFlow::afterPreset(bool completed) {
  bool run = false;
  if (!askToRun(console_, run)) return false;
  if (run) launch_.launchMap(gameDir_, mapName_, completed, compile_.firstWrite());
  char answer = 0;
  for (;;) {
    if (!showPrompt(console_, kQuitQuestion) || !console_.readAnswer(answer)) return false;
    if (isYes(answer) || isNo(answer)) break;
    console_.print(kQuitNotValid);
  }
  keepCompiling_ = isNo(answer);
  return true;
}
