#include "scripts/game_paths.h"

#include <gtest/gtest.h>

namespace {

TEST(GamePaths, OneBackslashJoinsTheDirectoryAndAPathInIt) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\Q3)", R"(C:\Q3\tools\q3map.exe)"},
      {R"(C:\Q3\)", R"(C:\Q3\tools\q3map.exe)"},
      {R"(C:\Q3\\/)", R"(C:\Q3\tools\q3map.exe)"},
      {R"(C:\)", R"(C:\tools\q3map.exe)"},
      {R"(\)", R"(\tools\q3map.exe)"},
      {R"(\/\)", R"(\tools\q3map.exe)"},
      {"", R"(\tools\q3map.exe)"},
      // Nothing else of the directory changes.
      {R"( c:\Q3 Dir\\x )", R"( c:\Q3 Dir\\x \tools\q3map.exe)"},
  };
  for (const auto& [dir, joined] : cases) {
    EXPECT_EQ(inGameDir(dir, kCompilerPath), joined) << dir;
  }
}

TEST(GamePaths, TheStemIsTheNameWithoutItsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"box", "box"},           {"box.map", "box"}, {"v1.2.map", "v1.2"}, {"box.", "box"},
      {R"(a.b\c)", R"(a.b\c)"}, {"a.b/c", "a.b/c"}, {"50%.map", "50%"},
  };
  for (const auto& [name, stem] : cases) {
    EXPECT_EQ(mapStem(name), stem) << name;
  }
}

TEST(GamePaths, TheMapFileHasAnExtensionOfItsOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"box", "box.map"},
      {"box.map", "box.map"},
      {"box.MAP", "box.MAP"},
      {"v1.2.map", "v1.2.map"},
      {"box.", "box."},
      // A dot in a folder part is no extension.
      {R"(old.maps\box)", R"(old.maps\box.map)"},
      {"old.maps/box", "old.maps/box.map"},
      {"50%", "50%.map"},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_EQ(mapFile(name), file) << name;
  }
}

TEST(GamePaths, TheAdviceNamesTheDirectoryOrSaysThatNoneIsSet) {
  EXPECT_EQ(
      missingProgramAdvice("There is no map compiler at ", R"(C:\Q3\tools\q3map.exe)", R"(C:\Q3\)"),
      "There is no map compiler at C:\\Q3\\tools\\q3map.exe; if C:\\Q3\\ is not your "
      "Quake III Arena directory, start the tool again and choose 2 to change it.\n");
  EXPECT_EQ(
      missingProgramAdvice("The map did not run: there is no game at ", R"(\quake3.exe)", ""),
      "The map did not run: there is no game at \\quake3.exe; no Quake III Arena directory is "
      "set: start the tool again and choose 2 to enter it.\n");
}

}  // namespace
