#pragma once

#include <cstdint>
#include <string>

#include "scripts/compile_scripts.h"
#include "scripts/launch_script.h"
#include "settings/game_dir_store.h"

class Console;
class ScriptHost;
class SettingsFile;

// The whole interactive life of the program: start-up, action menu, compile cycles, end.
class MainFlow {
 public:
  static constexpr std::size_t kMaxMapName = 255;

  MainFlow(Console& console, SettingsFile& settings, ScriptHost& host);

  void run();
  // False once a compile step of the run stopped or was refused; the process then ends with 1.
  bool everyCompileCompleted() const { return everyCompileCompleted_; }

 private:
  bool actionMenu();
  bool compileCycle();
  bool askMapName();
  bool afterPreset();
  // Prints the prompt; false, printing nothing, once the input has ended.
  bool showPrompt(const char* prompt);

  Console& console_;
  GameDirStore store_;
  CompileScripts compile_;
  LaunchScript launch_;
  std::string gameDir_;
  std::string mapName_;
  bool keepCompiling_ = true;
  bool everyCompileCompleted_ = true;
};
