#include "scripts/game_paths.h"

#include <cstddef>

namespace {

constexpr const char* kSeparators = "\\/";
constexpr const char* kAdviceMiddle = "; if ";
constexpr const char* kAdviceEnd =
    " is not your Quake III Arena directory, start the tool again and choose 2 to change it.\n";
constexpr const char* kNoDirectoryAdvice =
    "; no Quake III Arena directory is set: start the tool again and choose 2 to enter it.\n";
constexpr const char* kMapExtension = ".map";

}  // namespace

std::string inGameDir(const std::string& gameDir, const char* path) {
  const std::size_t last = gameDir.find_last_not_of(kSeparators);
  std::string joined = gameDir.substr(0, last == std::string::npos ? 0 : last + 1);
  return joined.append(path);
}

std::string mapStem(const std::string& mapName) {
  const std::size_t dot = mapName.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && mapName.find_first_of(kSeparators, dot) == std::string::npos;
  return mapName.substr(0, hasExtension ? dot : std::string::npos);
}

std::string mapFile(const std::string& mapName) {
  return mapStem(mapName).size() == mapName.size() ? mapName + kMapExtension : mapName;
}

std::string missingProgramAdvice(const char* lead, const std::string& path,
                                 const std::string& gameDir) {
  if (gameDir.empty()) return lead + path + kNoDirectoryAdvice;
  return lead + path + kAdviceMiddle + gameDir + kAdviceEnd;
}
