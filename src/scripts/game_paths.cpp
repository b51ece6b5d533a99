#include "scripts/game_paths.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSeparators = "\\/";
constexpr const char* kAdviceMiddle = "; if ";
constexpr const char* kAdviceEnd =
    " is not your Quake III Arena directory, start the tool again and choose 2 to change it.\n";
constexpr const char* kNoDirectoryAdvice =
    "; no Quake III Arena directory is set: start the tool again and choose 2 to enter it.\n";
constexpr const char* kMapExtension = ".map";
constexpr const char* kQuake = "quake";
constexpr const char* kMapsName = "maps";
// The game ends a word at a byte above 0x7F, and its server info refuses a ";": "Note: ...:
// rename ", the map file, " to ", the file with each such byte "_", kNameNoteEnd.
constexpr const char* kNameNoteStart =
    "Note: the game cannot load a map whose name holds \";\" or a character outside ASCII: "
    "rename ";
constexpr const char* kNameNoteMiddle = " to ";
constexpr const char* kNameNoteEnd = " and compile it again.\n";

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` from `at` on starts with `lower`, a lower-case ASCII word, in any case.
bool startsWithAnyCase(const std::string& text, std::size_t at, const char* lower) {
  const std::size_t length = std::strlen(lower);
  if (text.size() - at < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (lowerAscii(text[at + i]) != lower[i]) return false;
  }
  return true;
}

// Where the last "quake" of `path` starts, in any case; npos when there is none.
std::size_t lastQuake(const std::string& path) {
  for (std::size_t at = path.size(); at-- > 0;) {
    if (startsWithAnyCase(path, at, kQuake)) return at;
  }
  return std::string::npos;
}

std::string withoutTrailingSeparators(const std::string& path) {
  const std::size_t last = path.find_last_not_of(kSeparators);
  return path.substr(0, last == std::string::npos ? 0 : last + 1);
}

bool isLetter(char c) {
  return lowerAscii(c) >= 'a' && lowerAscii(c) <= 'z';
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// A drive letter, a colon and a separator.
bool startsWithDrive(const std::string& path) {
  return path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && isSeparator(path[2]);
}

}  // namespace

std::string inGameDir(const std::string& gameDir, const char* path) {
  return withoutTrailingSeparators(gameDir).append(path);
}

std::string gameFolder(const std::string& gameDir) {
  std::string folder = withoutTrailingSeparators(gameDir);
  // Cut to "C:", a drive root would name the drive's current folder.
  if (folder.empty() || folder.back() == ':') folder += '\\';
  return folder;
}

bool hasMapExtension(const std::string& mapName) {
  const std::size_t length = std::strlen(kMapExtension);
  return mapName.size() >= length &&
         startsWithAnyCase(mapName, mapName.size() - length, kMapExtension);
}

std::string mapFile(const std::string& mapName) {
  return hasMapExtension(mapName) ? mapName : mapName + kMapExtension;
}

std::string mapStem(const std::string& mapName) {
  const std::string file = mapFile(mapName);
  return file.substr(0, file.size() - std::strlen(kMapExtension));
}

std::string gameMapName(const std::string& mapName) {
  std::string name = mapStem(mapName);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string unloadableNameNote(const std::string& mapName) {
  const std::string file = mapFile(mapName);
  std::string renamed = file;
  for (char& c : renamed) {
    if (c == ';' || static_cast<unsigned char>(c) > 0x7F) c = '_';
  }
  if (renamed == file) return {};
  return kNameNoteStart + file + kNameNoteMiddle + renamed + kNameNoteEnd;
}

std::optional<MapLocation> locateMap(const std::string& fullPath) {
  // Each part of the path: where it starts and where it ends.
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  for (std::size_t at = 0; at < fullPath.size();) {
    const std::size_t end = std::min(fullPath.find_first_of(kSeparators, at), fullPath.size());
    if (end > at) parts.emplace_back(at, end);
    at = end + 1;
  }
  const auto named = [&](std::size_t part, const char* lower) {
    const auto [start, end] = parts[part];
    return end - start == std::strlen(lower) && startsWithAnyCase(fullPath, start, lower);
  };
  // The map's own name is the last part, so "maps" stands before it and "korvadune" before that.
  for (std::size_t maps = parts.size() < 2 ? 0 : parts.size() - 2; maps >= 1; --maps) {
    if (!named(maps, kMapsName) || !named(maps - 1, kModFolder)) continue;
    MapLocation location;
    location.gameDir = withoutTrailingSeparators(fullPath.substr(0, parts[maps - 1].first));
    location.mapsFolder = fullPath.substr(0, parts[maps].second);
    for (std::size_t part = maps + 1; part < parts.size(); ++part) {
      if (!location.mapName.empty()) location.mapName += '\\';
      location.mapName +=
          fullPath.substr(parts[part].first, parts[part].second - parts[part].first);
    }
    return location;
  }
  return std::nullopt;
}

QuakeRule judgeQuakeRule(const std::string& gameDir, const std::string& mapName) {
  // A network path is judged too; a path from the current drive's root is not.
  if (!startsWithDrive(gameDir) && gameDir.compare(0, 2, "\\\\") != 0) {
    return QuakeRule::kCannotJudge;
  }
  const std::string mapsFolder = inGameDir(gameDir, kMapsFolder);
  const std::size_t quake = lastQuake(mapsFolder + mapFile(mapName));
  if (quake != std::string::npos && quake >= mapsFolder.size()) return QuakeRule::kInMapName;
  const std::string folder = withoutTrailingSeparators(gameDir);
  const std::size_t separator = folder.find_last_of(kSeparators);
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const bool inName = quake != std::string::npos && quake >= nameStart &&
                      quake + std::strlen(kQuake) <= folder.size();
  return inName ? QuakeRule::kHolds : QuakeRule::kNotInGameFolder;
}

bool isRelative(const std::string& gameDir) {
  return !gameDir.empty() && !isSeparator(gameDir[0]) && !startsWithDrive(gameDir);
}

std::string missingProgramAdvice(const char* lead, const std::string& path,
                                 const std::string& gameDir, DirectorySource source) {
  // The map's own path named the directory: there is nothing to choose.
  if (source == DirectorySource::kMapPath) return lead + path + ".\n";
  if (gameDir.empty()) return lead + path + kNoDirectoryAdvice;
  return lead + path + kAdviceMiddle + gameDir + kAdviceEnd;
}
