#include "flow/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_streams.h"

namespace {

struct Answered {
  int exitCode;
  std::string out;
  std::string err;
};

Answered answer(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "vantorm-map-compiler");
  FakeOutput out;
  FakeOutput err;
  const int exitCode =
      answerArguments(static_cast<int>(arguments.size()), arguments.data(), out, err);
  return {exitCode, out.all(), err.all()};
}

TEST(CommandLineTest, VersionIsOneLineWithTheProjectVersion) {
  const Answered run = answer({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "vantorm-map-compiler " VMC_VERSION "\r\n");
  EXPECT_EQ(run.err, "");
}

TEST(CommandLineTest, EachHelpSpellingPrintsTheUsageWithConsoleLineEnds) {
  const Answered help = answer({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: vantorm-map-compiler", 0), 0U);
  // Every line feed comes with its CR, and only there.
  std::string bare = help.out;
  for (std::size_t at = bare.find("\r\n"); at != std::string::npos; at = bare.find("\r\n", at)) {
    bare.erase(at, 2);
  }
  EXPECT_EQ(bare.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(help.out.substr(help.out.size() - 2), "\r\n");
  for (const char* spelling : {"-h", "/?"}) {
    const Answered other = answer({spelling});
    EXPECT_EQ(other.exitCode, 0) << spelling;
    EXPECT_EQ(other.out, help.out) << spelling;
    EXPECT_EQ(other.err, "") << spelling;
  }
}

TEST(CommandLineTest, AnythingElseIsRefusedOnOneLineOfTheErrorStream) {
  struct Case {
    std::vector<const char*> arguments;
    const char* named;
  };
  const Case cases[] = {
      {{"--verbose"}, "--verbose"},
      {{""}, ""},
      {{"--HELP"}, "--HELP"},  // spelled exactly or not at all
      {{"/h"}, "/h"},
      {{"--version="}, "--version="},
      {{"--help", "--version"}, "--version"},  // one answer per run
      {{"--version", "mymap"}, "mymap"},
      {{"mymap", "--help"}, "mymap"},  // the first one not understood
      {{"a\nb\x1B\x7F"}, "a?b??"},     // control characters would break the line
      {{"caf\xC3\xA9 \xE9\xFF"}, "caf\xC3\xA9 \xE9\xFF"},  // bytes above 0x7F are letters
  };
  for (const Case& c : cases) {
    const Answered run = answer(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_EQ(run.err, std::string("vantorm-map-compiler: unexpected argument \"") + c.named +
                           "\"; try vantorm-map-compiler --help\r\n")
        << c.named;
  }
}

}  // namespace
