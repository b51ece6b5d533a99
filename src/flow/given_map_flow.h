#pragma once

#include <string>

#include "scripts/compile_scripts.h"
#include "scripts/launch_script.h"

class Console;
class GameFiles;
class OutputStream;
class ScriptHost;
struct CommandLine;

// A map handed to the tool on its command line, by Explorer or a map editor: compiled in the
// korvadune\maps folder that holds it, for the game directory above that, or packed for release
// there. The settings file is neither read nor written.
class GivenMapFlow {
 public:
  // `errors` is standard error, for a refused command line or map.
  GivenMapFlow(Console& console, OutputStream& errors, ScriptHost& host, GameFiles& files);

  // The run for a command line that names a map or is refused; gives the exit status: 0 when
  // the compile completed or 0 was chosen at the compile menu, 1 when it did not, 2 when the
  // command line or its map is refused. With --pack: 0 when the pack holds every file the map
  // uses, 1 when it lacks one or nothing was packed.
  int run(const CommandLine& line);

 private:
  // One line on standard error; gives the usage error's status.
  int refuse(const std::string& line);
  // Takes the game directory and the map's name from the map's path and works in its maps
  // folder; the line that refuses the map, or empty.
  std::string enter(const std::string& map);
  int compile(const CommandLine& line);
  // Packs the map, after the compile that the command line's preset asks for, if any.
  int pack(const CommandLine& line);
  // True when the tool's window closes as it ends, and so waits for Enter first.
  bool windowClosesWithTool() const;

  Console& console_;
  OutputStream& errors_;
  ScriptHost& host_;
  GameFiles& files_;
  CompileScripts compile_;
  LaunchScript launch_;
  std::string gameDir_;
  std::string mapName_;
};
