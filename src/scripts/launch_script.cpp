#include "scripts/launch_script.h"

#include "flow/console.h"
#include "scripts/compile_scripts.h"
#include "scripts/script_host.h"

namespace {

constexpr const char* kFileName = "runmap.bat";
constexpr const char* kClimb = "cd..\ncd..\n";
constexpr const char* kGamePath = "\\quake3.exe";
constexpr const char* kGameArguments =
    " +set sv_pure 0 +set fs_game korvadune +set g_gametype 0 +devmap ";
constexpr const char* kCannotRun =
    "Cannot run the map: a map name or Quake III Arena directory may not contain a double "
    "quote.\n";
constexpr const char* kNotWritten = "Cannot run the map: runmap.bat could not be written.\n";
// Only a run that could not start is told; the game's exit code says nothing, since a player
// quitting is its normal end.
constexpr const char* kNoInterpreter =
    "Cannot run the map: no command interpreter could be started to run runmap.bat.\n";

}  // namespace

LaunchScript::LaunchScript(Console& console, ScriptHost& host) : console_(console), host_(host) {}

void LaunchScript::launchMap(const std::string& gameDir, const std::string& mapName) {
  if (breaksQuoting(gameDir, mapName)) {
    console_.print(kCannotRun);
    return;
  }
  std::string text = kClimb;
  text += "\"" + escapeForScript(gameDir) + kGamePath + "\"";
  text += kGameArguments;
  text += "\"" + escapeForScript(mapName) + "\"";
  // An old runmap.bat would start another map.
  if (!host_.writeScript(kFileName, text)) {
    console_.print(kNotWritten);
    return;
  }
  // Ctrl+C ends the game's run, not the tool; nothing more is made of it.
  const ScriptStep step(host_);
  if (runScript(console_, host_, kFileName).ending == RunOutcome::Ending::kNoInterpreter) {
    console_.print(kNoInterpreter);
  }
}
