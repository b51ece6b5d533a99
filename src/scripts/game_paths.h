#pragma once

#include <optional>
#include <string>

// Paths inside the Quake III Arena directory, as the scripts name them.
constexpr const char* kToolsFolder = "\\tools";
constexpr const char* kCompilerPath = "\\tools\\q3map.exe";
// q3map2 as it comes, beside the name the scripts run.
constexpr const char* kQ3map2Path = "\\tools\\q3map2.exe";
constexpr const char* kModFolder = "korvadune";
constexpr const char* kMapsFolder = "\\korvadune\\maps\\";
constexpr const char* kGamePath = "\\quake3.exe";

// `gameDir` and `path`, which begins with a backslash, joined by exactly one backslash: the map
// compiler finds the mod's folder by walking the path's parts, and an empty one throws it off.
std::string inGameDir(const std::string& gameDir, const char* path);

// The folder that the joins put the game's paths in: `gameDir` less its trailing separators, but
// a root keeps one ("C:\" for "C:\" or "C:", "\" for "\" or nothing).
std::string gameFolder(const std::string& gameDir);

// True when `mapName` ends in ".map", in any case.
bool hasMapExtension(const std::string& mapName);

// The map file as the scripts name it: the name as typed when it ends in ".map" (any case), else
// the name and ".map", so that "ctf.1" gives "ctf.1.map". Both map compilers cut an extension at
// the last dot of the path, so without one of its own a dot in a folder above the map, or in its
// name, would make them open another file.
std::string mapFile(const std::string& mapName);

// The map file less its ".map", as the map compilers name what they write: "box" for "box.map",
// "ctf.1" for "ctf.1".
std::string mapStem(const std::string& mapName);

// The map's stem as the game is given it: every "\\" a "/", since the game takes a backslash in a
// map's name for a separator of its server info, and loses the name there.
std::string gameMapName(const std::string& mapName);

// Says that the game cannot load a map whose stem holds ";" or a byte above 0x7F, and what to
// rename the map file to; empty when the game can load it.
std::string unloadableNameNote(const std::string& mapName);

// Where a map file lies that is named by its full path: in the last folder "maps" (any case) of
// the path whose parent is "korvadune" (any case).
struct MapLocation {
  std::string gameDir;     // the folder that holds that "korvadune", less trailing separators
  std::string mapsFolder;  // the path up to that "maps"
  std::string mapName;     // the path below it, "\\" between folders, as typed at the map prompt
};
// Nothing when the path holds no such folders above its last part.
std::optional<MapLocation> locateMap(const std::string& fullPath);

// How id's map compiler fares with `gameDir`: it takes the folder whose name holds the last
// "quake" (any case) of the map's path for the Quake III Arena directory, so that must be the
// last folder of `gameDir`.
enum class QuakeRule {
  kHolds,
  // `gameDir` is relative, or relative to a drive's current folder: nothing can be said.
  kCannotJudge,
  // The last "quake" is in the map file as typed, folders typed before its name included.
  kInMapName,
  // It is in a folder above the game's, or there is none.
  kNotInGameFolder,
};
QuakeRule judgeQuakeRule(const std::string& gameDir, const std::string& mapName);

// True when `gameDir` is not empty and names no folder from a root: it starts with neither a
// separator nor a drive letter, a colon and a separator ("..\..", "Q3A", "C:Q3A").
bool isRelative(const std::string& gameDir);

// Where the game directory of a run comes from, which decides how a wrong one is mended.
enum class DirectorySource {
  kStored,   // typed, or read back from the settings file: action 2 changes it
  kMapPath,  // the folder above the korvadune\maps of a map given on the command line
};

// Says that a program of the game is not at `path`: `lead`, the path, then for a stored
// directory advice that names `gameDir`, or says that none is set.
std::string missingProgramAdvice(const char* lead, const std::string& path,
                                 const std::string& gameDir, DirectorySource source);
