#include "flow/given_map_flow.h"

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "flow/command_line.h"
#include "flow/questions.h"
#include "pack/map_pack.h"
#include "scripts/bot_compiler.h"
#include "scripts/game_paths.h"
#include "scripts/script_host.h"

namespace {

constexpr int kCompleted = 0;
constexpr int kNotCompleted = 1;
constexpr int kRefused = 2;

constexpr std::uint32_t kLastPreset = 5;

}  // namespace

GivenMapFlow::GivenMapFlow(Console& console, OutputStream& errors, ScriptHost& host,
                           GameFiles& files)
    : console_(console),
      errors_(errors),
      host_(host),
      files_(files),
      compile_(console, host, DirectorySource::kMapPath),
      launch_(console, host, files, DirectorySource::kMapPath) {}

int GivenMapFlow::run(const CommandLine& line) {
  if (line.kind != CommandLine::Kind::kMap) return refuse(line.text);
  if (const std::string refused = enter(line.map); !refused.empty()) return refuse(refused);
  const int status = line.pack ? pack(line) : compile(line);
  // Ended by the input: start the terminal's prompt on a fresh line.
  if (console_.inputEnded()) console_.print('\n');
  if (windowClosesWithTool()) {
    console_.print(kPressEnter);
    console_.waitForLine();
  }
  console_.flushOutput();
  return status;
}

int GivenMapFlow::refuse(const std::string& line) {
  writeTranslated(errors_, line);
  if (windowClosesWithTool()) {
    writeTranslated(errors_, kPressEnter);
    console_.waitForLine();
  }
  return kRefused;
}

std::string GivenMapFlow::enter(const std::string& map) {
  if (host_.lookUp(map) != PathState::kFile) return refusal(MapRefusal::kNoMap, map);
  const std::optional<std::string> full = host_.fullPath(map);
  if (!full) return refusal(MapRefusal::kNotInCodePage, map);
  const std::optional<MapLocation> location = locateMap(*full);
  if (!location) return refusal(MapRefusal::kNotInMapsFolder, map);
  // The scripts and runmap.bat are written and run there, so that the game starts in the game
  // directory, two folders up.
  if (!host_.enterFolder(location->mapsFolder)) return refusal(MapRefusal::kCannotEnter, map);
  gameDir_ = location->gameDir;
  mapName_ = location->mapName;
  return {};
}

int GivenMapFlow::compile(const CommandLine& line) {
  std::int32_t option = line.preset;
  if (option == 0) {
    // As in the dialogue, a non-number counts as 0, which ends the tool; a number outside 0 to 5
    // asks again. An input that ended compiled nothing.
    do {
      if (!askCompileOption(console_, option)) return kNotCompleted;
    } while (static_cast<std::uint32_t>(option) > kLastPreset);
    if (option == 0) return kCompleted;
  }
  const bool completed = compile_.compileMap(gameDir_, mapName_, option);
  // Started unasked, the game would load no map where the completion's note says it cannot.
  bool run = line.run == RunChoice::kRun && completed && unloadableNameNote(mapName_).empty();
  if (line.run == RunChoice::kAsk && !askToRun(console_, run)) run = false;
  if (run) launch_.launchMap(gameDir_, mapName_, completed, compile_.firstWrite());
  return completed ? kCompleted : kNotCompleted;
}

int GivenMapFlow::pack(const CommandLine& line) {
  // A compile that did not complete would pack an unlit or stale map as the release.
  if (line.preset != 0 && !compile_.compileMap(gameDir_, mapName_, line.preset)) {
    return kNotCompleted;
  }
  std::string staleNote =
      staleAasNote(gameDir_, mapName_, BotCompiler::find(host_, gameDir_).has_value());
  staleNote.pop_back();  // its line feed: the pack's report ends each line itself
  return PackStep(console_, errors_, files_).pack(gameDir_, mapStem(mapName_), staleNote);
}

bool GivenMapFlow::windowClosesWithTool() const {
  // Dropped on the tool in Explorer, it has a window of its own, which would close before its
  // last lines could be read.
  return console_.aloneOnConsole() && !console_.inputEnded();
}
