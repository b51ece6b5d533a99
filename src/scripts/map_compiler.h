#pragma once

#include <string>
#include <vector>

enum class DirectorySource;
class PathLookup;
class ScriptHost;

// The stages of a compile, each run by one script. The last is the bot area compiler's, after a
// final compile; the others are the map compiler's.
enum class Stage { kBsp, kFastvis, kVis, kLight, kLightExtra, kBots };

// The map compiler at tools\q3map.exe of the game directory, of either kind, run on one map:
// id's q3map, which comes with the game's tools, or q3map2, which most authors use. Each kind
// gets its own arguments, and fails for its own reasons.
class MapCompiler {
 public:
  // Reads the compiler's bytes once to tell its kind: q3map2's help names "-fs_basepath", id's
  // q3map has no such text. A file that cannot be read is taken for id's q3map.
  static MapCompiler read(ScriptHost& host, const std::string& gameDir, const std::string& mapName);

  MapCompiler(const std::string& gameDir, const std::string& mapName, bool q3map2);

  // The compiler's path, as the scripts run it and as it is read and looked up.
  const std::string& path() const { return path_; }
  bool q3map2() const { return q3map2_; }

  // The whole command line of `stage`, an argument each, unquoted: the compiler, what its kind
  // needs, the stage's switches, and the map file.
  std::vector<std::string> commandLine(Stage stage) const;

  // Why `stage` ended with an exit code other than 0, as far as the system can tell: one line,
  // or empty when nothing is known. `source` says how the directory is mended.
  std::string explainFailure(PathLookup& paths, Stage stage, DirectorySource source) const;

 private:
  std::string gameDir_;
  std::string mapName_;
  std::string path_;
  std::string mapPath_;
  bool q3map2_;
};
