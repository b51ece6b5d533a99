#include "scripts/game_paths.h"

#include <cstddef>

namespace {

constexpr const char* kSeparators = "\\/";
constexpr const char* kAdviceMiddle = "; if ";
constexpr const char* kAdviceEnd =
    " is not your Quake III Arena directory, start the tool again and choose 2 to change it.\n";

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

std::string missingProgramAdvice(const char* lead, const std::string& path,
                                 const std::string& gameDir) {
  return lead + path + kAdviceMiddle + gameDir + kAdviceEnd;
}
