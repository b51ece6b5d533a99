/*
 * Finds the bot area compiler below a game directory, builds its command line and words the note
 * on an outdated .aas. BotCompiler::find keeps the path that matched, and commandLine joins it to
 * the directory again. The path functions, the name functions and the note share mapStem, so they
 * agree on what the map is called.
 */
#include "scripts/bot_compiler.h"

#include <array>

#include "scripts/game_paths.h"
#include "scripts/script_host.h"

namespace {

// As map editors ship it: by its own name, or by that of its maintained fork.
constexpr std::array<const char*, 2> kPaths = {"\\tools\\bspc.exe", "\\tools\\mbspc.exe"};
constexpr const char* kBspExtension = ".bsp";
constexpr const char* kAasExtension = ".aas";

// "Note: ", the .aas, kOlderThan, the .bsp, kCannotPlay, the map's stem, then kWithCompiler, or
// kPutStart, the tools folder and kPutEnd.
constexpr const char* kNoteStart = "Note: ";
constexpr const char* kOlderThan = " is older than ";
constexpr const char* kCannotPlay = ", so bots cannot play ";
constexpr const char* kWithCompiler = "; preset 4 or 5 makes it anew.\n";
constexpr const char* kPutStart = "; put bspc.exe, the bot area compiler, in ";
constexpr const char* kPutEnd = " and compile with preset 4 or 5 to make it anew.\n";

}  // namespace

std::optional<BotCompiler> BotCompiler::find(PathLookup& paths, const std::string& gameDir) {
  for (const char* path : kPaths) {
    // The pointer kept is to a string literal in kPaths, so it stays valid however long the
    // BotCompiler lives.
    if (paths.lookUp(inGameDir(gameDir, path)) == PathState::kFile) return BotCompiler(path);
  }
  return std::nullopt;
}

std::vector<std::string> BotCompiler::commandLine(const std::string& gameDir,
                                                  const std::string& mapName) const {
  // Only the part below the game directory was kept, so `gameDir` must be the one that find was
  // given.
  return {inGameDir(gameDir, path_), "-bsp2aas", bspPath(gameDir, mapName), "-forcesidesvisible",
          "-optimize"};
}

std::string bspPath(const std::string& gameDir, const std::string& mapName) {
  // Nothing is put between the two parts, so the folder must come with its closing separator.
  return inGameDir(gameDir, kMapsFolder) + bspName(mapName);
}

std::string aasPath(const std::string& gameDir, const std::string& mapName) {
  return inGameDir(gameDir, kMapsFolder) + aasName(mapName);
}

std::string bspName(const std::string& mapName) {
  return mapStem(mapName) + kBspExtension;
}

std::string aasName(const std::string& mapName) {
  return mapStem(mapName) + kAasExtension;
}

std::string staleAasNote(const std::string& gameDir, const std::string& mapName,
                         bool botCompilerFound) {
  std::string note = kNoteStart + aasName(mapName) + kOlderThan + bspName(mapName) + kCannotPlay +
                     mapStem(mapName);
  if (botCompilerFound) return note + kWithCompiler;
  return note + kPutStart + inGameDir(gameDir, kToolsFolder) + kPutEnd;
}
