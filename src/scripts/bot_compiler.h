#pragma once

#include <optional>
#include <string>
#include <vector>

class PathLookup;

// The bot area compiler in the game's tools folder: after a final compile it makes the map's
// .aas, the file that bots find their way by, from its .bsp. The game refuses an .aas made from
// another .bsp, so an old one beside a new .bsp is as good as none.
class BotCompiler {
 public:
  // tools\bspc.exe, else tools\mbspc.exe, the first that is a regular file; nothing when neither
  // is, or the system cannot tell.
  static std::optional<BotCompiler> find(PathLookup& paths, const std::string& gameDir);

  // The whole command line for `mapName`, an argument each, unquoted. It writes the .aas beside
  // the .bsp; with surfaces merged by q3map2 it needs -forcesidesvisible, or bots get a fraction
  // of the map's areas.
  std::vector<std::string> commandLine(const std::string& gameDir,
                                       const std::string& mapName) const;

 private:
  explicit BotCompiler(const char* path) : path_(path) {}

  const char* path_;  // below the game directory
};

// The map's .bsp and .aas, where the map compiler and the bot area compiler write them.
std::string bspPath(const std::string& gameDir, const std::string& mapName);
std::string aasPath(const std::string& gameDir, const std::string& mapName);
// Their names as the author knows them: the map's stem and the extension ("wip\box.aas").
std::string bspName(const std::string& mapName);
std::string aasName(const std::string& mapName);

// "Note: box.aas is older than box.bsp, so bots cannot play box; " and how to make it anew:
// with a final compile where there is a bot area compiler, else by putting one in the tools
// folder first. One line, its line feed included.
std::string staleAasNote(const std::string& gameDir, const std::string& mapName,
                         bool botCompilerFound);
