#include "scripts/map_compiler.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "scripts/game_paths.h"
#include "scripts/script_host.h"

namespace {

// q3map2 and its forks print this switch in their help; id's q3map has no such text.
constexpr const char* kQ3map2Mark = "-fs_basepath";
constexpr const char* kGameSwitch = "-fs_game";

constexpr std::size_t kMaxSwitches = 3;
using Switches = std::array<const char*, kMaxSwitches>;  // unused slots are null

struct StageSwitches {
  Switches id;
  Switches q3map2;
};

// By Stage. q3map2 merges the triangles of a texture into surfaces only with -meta, and takes
// id's -extra (four light samples a texel) as -super 2; it ignores -extra itself.
constexpr std::array<StageSwitches, 5> kSwitches{{
    {{}, {"-meta"}},
    {{"-vis", "-fast"}, {"-vis", "-fast"}},
    {{"-vis"}, {"-vis"}},
    {{"-light"}, {"-light"}},
    {{"-light", "-extra"}, {"-light", "-super", "2"}},
}};

// The interpreter's own code for a missing program (9009 on Windows) does not tell the author
// that the directory is wrong.
constexpr const char* kNoCompiler = "There is no map compiler at ";
// q3map2 copied in by its own name: kNoCompiler, the compiler's path, kQ3map2Beside.
constexpr const char* kQ3map2Beside = ", but q3map2.exe is beside it: copy it as q3map.exe.\n";
// The compiler says only that it cannot open the map: "There is no map at ", the map's path,
// kNoMapMiddle, the game's folder, kNoMapEnd.
constexpr const char* kNoMap = "There is no map at ";
constexpr const char* kNoMapMiddle = "; the map must be in the korvadune\\maps folder of ";
constexpr const char* kNoMapEnd = ", typed by its name alone.\n";
// Both compilers cut ".map" at the light stage and add ".bsp" only where no dot is left, so they
// open a file that does not exist: kDotStart, the map file's name, kDotMiddle, the name without
// its dots, kDotEnd.
constexpr const char* kDotStart =
    "The map compiler cannot light a map whose name holds a dot: rename ";
constexpr const char* kDotMiddle = " to ";
constexpr const char* kDotEnd = " and compile it again.\n";
// id's q3map found no game in the map's path; its own line names only that path.
constexpr const char* kQuakeInMapName =
    "The map compiler finds the Quake III Arena directory by the last \"quake\" in the map's "
    "path, and the map's name holds one: give the map a name without \"quake\".\n";
constexpr const char* kQuakeRuleStart =
    "The map compiler finds the Quake III Arena directory by the last \"quake\" in the map's "
    "path, so it must be in the name of ";
constexpr const char* kQuakeRuleEnd =
    " itself: give that folder a name with \"quake\" in it, and the map a name without.\n";

constexpr std::size_t kExtensionLength = sizeof ".map" - 1;

bool lightsAtStage(Stage stage) {
  return stage == Stage::kLight || stage == Stage::kLightExtra;
}

// The map file's own name: the compilers stop looking for an extension at a separator, so a dot
// in a folder typed before it does not count.
std::string ownName(const std::string& mapFile) {
  const std::size_t separator = mapFile.find_last_of("\\/");
  return separator == std::string::npos ? mapFile : mapFile.substr(separator + 1);
}

}  // namespace

MapCompiler MapCompiler::read(ScriptHost& host, const std::string& gameDir,
                              const std::string& mapName) {
  MapCompiler compiler(gameDir, mapName, false);
  compiler.q3map2_ = host.fileHolds(compiler.path_, kQ3map2Mark);
  return compiler;
}

MapCompiler::MapCompiler(const std::string& gameDir, const std::string& mapName, bool q3map2)
    : gameDir_(gameDir),
      mapName_(mapName),
      path_(inGameDir(gameDir, kCompilerPath)),
      mapPath_(inGameDir(gameDir, kMapsFolder) + mapFile(mapName)),
      q3map2_(q3map2) {}

std::vector<std::string> MapCompiler::commandLine(Stage stage) const {
  std::vector<std::string> line{path_};
  // q3map2 reads the game's and the mod's data only where it is told; id's q3map finds the game
  // by the map's path and refuses the switches that tell it.
  if (q3map2_) {
    line.insert(line.end(), {kQ3map2Mark, gameFolder(gameDir_), kGameSwitch, kModFolder});
  }
  const StageSwitches& switches = kSwitches[static_cast<std::size_t>(stage)];
  for (const char* option : q3map2_ ? switches.q3map2 : switches.id) {
    if (option != nullptr) line.emplace_back(option);
  }
  line.push_back(mapPath_);
  return line;
}

std::string MapCompiler::explainFailure(PathLookup& paths, Stage stage,
                                        DirectorySource source) const {
  const PathState compiler = paths.lookUp(path_);
  if (compiler == PathState::kMissing) {
    if (paths.lookUp(inGameDir(gameDir_, kQ3map2Path)) == PathState::kFile) {
      return kNoCompiler + path_ + kQ3map2Beside;
    }
    return missingProgramAdvice(kNoCompiler, path_, gameDir_, source);
  }
  if (paths.lookUp(mapPath_) == PathState::kMissing) {
    return kNoMap + mapPath_ + kNoMapMiddle + gameFolder(gameDir_) + kNoMapEnd;
  }
  const std::string name = ownName(mapFile(mapName_));
  const std::size_t stemLength = name.size() - kExtensionLength;
  if (lightsAtStage(stage) && name.find('.') < stemLength) {
    std::string renamed = name;
    std::replace(renamed.begin(), renamed.begin() + static_cast<std::ptrdiff_t>(stemLength), '.',
                 '_');
    return kDotStart + name + kDotMiddle + renamed + kDotEnd;
  }
  if (compiler != PathState::kFile || q3map2_) return {};
  switch (judgeQuakeRule(gameDir_, mapName_)) {
    case QuakeRule::kInMapName:
      return kQuakeInMapName;
    case QuakeRule::kNotInGameFolder:
      return kQuakeRuleStart + gameFolder(gameDir_) + kQuakeRuleEnd;
    case QuakeRule::kHolds:
    case QuakeRule::kCannotJudge:
      break;
  }
  return {};
}
