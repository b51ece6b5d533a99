#include "flow/command_line.h"

#include <string>
#include <string_view>

#include "console/console.h"

namespace {

constexpr std::string_view kProgram = "vantorm-map-compiler";

// VMC_VERSION comes from project() in CMakeLists.txt, the one place that spells it.
constexpr std::string_view kVersion = "vantorm-map-compiler " VMC_VERSION "\n";

constexpr std::string_view kUsage =
    "Usage: vantorm-map-compiler [--help | --version]\n"
    "\n"
    "Compiles Quake III Arena maps for the Vantorm modification and starts the game\n"
    "on them, asking for everything in the console. Start it without arguments in\n"
    "<Quake III Arena>\\korvadune\\maps, beside your .map files. It writes there:\n"
    "  zelkdir.dat       your Quake III Arena directory\n"
    "  zelkcbsp.bat      the BSP compile\n"
    "  zelkcfastvis.bat  the fast vis pass\n"
    "  zelkcvis.bat      the full vis pass\n"
    "  zelkclight.bat    the light pass\n"
    "  runmap.bat        starts the game on the map\n"
    "\n"
    "  -h, --help, /?    show this text\n"
    "  --version         show the version\n";

struct Answer {
  std::string_view argument;
  std::string_view text;
};

constexpr Answer kAnswers[] = {
    {"--version", kVersion},
    {"--help", kUsage},
    {"-h", kUsage},
    {"/?", kUsage},
};

const Answer* answerFor(std::string_view argument) {
  for (const Answer& answer : kAnswers) {
    if (answer.argument == argument) return &answer;
  }
  return nullptr;
}

}  // namespace

int answerArguments(int argc, const char* const argv[], OutputStream& out, OutputStream& err) {
  const Answer* answer = answerFor(argv[1]);
  if (argc == 2 && answer != nullptr) {
    writeTranslated(out, answer->text);
    return 0;
  }
  // The first argument not understood, or else the second, which no answer takes.
  std::string refused = answer == nullptr ? argv[1] : argv[2];
  // Control characters would break the one line apart or act on the console.
  for (char& c : refused) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  }
  std::string line(kProgram);
  line += ": unexpected argument \"" + refused + "\"; try ";
  line += kProgram;
  line += " --help\n";
  writeTranslated(err, line);
  return 2;
}
