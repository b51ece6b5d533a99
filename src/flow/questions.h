#pragma once

#include <cstdint>

class Console;

// What both flows ask once a map is named, and the line before a window that closes with the
// tool.

constexpr const char* kPressEnter = "Press Enter to close this window.";

bool isYes(char answer);
bool isNo(char answer);

// Prints `prompt` and gives true; false, printing nothing, once the input has ended: no answer
// can come.
bool showPrompt(Console& console, const char* prompt);

// Shows the compile menu and reads its number; false when no number came. A non-number counts
// as 0.
bool askCompileOption(Console& console, std::int32_t& option);

// Asks the run question and ends the answer's line; `run` is true for a yes. Any answer but y, Y,
// n and N is told and taken for a no. False when no answer came.
bool askToRun(Console& console, bool& run);
