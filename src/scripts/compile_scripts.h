#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Console;
enum class DirectorySource;
class ScriptHost;
struct RunOutcome;

// Writes out pending console output, then runs one script and waits for it.
RunOutcome runScript(Console& console, ScriptHost& host, const std::string& name);

// An exit code as the system shows it: decimal, or with `statusInHex` (Windows) a negative code,
// which is a status such as 0xC0000005 for a crash, as "0x" and eight upper-case hex digits.
std::string exitCodeText(std::int32_t code, bool statusInHex);

// `text` as it must stand in a batch script: every "%" doubled, so that the program gets one.
std::string escapeForScript(const std::string& text);
// " could not be written: " and the system's reason for `error`.
std::string notWritten(int error);
// True when either text holds a double quote, which would end the quoting inside a script.
bool breaksQuoting(const std::string& gameDir, const std::string& mapName);

// The compile step: writes the batch scripts of a preset, runs them in order and reports.
class CompileScripts {
 public:
  // `source`: where the game directory comes from, which a failed stage's advice follows.
  CompileScripts(Console& console, ScriptHost& host, DirectorySource source);

  // `option` is a preset number, 1 to 5. Presets 4 and 5 run the bot area compiler last where
  // the game has one. A map or a script that another run of the tool holds stops the preset
  // before any script is written, and one that could not be written before any runs; the first
  // script that fails or is interrupted with Ctrl+C stops it after that script, and a map that
  // leaks after the BSP script. A stop is reported in place of the completion message; with a
  // double quote in either text nothing runs. True when every script of the preset ran and
  // succeeded; a leak found by preset 1 is only noted.
  bool compileMap(const std::string& gameDir, const std::string& mapName, std::int32_t option);

  // When the first script of the last compile step was written, on the clock of the file system
  // that the map compiler writes to; nothing when it wrote none, or the system cannot tell.
  std::optional<std::int64_t> firstWrite() const { return firstWrite_; }

 private:
  Console& console_;
  ScriptHost& host_;
  DirectorySource source_;
  std::optional<std::int64_t> firstWrite_;
};
