#pragma once

#include <cstdint>
#include <string>

#include "scripts/compile_scripts.h"
#include "scripts/launch_script.h"
#include "settings/game_dir_store.h"

class Console;
class GameFiles;
class OutputStream;
class ScriptHost;
class SettingsFile;

// The whole interactive life of the program: start-up, action menu, compile cycles, end.
class MainFlow {
 public:
  static constexpr std::size_t kMaxMapName = 255;

  // `errors` is standard error, for the one failure that ends the run before its dialogue.
  MainFlow(Console& console, OutputStream& errors, SettingsFile& settings, ScriptHost& host,
           GameFiles& files);

  // The whole run; gives the process's exit status: 1 when the settings file could not be
  // opened or a compile step stopped or was refused, else 0.
  int run();

 private:
  // One line on standard error; a window that closes with the tool waits for Enter first.
  void reportUnopenedSettings(int error);
  // `checkStored`: the first pass checks the directory that it takes from the settings file.
  bool actionMenu(bool checkStored);
  bool compileCycle();
  bool askMapName();
  // `completed`: the compile before the run question completed.
  bool afterPreset(bool completed);

  Console& console_;
  OutputStream& errors_;
  GameDirStore store_;
  CompileScripts compile_;
  LaunchScript launch_;
  std::string gameDir_;
  std::string mapName_;
  bool keepCompiling_ = true;
  bool everyCompileCompleted_ = true;
};
