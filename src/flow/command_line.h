#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One argument of the command line as if it had been typed at the console: on Windows in the
// console's code page, where `fits` is false when a letter of it has no place.
struct Argument {
  std::string text;
  bool fits = true;
};

// Whether the game starts after the compile of a map given on the command line.
enum class RunChoice { kAsk, kRun, kNoRun };

// What the command line asks for. Without arguments: the dialogue. --version, or --help, -h or
// /?, alone: a text to print. Else `[--preset N] [--run | --no-run] MAP`: a map to compile, or
// `--pack [--preset N] MAP`: a map to pack for release, compiled first with a preset; options
// stand before or after MAP, and "--" ends them. Any other command line is refused with one line
// for standard error.
struct CommandLine {
  enum class Kind { kDialogue, kAnswer, kMap, kRefused };

  Kind kind = Kind::kDialogue;
  std::string text;         // kAnswer: what to print; kRefused: the line, its line feed included
  std::string map;          // kMap: the map file as given
  std::int32_t preset = 0;  // kMap: 1 to 5, or 0 for the compile menu
  RunChoice run = RunChoice::kAsk;
  bool pack = false;  // kMap: pack the map, after the compile where `preset` is given
};

// Reads the arguments that follow the program's name.
CommandLine readCommandLine(const std::vector<Argument>& arguments);

// Why a map given on the command line is refused once the system was asked about it.
enum class MapRefusal {
  kNotAMap,          // its file name does not end in ".map"
  kNoMap,            // no file there; a folder counts as none
  kNotInMapsFolder,  // its path holds no korvadune\maps
  kNotInCodePage,    // its full path holds a letter the console's code page lacks
  kCannotEnter,      // the system refuses its folder as the working directory
};
// The line for standard error that refuses `map`, as given, for `why`.
std::string refusal(MapRefusal why, const std::string& map);

#ifdef _WIN32
// The arguments after the program's name, as the system gives them in wide characters, in the
// console's code page.
std::vector<Argument> consoleArguments(int argc, const wchar_t* const argv[]);
#endif
