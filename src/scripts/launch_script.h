#pragma once

#include <string>

class Console;
enum class DirectorySource;
class ScriptHost;

// The launch step: writes runmap.bat, which starts the game on the map, and runs it.
class LaunchScript {
 public:
  // `source`: where the game directory comes from, which a missing game's advice follows.
  LaunchScript(Console& console, ScriptHost& host, DirectorySource source);

  // Notes it first when the compile before it did not complete, and so the game starts on an
  // older .bsp or on none, and when the folder the game would start in is not `gameDir`. Reports
  // only what keeps the game from starting; a launch never fails the run.
  void launchMap(const std::string& gameDir, const std::string& mapName, bool compileCompleted);

 private:
  void noteWhatTheGameFinds(const std::string& gameDir, const std::string& mapName);

  Console& console_;
  ScriptHost& host_;
  DirectorySource source_;
};
