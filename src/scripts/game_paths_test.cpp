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

TEST(GamePaths, TheMapFileEndsInMapAndTheStemIsTheRest) {
  struct Case {
    const char* name;
    const char* file;
    const char* stem;
  };
  const Case cases[] = {
      {"box", "box.map", "box"},
      {"box.map", "box.map", "box"},
      {"box.MAP", "box.MAP", "box"},
      {"v1.2.map", "v1.2.map", "v1.2"},
      // A dot in the name starts no extension of the compiler's: it would cut "ctf.1" to "ctf".
      {"ctf.1", "ctf.1.map", "ctf.1"},
      {"dm_v1.2", "dm_v1.2.map", "dm_v1.2"},
      {"box.", "box..map", "box."},
      // Not a map file; the compiler then says that it cannot open it.
      {"box.bsp", "box.bsp.map", "box.bsp"},
      {"box.mapx", "box.mapx.map", "box.mapx"},
      {R"(old.maps\box)", R"(old.maps\box.map)", R"(old.maps\box)"},
      {"old.maps/box", "old.maps/box.map", "old.maps/box"},
      {"50%", "50%.map", "50%"},
      {".map", ".map", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapFile(c.name), c.file) << c.name;
    EXPECT_EQ(mapStem(c.name), c.stem) << c.name;
  }
}

TEST(GamePaths, TheGameFolderLosesTrailingSeparatorsButARootKeepsOne) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\Q3)", R"(C:\Q3)"},
      {R"(C:\Q3\\/)", R"(C:\Q3)"},
      {R"(\\server\q3\)", R"(\\server\q3)"},
      // Cut to "C:", the root would name the drive's current folder.
      {R"(C:\)", R"(C:\)"},
      {"C:/", R"(C:\)"},
      {"C:", R"(C:\)"},
      // As the joins have it: "\tools\q3map.exe".
      {R"(\)", R"(\)"},
      {"", R"(\)"},
  };
  for (const auto& [dir, folder] : cases) {
    EXPECT_EQ(gameFolder(dir), folder) << dir;
  }
}

TEST(GamePaths, IdsCompilerFindsTheGameOnlyByTheLastQuakeInItsOwnName) {
  struct Case {
    const char* dir;
    const char* map;
    bool another;  // the last "quake" of the map's path names another folder, or there is none
  };
  const Case cases[] = {
      {R"(D:\Q3A)", "box", true},
      {R"(D:\Q3A)", "quakepool", true},
      {R"(C:\Quake\Q3A)", "box", true},
      {R"(C:\Games\Quake III Arena)", "box", false},
      {R"(C:\Games\Quake III Arena)", "quakepool", true},
      {R"(C:\Games\QUAKE3)", "box", false},
      {R"(C:\Games\QUAKE3)", "quakepool", true},
      {R"(C:\Games\QUAKE3)", R"(quake\box)", true},
      // The last one counts, not the first.
      {R"(C:\Users\quaker\Quake III Arena)", "box", false},
      {R"(C:\Users\quaker\Q3A)", "box", true},
      {R"(C:\Games\MyQuakeQuake)", "box", false},
      {R"(d:/games/quake3/)", "box", false},
      {R"(\\server\quake3\\)", "box", false},
      {R"(\\server\q3)", "box", true},
      // A root has no name of its own.
      {R"(C:\)", "box", true},
      // Relative, or relative to a drive's current folder: nothing can be said.
      {R"(..\..)", "box", false},
      {R"(..\..)", "quakepool", false},
      {"Q3A", "box", false},
      {R"(C:Q3A)", "box", false},
      {R"(\Q3A)", "box", false},
      {"", "box", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quakeNamesAnotherFolder(c.dir, c.map), c.another) << c.dir << " " << c.map;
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
