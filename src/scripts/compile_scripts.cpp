#include "scripts/compile_scripts.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "scripts/bot_compiler.h"
#include "scripts/game_paths.h"
#include "scripts/map_compiler.h"
#include "scripts/script_host.h"

namespace {

constexpr const char* kQuote = "\"";
constexpr const char* kCannotCompile =
    "\nCannot compile: a map name or Quake III Arena directory may not contain a double "
    "quote.\n";

// A preset that stops: "\nCompiling ", the map, " stopped: ", why, kWhyEnd, what was found out
// about it, the note on a name the game cannot load, "\n".
constexpr const char* kStopStart = "\nCompiling ";
constexpr const char* kStopMiddle = " stopped: ";
constexpr const char* kInterrupted = " was interrupted";
constexpr const char* kExitedWith = " ended with exit code ";
constexpr const char* kEndedBySignal = " was ended by signal ";
constexpr const char* kNoInterpreter = "no command interpreter could be started to run ";
// Another run of the tool in this folder holds the script until its stage has ended.
constexpr const char* kInUse =
    " is in use by another compile in this folder; compile again when it has ended";
// Another run of the tool compiles the same map: its stages would overwrite this one's .bsp, and
// work on the files this one's stages wrote.
constexpr const char* kMapInUse =
    " is being compiled by another run of the tool; compile again when it has ended";
// The bot area compiler ends with 0 even where it wrote nothing, so only the .aas tells.
constexpr const char* kNotWritten = " ended without writing ";
constexpr const char* kWhyEnd = ".\n";
// A map that leaks: the BSP stage leaves the leak's path in "<map>.lin" beside the map and still
// ends with 0, so only that file tells. The author loads it in the map editor to find the hole.
// As a stop, why is kLeaks, the file's name and kTraces; after preset 1's completion, which still
// loads, the note is kLeakNote, the name, kTraces and kLeakNoteEnd.
constexpr const char* kLeakExtension = ".lin";
constexpr const char* kLeaks = "the map leaks.\n";
constexpr const char* kLeakNote = "The map leaks: ";
constexpr const char* kTraces =
    ", beside the map, traces the leak; load it in the map editor as a pointfile";
constexpr const char* kLeakNoteEnd = ".\n\n";
// Under the completion after a bot stage: kMadeStart, the .aas, kMadeEnd.
constexpr const char* kMadeStart = "Made ";
constexpr const char* kMadeEnd = ", the file that bots find their way by.\n";

// Windows gives a crash a status such as 0xC0000005, and shows it so.
#ifdef _WIN32
constexpr bool kStatusInHex = true;
#else
constexpr bool kStatusInHex = false;
#endif

constexpr std::size_t kMaxScripts = 3;  // of the map compiler, in one preset

struct Script {
  const char* name;
  // The BSP script starts with the compiler's opening quote, the others with one space.
  const char* lead;
  Stage stage;
};

constexpr Script kBsp{"zelkcbsp.bat", "", Stage::kBsp};
constexpr Script kFastvis{"zelkcfastvis.bat", " ", Stage::kFastvis};
constexpr Script kVis{"zelkcvis.bat", " ", Stage::kVis};
constexpr Script kLight{"zelkclight.bat", " ", Stage::kLight};
constexpr Script kLightExtra{"zelkclight.bat", " ", Stage::kLightExtra};
// Run after the final compiles where the game's tools folder holds a bot area compiler.
constexpr Script kBots{"zelkcaas.bat", " ", Stage::kBots};

using Scripts = std::vector<const Script*>;
// By the place of each script in the step; let go at its end the last first.
using Holds = std::array<std::unique_ptr<ScriptHold>, kMaxScripts + 1>;

struct Preset {
  const char* selection;
  std::array<const Script*, kMaxScripts> scripts;  // written, then run, in this order
  // Completion message: start, the map name, " into ", the map's stem if namedTwice, end, the
  // note on a name the game cannot load, "\n".
  const char* completionStart;
  bool namedTwice;
  const char* completionEnd;
  bool final;  // makes the bots' file too, where it can
};

constexpr const char* kInto = " into ";

// Preset 1's completion names the map only once and has no leading line feed: that is the
// message as it stands, not a slip to tidy up.
constexpr std::array<Preset, 5> kPresets{{
    {"\nBSP option selected...\n", {&kBsp}, "Finished compiling ", false, ".bsp format.\n", false},
    {"\nBSP-Fastvis option selected...\n",
     {&kBsp, &kFastvis},
     "\nFinished compiling ",
     true,
     ".bsp with a fastvis performed.\n",
     false},
    {"\nBSP-Vis option selected...\n",
     {&kBsp, &kVis},
     "\nFinished compiling ",
     true,
     ".bsp with a full vis performed.\n",
     false},
    {"\nBSP-Vis-Light option selected...\n",
     {&kBsp, &kVis, &kLight},
     "\nFinished compiling ",
     true,
     ".bsp with a full vis and light performed.\n",
     true},
    {"\nBSP-Vis-Light -extra option selected...\n",
     {&kBsp, &kVis, &kLightExtra},
     "\nFinished compiling ",
     true,
     ".bsp with a full vis\nand light -extra performed.\n",
     true},
}};

// `text` as one argument in a script, in double quotes: "%" doubled for the interpreter, and
// backslashes before the closing quote doubled, or the program's parser would take the quote
// for part of the argument.
std::string quoted(const std::string& text) {
  const std::size_t last = text.find_last_not_of('\\');
  const std::size_t trailing = text.size() - (last == std::string::npos ? 0 : last + 1);
  return kQuote + escapeForScript(text) + std::string(trailing, '\\') + kQuote;
}

// What one compile step works on.
struct Job {
  const std::string& gameDir;
  const std::string& mapName;
  DirectorySource source;
  MapCompiler compiler;
  std::optional<BotCompiler> bots;
  std::string leakFile;  // the name as the author knows it
  std::string leakPath;  // where the BSP stage writes it
};

std::string scriptText(const Script& script, const Job& job) {
  const std::vector<std::string> line = script.stage == Stage::kBots
                                            ? job.bots->commandLine(job.gameDir, job.mapName)
                                            : job.compiler.commandLine(script.stage);
  std::string text = script.lead;
  const char* separator = "";
  for (const std::string& argument : line) {
    text += separator + quoted(argument);
    separator = " ";
  }
  return text;
}

// Whether the map's .aas was written before its .bsp, which the game then refuses it for;
// nothing when either is no regular file or the system cannot tell.
std::optional<bool> aasOlderThanBsp(ScriptHost& host, const std::string& gameDir,
                                    const std::string& mapName) {
  const std::optional<std::int64_t> aas = host.modifiedTime(aasPath(gameDir, mapName));
  const std::optional<std::int64_t> bsp = host.modifiedTime(bspPath(gameDir, mapName));
  if (!aas || !bsp) return std::nullopt;
  return *aas < *bsp;
}

// Why the script's run stops the preset.
std::string failure(const char* script, const RunOutcome& outcome) {
  switch (outcome.ending) {
    case RunOutcome::Ending::kExited:
      return script + std::string(kExitedWith) + exitCodeText(outcome.code, kStatusInHex);
    case RunOutcome::Ending::kSignalled:
      return script + std::string(kEndedBySignal) + std::to_string(outcome.code);
    case RunOutcome::Ending::kNoInterpreter:
      break;
  }
  return kNoInterpreter + std::string(script);
}

enum class Ran { kStopped, kCompleted, kLeaked };

// Prints "\nCompiling MAP stopped: WHY.\n", what was `found` out about it, and "\n" in place of
// the completion message.
Ran stopped(Console& console, const std::string& mapName, const std::string& why,
            const std::string& found = {}) {
  console.print(kStopStart);
  console.print(mapName);
  console.print(kStopMiddle);
  console.print(why);
  console.print(kWhyEnd);
  console.print(found);
  console.print(unloadableNameNote(mapName));
  console.print('\n');
  return Ran::kStopped;
}

// Runs the preset's scripts in order, in one step, until one stops the preset and says why. Each
// script's hold is let go once its stage has ended.
Ran runScripts(Console& console, ScriptHost& host, const Scripts& scripts, const Job& job,
               Holds& holds) {
  const ScriptStep step(host);
  const char* ended = nullptr;  // the script that ended last
  bool leaked = false;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const Script& script = *scripts[i];
    // A key noted since the last script ended: the next one does not start.
    if (ended != nullptr && host.interrupted()) {
      return stopped(console, job.mapName, ended + std::string(kInterrupted));
    }
    const RunOutcome outcome = runScript(console, host, script.name);
    holds[i].reset();
    ended = script.name;
    // Whatever its exit code, the key ended the script or broke what it made.
    if (host.interrupted()) {
      return stopped(console, job.mapName, ended + std::string(kInterrupted));
    }
    // A later stage works on what the one before produced, and "Finished" would be untrue.
    if (!outcome.succeeded()) {
      const bool explained =
          outcome.ending == RunOutcome::Ending::kExited && script.stage != Stage::kBots;
      return stopped(
          console, job.mapName, failure(script.name, outcome),
          explained ? job.compiler.explainFailure(host, script.stage, job.source) : std::string());
    }
    // Written now, the .aas is no older than the .bsp that the map compiler wrote before it.
    const bool aasWritten = script.stage != Stage::kBots ||
                            !aasOlderThanBsp(host, job.gameDir, job.mapName).value_or(true);
    if (!aasWritten) {
      return stopped(console, job.mapName, script.name + (kNotWritten + aasName(job.mapName)));
    }
    if (script.stage == Stage::kBsp) {
      // The stage deleted any older leak file first.
      leaked = host.lookUp(job.leakPath) == PathState::kFile;
      // Vis needs the portals that a leaking map does not get; a BSP alone still loads.
      const bool moreFollow = i + 1 < scripts.size();
      if (leaked && moreFollow) {
        return stopped(console, job.mapName, kLeaks + job.leakFile + kTraces);
      }
    }
  }
  return leaked ? Ran::kLeaked : Ran::kCompleted;
}

}  // namespace

std::string exitCodeText(std::int32_t code, bool statusInHex) {
  if (!statusInHex || code >= 0) return std::to_string(code);
  std::array<char, sizeof "0x12345678"> text{};
  std::snprintf(text.data(), text.size(), "0x%08X", static_cast<std::uint32_t>(code));
  return text.data();
}

std::string escapeForScript(const std::string& text) {
  // The interpreter expands "%" even inside double quotes; "%%" hands it one "%".
  std::string escaped;
  for (const char c : text) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

std::string notWritten(int error) {
  return std::string(" could not be written: ") + std::strerror(error);
}

bool breaksQuoting(const std::string& gameDir, const std::string& mapName) {
  // What followed such a quote would run as further commands, and no Windows path holds one.
  return gameDir.find('"') != std::string::npos || mapName.find('"') != std::string::npos;
}

RunOutcome runScript(Console& console, ScriptHost& host, const std::string& name) {
  console.flushOutput();
  return host.runCommand(name);
}

CompileScripts::CompileScripts(Console& console, ScriptHost& host, DirectorySource source)
    : console_(console), host_(host), source_(source) {}

bool CompileScripts::compileMap(const std::string& gameDir, const std::string& mapName,
                                std::int32_t option) {
  firstWrite_.reset();
  if (option < 1 || option > static_cast<std::int32_t>(kPresets.size())) return false;
  if (breaksQuoting(gameDir, mapName)) {
    console_.print(kCannotCompile);
    return false;
  }
  const Preset& preset = kPresets[static_cast<std::size_t>(option - 1)];

  console_.print(preset.selection);
  const std::optional<BotCompiler> bots =
      preset.final ? BotCompiler::find(host_, gameDir) : std::nullopt;
  Scripts scripts;
  for (const Script* script : preset.scripts) {
    if (script != nullptr) scripts.push_back(script);
  }
  if (bots) scripts.push_back(&kBots);
  // Held until the step ends: another run's compile of the map would overwrite the .bsp that
  // this one makes, and this one's later stages would work on what the other's wrote.
  const std::string map = mapFile(mapName);
  const ScriptClaim mapClaim = host_.holdMap(inGameDir(gameDir, kMapsFolder) + map);
  if (mapClaim.inUse) {
    stopped(console_, mapName, map + kMapInUse);
    return false;
  }
  // Each script is held from before the first write until its stage has ended: another run in
  // this folder that wrote it meanwhile would have this one compile its map, and the interpreter
  // read on in the new text where the old one stopped.
  Holds holds;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    ScriptClaim claim = host_.holdScript(scripts[i]->name);
    if (claim.inUse) {
      stopped(console_, mapName, scripts[i]->name + std::string(kInUse));
      return false;
    }
    holds[i] = std::move(claim.hold);
  }
  // The name as the author knows it; the stem, as the map compiler names what it writes.
  const std::string leakFile = mapStem(mapName) + kLeakExtension;
  const Job job{gameDir,
                mapName,
                source_,
                MapCompiler::read(host_, gameDir, mapName),
                bots,
                leakFile,
                inGameDir(gameDir, kMapsFolder) + leakFile};
  // Every script is on disk before the first one runs; an old one left in place of a script that
  // could not be written would compile what an earlier run asked for.
  std::string unwritten;  // why the first script that could not be written was not
  for (const Script* script : scripts) {
    const int error = host_.writeScript(script->name, scriptText(*script, job));
    if (error != 0 && unwritten.empty()) unwritten = script->name + notWritten(error);
    // What this step writes from here on is no older than this.
    if (error == 0 && !firstWrite_ && unwritten.empty()) {
      firstWrite_ = host_.modifiedTime(script->name);
    }
  }
  if (!unwritten.empty()) {
    stopped(console_, mapName, unwritten);
    return false;
  }

  const Ran ran = runScripts(console_, host_, scripts, job, holds);
  if (ran == Ran::kStopped) return false;
  const bool madeAas = scripts.back() == &kBots;
  console_.print(preset.completionStart);
  console_.print(mapName);
  console_.print(kInto);
  if (preset.namedTwice) console_.print(mapStem(mapName));
  console_.print(preset.completionEnd);
  if (madeAas) {
    console_.print(kMadeStart);
    console_.print(aasName(mapName));
    console_.print(kMadeEnd);
  }
  console_.print(unloadableNameNote(mapName));
  if (!madeAas && aasOlderThanBsp(host_, gameDir, mapName).value_or(false)) {
    const bool found =
        preset.final ? bots.has_value() : BotCompiler::find(host_, gameDir).has_value();
    console_.print(staleAasNote(gameDir, mapName, found));
  }
  console_.print('\n');
  if (ran == Ran::kLeaked) {
    console_.print(kLeakNote);
    console_.print(leakFile);
    console_.print(kTraces);
    console_.print(kLeakNoteEnd);
  }
  return true;
}
