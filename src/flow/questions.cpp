/*
 * Puts the compile menu and the run question to the user and reads the answers. Both go through
 * showPrompt first, so after the end of the input nothing more is printed or read, and false tells
 * the caller that no answer came.
 */
#include "flow/questions.h"

#include "console/console.h"

namespace {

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

}  // namespace

bool isYes(char answer) {
  return answer == 'y' || answer == 'Y';
}

bool isNo(char answer) {
  return answer == 'n' || answer == 'N';
}

bool showPrompt(Console& console, const char* prompt) {
  if (console.inputEnded()) return false;
  console.print(prompt);
  return true;
}

bool askCompileOption(Console& console, std::int32_t& option) {
  if (!showPrompt(console, kCompileMenuTitle)) return false;
  console.print('\n');
  console.print(kCompileMenu);
  return console.readNumber(option);
}

bool askToRun(Console& console, bool& run) {
  char answer = 0;
  // The order matters: a prompt that was not shown must not be followed by a read.
  if (!showPrompt(console, kRunQuestion) || !console.readAnswer(answer)) return false;
  console.endLine();
  // Set only once an answer was read, so on false the caller's value is unchanged.
  run = isYes(answer);
  if (!run && !isNo(answer)) console.print(kRunNotValid);
  return true;
}
