#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Console;
enum class DirectorySource;
class GameFiles;
class ScriptHost;

// The launch step: writes runmap.bat, which starts the game on the map, and runs it.
class LaunchScript {
 public:
  // `source`: where the game directory comes from, which a missing game's advice follows.
  // `files` are the game's folders and packs, where the game looks for a map.
  LaunchScript(Console& console, ScriptHost& host, GameFiles& files, DirectorySource source);

  // Notes it first when the compile before it did not complete, and so the game starts on what
  // that compile wrote before it stopped, on an older .bsp, on one elsewhere in the game or on
  // none; `compileStarted` is when that compile wrote its first script, if it wrote one. Notes
  // too when the folder the game would start in is not `gameDir`. Reports only what keeps the
  // game from starting; a launch never fails the run.
  void launchMap(const std::string& gameDir, const std::string& mapName, bool compileCompleted,
                 std::optional<std::int64_t> compileStarted = std::nullopt);

 private:
  void noteWhatTheGameFinds(const std::string& gameDir, const std::string& mapName,
                            std::optional<std::int64_t> compileStarted);

  Console& console_;
  ScriptHost& host_;
  GameFiles& files_;
  DirectorySource source_;
};
