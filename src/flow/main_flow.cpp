#include "flow/main_flow.h"

#include <cstring>
#include <limits>

#include "console/console.h"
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
// The menu's first line carries no line feed of its own; it is printed apart.
constexpr const char* kCompileMenuTitle =
    "\nSelect the number for the compile you wish to perform or press \"0\" to quit.";
constexpr const char* kCompileMenu =
    "0 - Quit\n"
    "1 - BSP\n"
    "2 - BSP-Fastvis\n"
    "3 - BSP-Vis\n"
    "4 - BSP-Vis-Light (Final compile)\n"
    "5 - BSP-Vis-Light -extra\n"
    "Which num?: ";
constexpr const char* kRunQuestion = "Would you like to run your map in Vantorm? (y/n): ";
constexpr const char* kRunNotValid = "Invaild entry! Map will not run.\n";
constexpr const char* kQuitQuestion = "\nWould you like to quit? (y/n): ";
constexpr const char* kQuitNotValid = "\nInvaild entry!\n";

constexpr const char* kPressEnter = "Press Enter to close this window.";

constexpr int kSucceeded = 0;
constexpr int kFailed = 1;

constexpr std::int32_t kCompileAction = 1;
constexpr std::int32_t kChangeDirAction = 2;
constexpr std::uint32_t kLastPreset = 5;

bool isYes(char answer) {
  return answer == 'y' || answer == 'Y';
}
bool isNo(char answer) {
  return answer == 'n' || answer == 'N';
}

}  // namespace

MainFlow::MainFlow(Console& console, OutputStream& errors, SettingsFile& settings, ScriptHost& host)
    : console_(console),
      errors_(errors),
      store_(console, settings, host),
      compile_(console, host),
      launch_(console, host) {}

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
    console_.discardLine(std::numeric_limits<std::size_t>::max());
  }
}

bool MainFlow::actionMenu(bool checkStored) {
  for (;;) {
    store_.takeStoredDirectory(gameDir_);
    // A first run checked the directory as it was typed; a stored one may be empty or stale.
    if (checkStored) store_.checkDirectory(gameDir_);
    checkStored = false;
    std::int32_t action = 0;
    if (!showPrompt(kActionMenu) || !console_.readNumber(action)) return false;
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
  if (!showPrompt(kCompileMenuTitle)) return false;
  console_.print('\n');
  console_.print(kCompileMenu);
  // A non-number counts as 0, which quits: nothing more is read.
  if (!console_.readNumber(option)) return false;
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
    if (!showPrompt(kMapPrompt)) return false;
    const Console::Word word = console_.readWord(mapName_, kMaxMapName);
    if (word == Console::Word::kNone) return false;
    console_.endLine();
    if (word == Console::Word::kTaken) return true;
    console_.print(kMapNameTooLong);
  }
}

bool MainFlow::afterPreset(bool completed) {
  char answer = 0;
  if (!showPrompt(kRunQuestion) || !console_.readAnswer(answer)) return false;
  console_.endLine();
  if (isYes(answer)) {
    launch_.launchMap(gameDir_, mapName_, completed);
  } else if (!isNo(answer)) {
    console_.print(kRunNotValid);
  }
  for (;;) {
    if (!showPrompt(kQuitQuestion) || !console_.readAnswer(answer)) return false;
    if (isYes(answer) || isNo(answer)) break;
    console_.print(kQuitNotValid);
  }
  keepCompiling_ = isNo(answer);
  return true;
}

bool MainFlow::showPrompt(const char* prompt) {
  // Once the input has ended no answer can come, so no prompt is shown.
  if (console_.inputEnded()) return false;
  console_.print(prompt);
  return true;
}
