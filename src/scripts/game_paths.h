#pragma once

#include <string>

// Paths inside the Quake III Arena directory, as the scripts name them.
constexpr const char* kCompilerPath = "\\tools\\q3map.exe";
constexpr const char* kMapsFolder = "\\korvadune\\maps\\";
constexpr const char* kGamePath = "\\quake3.exe";

// `gameDir` and `path`, which begins with a backslash, joined by exactly one backslash: the map
// compiler finds the mod's folder by walking the path's parts, and an empty one throws it off.
std::string inGameDir(const std::string& gameDir, const char* path);

// The map name without its extension, as the map compiler names what it writes: "box" for
// "box.map". A dot in a folder of the name starts no extension.
std::string mapStem(const std::string& mapName);

// The map file as the scripts name it: "box.map" for "box", any other name as typed. The map
// compiler cuts an extension at the last dot of the whole path, so without one of its own a dot in
// a folder above the map would make it write the map outside the game.
std::string mapFile(const std::string& mapName);

// Says that a program of the game is not at `path`, and how to mend the directory: `lead`, the
// path, then advice that names `gameDir`, or says that none is set.
std::string missingProgramAdvice(const char* lead, const std::string& path,
                                 const std::string& gameDir);
