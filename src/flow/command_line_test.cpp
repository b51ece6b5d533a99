/*
 * Checks how typed arguments become a CommandLine: the dialogue, an answer, a map with its
 * options, or a refusal. Tests mostly go through read(), which turns plain strings into Arguments;
 * the code page test builds its own, because it has to set the flag beside the text. Messages are
 * mostly compared whole, so rewording one in the parser means changing it here too. The last test
 * calls refusal() directly, since its reasons arise from looking the map up, which comes after
 * parsing.
 */
#include "flow/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine read(const std::vector<std::string>& texts) {
  std::vector<Argument> arguments;
  // Leaves the flag after the text at its default, which must not be false: the maps below would
  // then be refused as in the code page test.
  for (const std::string& text : texts) arguments.push_back({text});
  return readCommandLine(arguments);
}

// Ends the refusals of how the line is written; a named file that is no .map gets its own advice
// instead.
const std::string kTryHelp = "; try vantorm-map-compiler --help\n";

TEST(CommandLineTest, NoArgumentsIsTheDialogue) {
  EXPECT_EQ(read({}).kind, CommandLine::Kind::kDialogue);
}

TEST(CommandLineTest, VersionAndHelpAreAnsweredAlone) {
  const CommandLine version = read({"--version"});
  EXPECT_EQ(version.kind, CommandLine::Kind::kAnswer);
  // The macro must expand to a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.text, "vantorm-map-compiler " VMC_VERSION "\n");

  const CommandLine help = read({"--help"});
  EXPECT_EQ(help.kind, CommandLine::Kind::kAnswer);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(help.text.rfind("Usage: vantorm-map-compiler [--preset N] [--run | --no-run] MAP\n", 0),
            0U);
  // One line for each option, and no line wider than a console.
  for (const char* option : {"\n  --preset N  ", "\n  --run  ", "\n  --no-run  ",
                             "\n  -h, --help, /?  ", "\n  --version  "}) {
    // The line feed and the two spaces tie the match to an option's own line; the usage line also
    // holds "--run" but does not count.
    EXPECT_NE(help.text.find(option), std::string::npos) << option;
  }
  // The text must end with a line feed. Without one, find gives npos, the width check fails, and
  // end + 1 wraps to 0, which starts the loop over.
  for (std::size_t start = 0, end = 0; start < help.text.size(); start = end + 1) {
    end = help.text.find('\n', start);
    EXPECT_LE(end - start, 80U) << help.text.substr(start, end - start);
  }
  for (const char* spelling : {"-h", "/?"}) {
    EXPECT_EQ(read({spelling}).text, help.text) << spelling;
  }
}

TEST(CommandLineTest, OptionsInAnyOrderAroundOneMap) {
  struct Case {
    std::vector<std::string> arguments;
    // 0 means that no --preset was given, which is why a typed 0 is refused in the next test.
    std::int32_t preset;
    // kAsk is the result when neither --run nor --no-run is given, so the --pack rows keep it.
    RunChoice run;
    bool pack = false;
  };
  const std::string map = R"(C:\Games\Quake III Arena\korvadune\maps\box.map)";
  const Case cases[] = {
      {{map}, 0, RunChoice::kAsk},
      {{"--preset", "4", map}, 4, RunChoice::kAsk},
      {{"--run", "--preset", "1", map}, 1, RunChoice::kRun},
      {{"--preset", "5", "--no-run", map}, 5, RunChoice::kNoRun},
      {{"--no-run", map}, 0, RunChoice::kNoRun},
      {{map, "--preset", "4"}, 4, RunChoice::kAsk},
      {{"--run", map, "--preset", "2"}, 2, RunChoice::kRun},
      {{"--pack", map}, 0, RunChoice::kAsk, true},
      {{map, "--preset", "5", "--pack"}, 5, RunChoice::kAsk, true},
      {{"--preset", "3", "--", map}, 3, RunChoice::kAsk},
  };
  for (const Case& c : cases) {
    // Needs at least one argument in each row, as front() of an empty vector is undefined.
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.kind, CommandLine::Kind::kMap);
    EXPECT_EQ(line.map, map);
    EXPECT_EQ(line.preset, c.preset);
    EXPECT_EQ(line.run, c.run);
    EXPECT_EQ(line.pack, c.pack);
  }
  // A relative map, one in any case, or one whose name looks like an option after "--".
  EXPECT_EQ(read({"box.map"}).map, "box.map");
  // The extension matches in either case, while the path keeps its typed spelling.
  EXPECT_EQ(read({"BOX.MAP"}).map, "BOX.MAP");
  EXPECT_EQ(read({"/home/a/korvadune/maps/box.map"}).map, "/home/a/korvadune/maps/box.map");
  EXPECT_EQ(read({"--", "--run.map"}).map, "--run.map");
  // Options read before "--" stay in force; it only ends the reading of further ones.
  EXPECT_EQ(read({"--preset", "1", "--", "-x.map"}).preset, 1);
}

TEST(CommandLineTest, EveryOtherCommandLineIsRefusedOnOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // after "vantorm-map-compiler: "
  };
  // Several rows fix which complaint wins. "--verbose" alone also lacks a map, yet the argument is
  // named; in the last row the second name is one too many, which is told before the first is
  // found to be no .map. --preset takes whatever follows as its value, so "--preset box.map"
  // complains of the number. That value is one bare digit: "04" is refused.
  const Case cases[] = {
      {{"--verbose"}, "unexpected argument \"--verbose\"" + kTryHelp},
      {{"--HELP"}, "unexpected argument \"--HELP\"" + kTryHelp},  // spelled exactly or not at all
      {{"-x", "box.map"}, "unexpected argument \"-x\"" + kTryHelp},
      {{"--version="}, "unexpected argument \"--version=\"" + kTryHelp},
      // One answer per run; of an answer and more, the first that is more is named.
      {{"--help", "--version"}, "unexpected argument \"--version\"" + kTryHelp},
      {{"--version", "mymap"}, "unexpected argument \"mymap\"" + kTryHelp},
      {{"--preset", "1", "--help", "box.map"}, "unexpected argument \"--help\"" + kTryHelp},
      // One map only, and no option after "--".
      {{"a.map", "b.map"}, "unexpected argument \"b.map\"" + kTryHelp},
      {{"a.map", "--", "--run"}, "unexpected argument \"--run\"" + kTryHelp},
      {{"--pack", "--run", "box.map"}, "--pack and --run cannot both be given" + kTryHelp},
      {{"box.map", "--no-run", "--pack"}, "--pack and --no-run cannot both be given" + kTryHelp},
      {{"--pack", "box.map", "--pack"}, "--pack is given twice" + kTryHelp},
      {{"--pack"}, "no map is given" + kTryHelp},
      {{""}, "no map is given" + kTryHelp},
      {{"--preset", "1", "--"}, "no map is given" + kTryHelp},
      // Anything but a map, such as the .bsp beside it, before anything is looked up.
      {{"--preset", "4", "C:\\Q3\\korvadune\\maps\\box.bsp"},
       "C:\\Q3\\korvadune\\maps\\box.bsp is not a .map file; hand the tool the map itself.\n"},
      {{"-"}, "- is not a .map file; hand the tool the map itself.\n"},
      {{"box.map\\"}, "box.map\\ is not a .map file; hand the tool the map itself.\n"},
      {{"--preset"}, "--preset takes a number from 1 to 5" + kTryHelp},
      {{"--preset", "box.map"}, "--preset takes a number from 1 to 5" + kTryHelp},
      {{"--preset", "0", "box.map"}, "--preset takes a number from 1 to 5" + kTryHelp},
      {{"--preset", "6", "box.map"}, "--preset takes a number from 1 to 5" + kTryHelp},
      {{"--preset", "04", "box.map"}, "--preset takes a number from 1 to 5" + kTryHelp},
      {{"--preset", "1", "--preset", "1", "box.map"}, "--preset is given twice" + kTryHelp},
      {{"--run", "--no-run", "box.map"}, "--run and --no-run cannot both be given" + kTryHelp},
      {{"--no-run", "--run", "box.map"}, "--run and --no-run cannot both be given" + kTryHelp},
      {{"--run", "--run", "box.map"}, "--run is given twice" + kTryHelp},
      {{"--run"}, "no map is given" + kTryHelp},
      {{"--preset", "3", "--no-run"}, "no map is given" + kTryHelp},
      // Control characters would break the one line apart or act on the console; bytes above
      // 0x7F are letters.
      {{"-a\nb\x1B\x7F"}, "unexpected argument \"-a?b??\"" + kTryHelp},
      {{"caf\xC3\xA9", "\xE9\xFF"}, "unexpected argument \"\xE9\xFF\"" + kTryHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.kind, CommandLine::Kind::kRefused);
    EXPECT_EQ(line.text, "vantorm-map-compiler: " + c.line);
  }
}

TEST(CommandLineTest, AMapTheConsolesCodePageCannotHoldIsRefused) {
  // The path ends in .map, so only the false flag can get it refused. The "?" is a letter already
  // lost in conversion, while the byte \xE4 is kept in the message.
  const std::vector<Argument> arguments = {{"--preset"}, {"4"}, {"C:\\Q\xE4ke\\?.map", false}};
  const CommandLine line = readCommandLine(arguments);
  EXPECT_EQ(line.kind, CommandLine::Kind::kRefused);
  EXPECT_EQ(line.text,
            "vantorm-map-compiler: C:\\Q\xE4ke\\?.map cannot be written in the console's code "
            "page; rename the folders or the map with letters it holds.\n");
}

TEST(CommandLineTest, AMapIsRefusedForWhatTheSystemSaysOfIt) {
  // The message is built from the reason and the path as given, so no such file need exist.
  EXPECT_EQ(refusal(MapRefusal::kNoMap, "wip\\box.map"),
            "vantorm-map-compiler: there is no map at wip\\box.map.\n");
  EXPECT_EQ(refusal(MapRefusal::kNotInMapsFolder, "C:\\maps\\box.map"),
            "vantorm-map-compiler: C:\\maps\\box.map is not in the korvadune\\maps folder of a "
            "Quake III Arena directory.\n");
}

}  // namespace
