#include "scripts/launch_script.h"

#include <optional>

#include "console/console.h"
#include "pack/game_search.h"
#include "scripts/compile_scripts.h"
#include "scripts/game_paths.h"
#include "scripts/script_host.h"

namespace {

constexpr const char* kFileName = "runmap.bat";
constexpr const char* kClimb = "cd..\ncd..\n";
constexpr const char* kGameArguments =
    " +set sv_pure 0 +set fs_game korvadune +set g_gametype 0 +devmap ";
constexpr const char* kCannotRun =
    "Cannot run the map: a map name or Quake III Arena directory may not contain a double "
    "quote.\n";
// runmap.bat climbs two folders before it starts the game, which takes its starting folder as
// its base; Windows takes the forward slash as well.
constexpr const char* kGameStart = "../..";
constexpr const char* kStartsElsewhere =
    "Note: the game starts two folders up from here, which is not the Quake III Arena directory; "
    "start this tool in its korvadune\\maps folder so that the game finds its data.\n";
// An old runmap.bat would start another map: "Cannot run the map: runmap.bat could not be
// written: ", why, ".\n".
constexpr const char* kCannotRunStart = "Cannot run the map: ";
// The game that another run started from this folder would run the new text where its
// interpreter stopped reading, once that game ends.
constexpr const char* kInUse =
    "Cannot run the map: runmap.bat is in use by a game started from this folder; quit that game "
    "first.\n";
// After a compile that did not complete, the game finds the .bsp it wrote, an older one or none:
// "Note: this compile of ", the map, kEarlierMiddle, the .bsp, kWrittenEnd or kEarlierEnd; or
// kNoBspStart, the .bsp, and where the game finds another, or kNoBspEnd.
constexpr const char* kEarlierStart = "Note: this compile of ";
constexpr const char* kEarlierMiddle = " did not complete, so the game starts on the ";
constexpr const char* kEarlierEnd = " of an earlier one.\n";
constexpr const char* kWrittenEnd = " it wrote before it stopped.\n";
constexpr const char* kNoBspStart = "Note: there is no ";
constexpr const char* kNoBspEnd = ", so the game will not find the map.\n";
// Where it finds one further along its search: kNoBspStart, the .bsp, kElsewhereMiddle, the pack
// or the folder, kElsewhereEnd.
constexpr const char* kElsewhereMiddle = " in korvadune\\maps, so the game starts on the one in ";
constexpr const char* kElsewhereEnd = ".\n";
constexpr const char* kBspExtension = ".bsp";
// A run that could not start is told. The game's exit code alone says nothing, since a player
// quitting is its normal end.
constexpr const char* kNoInterpreter =
    "Cannot run the map: no command interpreter could be started to run runmap.bat.\n";
// A script that ended with another code may have found no game to start; then the directory is
// the cause, and the interpreter's own line does not say so.
constexpr const char* kNoGame = "The map did not run: there is no game at ";
// The directory that holds the map compiler is right; only the game goes by another name there.
constexpr const char* kGameByAnotherName =
    ". The tool starts the game by that name: if yours has another, such as "
    "ioquake3.x86_64.exe or quake3e.x64.exe, copy it as quake3.exe.\n";

}  // namespace

LaunchScript::LaunchScript(Console& console, ScriptHost& host, GameFiles& files,
                           DirectorySource source)
    : console_(console), host_(host), files_(files), source_(source) {}

void LaunchScript::launchMap(const std::string& gameDir, const std::string& mapName,
                             bool compileCompleted, std::optional<std::int64_t> compileStarted) {
  if (breaksQuoting(gameDir, mapName)) {
    console_.print(kCannotRun);
    return;
  }
  // Held until the game has ended.
  const ScriptClaim claim = host_.holdScript(kFileName);
  if (claim.inUse) {
    console_.print(kInUse);
    return;
  }
  const std::string gamePath = inGameDir(gameDir, kGamePath);
  std::string text = kClimb;
  text += "\"" + escapeForScript(gamePath) + "\"";
  text += kGameArguments;
  // The game looks for maps/<stem>.bsp, which is what the map compiler wrote.
  text += "\"" + escapeForScript(gameMapName(mapName)) + "\"";
  if (const int error = host_.writeScript(kFileName, text); error != 0) {
    console_.print(kCannotRunStart);
    console_.print(kFileName);
    console_.print(notWritten(error));
    console_.print(".\n");
    return;
  }
  if (!compileCompleted) noteWhatTheGameFinds(gameDir, mapName, compileStarted);
  // Compared as folders on disk, not as text: case, links and short names make no difference.
  // Without a game in the directory the launch fails wherever it starts, and the line after the
  // run says why.
  const std::optional<FolderId> start = host_.folderId(kGameStart);
  const std::optional<FolderId> game = host_.folderId(gameDir);
  if (start && game && !(*start == *game) && host_.lookUp(gamePath) != PathState::kMissing) {
    console_.print(kStartsElsewhere);
  }
  // Ctrl+C ends the game's run, not the tool; nothing more is made of it.
  const ScriptStep step(host_);
  const RunOutcome outcome = runScript(console_, host_, kFileName);
  if (outcome.ending == RunOutcome::Ending::kNoInterpreter) {
    console_.print(kNoInterpreter);
  } else if (outcome.ending == RunOutcome::Ending::kExited && outcome.code != 0 &&
             !host_.interrupted() && host_.lookUp(gamePath) == PathState::kMissing) {
    if (!gameDir.empty() && host_.lookUp(inGameDir(gameDir, kCompilerPath)) == PathState::kFile) {
      console_.print(kNoGame + gamePath + kGameByAnotherName);
    } else {
      console_.print(missingProgramAdvice(kNoGame, gamePath, gameDir, source_));
    }
  }
}

void LaunchScript::noteWhatTheGameFinds(const std::string& gameDir, const std::string& mapName,
                                        std::optional<std::int64_t> compileStarted) {
  const std::string bsp = mapStem(mapName) + kBspExtension;
  const std::string path = inGameDir(gameDir, kMapsFolder) + bsp;
  // As for the programs, only what the system can tell is told.
  switch (host_.lookUp(path)) {
    case PathState::kFile: {
      // A stage before the one that stopped may have written it: the clock of the file system
      // that holds both tells, not the tool's.
      const std::optional<std::int64_t> written = host_.modifiedTime(path);
      const bool ours = compileStarted && written && *written >= *compileStarted;
      console_.print(kEarlierStart + mapName + kEarlierMiddle + bsp +
                     (ours ? kWrittenEnd : kEarlierEnd));
      break;
    }
    case PathState::kMissing: {
      // Where the game looks next: the mod's packs, the base game's folder and its packs. A
      // pack that holds this map is searched too: the game does not know it for a release.
      GameSearch search(files_, gameDir, mapStem(mapName), GameSearch::Releases::kSearched);
      const std::optional<std::string> place =
          search.placeBeyondModFolder("maps/" + gameMapName(mapName) + kBspExtension);
      console_.print(place ? kNoBspStart + bsp + kElsewhereMiddle + *place + kElsewhereEnd
                           : kNoBspStart + bsp + kNoBspEnd);
      break;
    }
    case PathState::kUnknown:
      break;
  }
}
