/*
 * Turns the program's arguments into one CommandLine, or into the complete line that refuses them.
 * A text request such as --help is settled first and must stand alone; otherwise a single pass
 * collects the options and the map and returns at the first conflict. The map's name is checked
 * only after that pass, so a fault among the options is reported before one in the name. No file
 * is looked at here: the refusals that depend on the file system are only worded here, for a
 * caller that has found the reason.
 */
#include "flow/command_line.h"

#include <string_view>
#include <utility>

#include "scripts/game_paths.h"

namespace {

constexpr std::string_view kProgram = "vantorm-map-compiler";

// VMC_VERSION comes from project() in CMakeLists.txt, the one place that spells it.
constexpr std::string_view kVersion = "vantorm-map-compiler " VMC_VERSION "\n";

// Repeats rules that readCommandLine enforces, such as presets 1 to 5 and --pack excluding --run,
// so a change to either belongs in both.
constexpr std::string_view kUsage =
    "Usage: vantorm-map-compiler [--preset N] [--run | --no-run] MAP\n"
    "       vantorm-map-compiler --pack [--preset N] MAP\n"
    "       vantorm-map-compiler [--help | --version]\n"
    "\n"
    "Compiles Quake III Arena maps for the Vantorm modification and starts the game\n"
    "on them. Without arguments it asks for everything in the console: start it in\n"
    "<Quake III Arena>\\korvadune\\maps, beside your .map files. Given MAP, a .map file\n"
    "in such a folder (as Explorer hands a file dropped on the tool, or an editor's\n"
    "build command), it compiles that map in the game it lies in, and asks only what\n"
    "the options leave open. It writes into the maps folder:\n"
    "  zelkdir.dat       your Quake III Arena directory (not with MAP)\n"
    "  zelkcbsp.bat      the BSP compile\n"
    "  zelkcfastvis.bat  the fast vis pass\n"
    "  zelkcvis.bat      the full vis pass\n"
    "  zelkclight.bat    the light pass\n"
    "  zelkcaas.bat      the bots' file, after a final compile with tools\\bspc.exe\n"
    "  runmap.bat        starts the game on the map\n"
    "\n"
    "  --preset N        compile with preset N, 1 to 5, without the compile menu\n"
    "  --run             start the game when the compile completed, without asking\n"
    "  --no-run          do not start the game, and do not ask\n"
    "  --pack            write MAP's .pk3 for release beside its .bsp: the map and\n"
    "                    every file of yours it uses that players lack\n"
    "  -h, --help, /?    show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status with MAP: 0 when the compile completed, 1 when it did not, 2 when\n"
    "the command line is refused. With --pack: 0 when the pack holds every file the\n"
    "map uses, 1 when it lacks one or nothing was packed.\n";

// Both views refer to constants that live as long as the program, so a pointer returned by
// answerFor stays valid.
struct Answer {
  std::string_view argument;
  std::string_view text;
};

// Being listed here also makes an argument an option for isOption. That matters for "/?", which
// has no dash: after --run it is refused as unexpected instead of being taken for the map.
constexpr Answer kAnswers[] = {
    {"--version", kVersion},
    {"--help", kUsage},
    {"-h", kUsage},
    {"/?", kUsage},
};

constexpr std::string_view kPreset = "--preset";
constexpr std::string_view kRun = "--run";
constexpr std::string_view kNoRun = "--no-run";
constexpr std::string_view kPack = "--pack";
constexpr std::string_view kEndOfOptions = "--";

// Matches the whole argument, case included; nullptr when it asks for no text.
const Answer* answerFor(std::string_view argument) {
  for (const Answer& answer : kAnswers) {
    if (answer.argument == argument) return &answer;
  }
  return nullptr;
}

// `text` on one line: control characters would break the line apart or act on the console.
std::string shown(std::string text) {
  for (char& c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as less than 0x20. The
    // cast keeps accented letters of the code page from turning into "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  }
  return text;
}

// Starts from a fresh CommandLine, so options read before the fault do not show up in the refused
// result. `text` must bring its own line feed.
CommandLine refusedWith(std::string text) {
  CommandLine line;
  line.kind = CommandLine::Kind::kRefused;
  line.text = std::move(text);
  return line;
}

// The program's name, `why` and where to learn more.
CommandLine refused(const std::string& why) {
  // `why` goes in unchanged; text that comes from the user has to pass through shown first, as
  // unexpected does.
  return refusedWith(std::string(kProgram) + ": " + why + "; try " + std::string(kProgram) +
                     " --help\n");
}

CommandLine unexpected(const std::string& argument) {
  return refused("unexpected argument \"" + shown(argument) + "\"");
}

// A lone "-" is a name, as for most tools.
bool isOption(const std::string& argument) {
  // The size check also covers an empty argument, which counts as a name and is later refused as a
  // missing map. An unknown "-x" counts as an option, so it is not mistaken for a map.
  return (argument.size() > 1 && argument[0] == '-') || answerFor(argument) != nullptr;
}

}  // namespace

CommandLine readCommandLine(const std::vector<Argument>& arguments) {
  CommandLine line;
  // The default kind is the dialogue.
  if (arguments.empty()) return line;
  // Only the first argument is looked up here. "--help x" is refused because of "x", and "--run
  // --help" because of "--help", which the loop below does not accept.
  if (const Answer* answer = answerFor(arguments[0].text)) {
    if (arguments.size() > 1) return unexpected(arguments[1].text);
    line.kind = CommandLine::Kind::kAnswer;
    line.text = answer->text;
    return line;
  }
  bool mapGiven = false;
  bool runGiven = false;
  bool optionsEnded = false;
  // Points into `arguments` instead of copying the text, because `fits` is needed after the loop
  // as well.
  const Argument* map = nullptr;
  // Options stand before or after the map, as most tools take them; "--" ends them.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i].text;
    // Only the first "--" ends the options; a second one is taken as the map's name.
    if (!optionsEnded && argument == kEndOfOptions) {
      optionsEnded = true;
    } else if (optionsEnded || !isOption(argument)) {
      if (mapGiven) return unexpected(argument);
      map = &arguments[i];
      mapGiven = true;
    } else if (argument == kPreset) {
      // 0 can stand for "not given" because no accepted preset is 0.
      if (line.preset != 0) return refused("--preset is given twice");
      // The value is the next argument whatever it looks like, so "--preset --run" is refused for
      // its value. A missing value becomes an empty text and fails the same check.
      const std::string value = i + 1 < arguments.size() ? arguments[++i].text : "";
      // Exactly one character is accepted, which rules out "10" and "03" and lets the digit be
      // converted by subtraction.
      if (value.size() != 1 || value[0] < '1' || value[0] > '5') {
        return refused("--preset takes a number from 1 to 5");
      }
      line.preset = value[0] - '0';
    } else if (argument == kRun || argument == kNoRun) {
      const RunChoice choice = argument == kRun ? RunChoice::kRun : RunChoice::kNoRun;
      if (runGiven && choice == line.run) return refused(argument + " is given twice");
      if (runGiven) return refused("--run and --no-run cannot both be given");
      // Tested here and again under --pack, since either option may come first.
      if (line.pack) return refused("--pack and " + argument + " cannot both be given");
      runGiven = true;
      line.run = choice;
    } else if (argument == kPack) {
      if (line.pack) return refused("--pack is given twice");
      if (runGiven) {
        return refused("--pack and " + std::string(line.run == RunChoice::kRun ? kRun : kNoRun) +
                       " cannot both be given");
      }
      line.pack = true;
    } else {
      return unexpected(argument);
    }
  }
  // An empty argument, such as "" typed in quotes, is treated like no map at all.
  if (map == nullptr || map->text.empty()) return refused("no map is given");
  // Comes before the extension check, so a name the code page cannot hold is refused for that
  // reason even if it is not a .map file.
  if (!map->fits) return refusedWith(refusal(MapRefusal::kNotInCodePage, map->text));
  // Anything else dropped on the tool, such as the .bsp beside the map, would be compiled as
  // "<name>.map", which is not there.
  if (!hasMapExtension(map->text)) {
    return refusedWith(refusal(MapRefusal::kNotAMap, map->text));
  }
  line.map = map->text;
  // Set only after every check has passed; until here the kind is still the default.
  line.kind = CommandLine::Kind::kMap;
  return line;
}

std::string refusal(MapRefusal why, const std::string& map) {
  std::string line = std::string(kProgram) + ": ";
  // There is no default branch, so a compiler can warn when a new reason has no wording. Unlike
  // refused, these lines do not point to --help, as the fault lies with the map and not with the
  // options.
  switch (why) {
    case MapRefusal::kNotAMap:
      line += shown(map) + " is not a .map file; hand the tool the map itself.";
      break;
    case MapRefusal::kNoMap:
      line += "there is no map at " + shown(map) + ".";
      break;
    case MapRefusal::kNotInMapsFolder:
      line += shown(map) + " is not in the korvadune\\maps folder of a Quake III Arena directory.";
      break;
    case MapRefusal::kNotInCodePage:
      line += shown(map) +
              " cannot be written in the console's code page; rename the folders or the map with "
              "letters it holds.";
      break;
    case MapRefusal::kCannotEnter:
      line += "cannot work in the folder of " + shown(map) + ".";
      break;
  }
  return line + "\n";
}
