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

}  // namespace
