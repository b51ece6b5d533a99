/*
 * Converts the wide arguments Windows passes to the console's code page, flagging each one that
 * cannot be converted.
 */
#include "console/code_page.h"
#include "flow/command_line.h"

std::vector<Argument> consoleArguments(int argc, const wchar_t* const argv[]) {
  std::vector<Argument> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::wstring wide = argv[i];
    if (std::optional<std::string> typed = toConsoleCodePage(wide)) {
      arguments.push_back({std::move(*typed), true});
      continue;
    }
    // Named in a refusal only: its letters beyond ASCII as "?".
    std::string shown;
    for (const wchar_t c : wide) shown += c < 0x80 ? static_cast<char>(c) : '?';
    arguments.push_back({shown, false});
  }
  return arguments;
}
