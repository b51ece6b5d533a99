#include "scripts/game_paths.h"

#include <gtest/gtest.h>

#include <optional>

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
  constexpr QuakeRule kHolds = QuakeRule::kHolds;
  constexpr QuakeRule kMap = QuakeRule::kInMapName;
  constexpr QuakeRule kFolder = QuakeRule::kNotInGameFolder;
  constexpr QuakeRule kCannot = QuakeRule::kCannotJudge;
  struct Case {
    const char* dir;
    const char* map;
    QuakeRule rule;
  };
  const Case cases[] = {
      {R"(D:\Q3A)", "box", kFolder},
      {R"(C:\Quake\Q3A)", "box", kFolder},
      {R"(C:\Games\Quake III Arena)", "box", kHolds},
      {R"(C:\Games\QUAKE3)", "box", kHolds},
      // A "quake" in the map's name comes last, wherever the game's folder has one.
      {R"(D:\Q3A)", "quakepool", kMap},
      {R"(C:\Games\Quake III Arena)", "quakepool", kMap},
      {R"(C:\Games\QUAKE3)", "QuakePool.map", kMap},
      // A folder typed before the map's name is part of it.
      {R"(C:\Games\QUAKE3)", R"(quake\box)", kMap},
      {R"(C:\Games\QUAKE3)", "quake/box", kMap},
      // The last one counts, not the first.
      {R"(C:\Users\quaker\Quake III Arena)", "box", kHolds},
      {R"(C:\Users\quaker\Q3A)", "box", kFolder},
      {R"(C:\Games\MyQuakeQuake)", "box", kHolds},
      // Forward slashes and any drive letter are as absolute as the usual form.
      {R"(d:/games/quake3/)", "box", kHolds},
      {"D:/Games/Q3A", "box", kFolder},
      {"C:/Quake/Q3A", "box", kFolder},
      {R"(Z:\Games\Q3A)", "box", kFolder},
      {R"(a:\Q3A)", "box", kFolder},
      {R"(\\server\quake3\\)", "box", kHolds},
      {R"(\\server\q3)", "box", kFolder},
      // A root has no name of its own.
      {R"(C:\)", "box", kFolder},
      // Relative, or relative to a drive's current folder: nothing can be said.
      {R"(..\..)", "box", kCannot},
      {R"(..\..)", "quakepool", kCannot},
      {"Q3A", "box", kCannot},
      {R"(C:Q3A)", "box", kCannot},
      {R"(\Q3A)", "box", kCannot},
      {R"(1:\Q3A)", "box", kCannot},
      {"", "box", kCannot},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judgeQuakeRule(c.dir, c.map), c.rule) << c.dir << " " << c.map;
  }
}

TEST(GamePaths, ADirectoryFromNoRootIsRelative) {
  const std::pair<const char*, bool> cases[] = {
      {R"(..\..)", true},
      {"Quake III Arena", true},
      {"C:", true},
      {"C:Games", true},
      {" C:\\Games", true},
      {R"(C:\Games)", false},
      {"c:/games", false},
      {R"(\Games\Q3A)", false},
      {R"(\\server\q3)", false},
      {"/games/q3", false},
      // No directory at all is told otherwise.
      {"", false},
  };
  for (const auto& [dir, relative] : cases) {
    EXPECT_EQ(isRelative(dir), relative) << dir;
  }
}

TEST(GamePaths, TheGameIsToldOfANameItCannotLoad) {
  const std::string start =
      "Note: the game cannot load a map whose name holds \";\" or a character outside ASCII: "
      "rename ";
  struct Case {
    const char* map;
    const char* renamed;  // null: the game loads it
  };
  const Case cases[] = {
      // One byte in the console's code page, or two in UTF-8: each becomes "_".
      {"caf\x82", "caf_.map"}, {"caf\xC3\xA9.map", "caf__.map"},
      {"a;b", "a_b.map"},      {R"(wip\v1;2\box)", R"(wip\v1_2\box.map)"},
      {"\xFF\x80", "__.map"},  {"box%&.1/a_b.map", nullptr},
      {"box\x7F", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const std::string note = unloadableNameNote(c.map);
    if (c.renamed == nullptr) {
      EXPECT_EQ(note, "");
    } else {
      EXPECT_EQ(note, start + mapFile(c.map) + " to " + c.renamed + " and compile it again.\n");
    }
  }
}

TEST(GamePaths, TheGameIsGivenTheStemWithSlashes) {
  EXPECT_EQ(gameMapName(R"(wip\v2\box.map)"), "wip/v2/box");
  EXPECT_EQ(gameMapName("wip/box"), "wip/box");
  EXPECT_EQ(gameMapName("ctf.1"), "ctf.1");
}

TEST(GamePaths, AMapIsLocatedByTheLastKorvadunesMapsFolderInItsPath) {
  struct Case {
    const char* path;
    const char* gameDir;  // null: not in such a folder
    const char* mapsFolder;
    const char* mapName;
  };
  const Case cases[] = {
      {R"(C:\Games\Quake III Arena\korvadune\maps\box.map)", R"(C:\Games\Quake III Arena)",
       R"(C:\Games\Quake III Arena\korvadune\maps)", "box.map"},
      {"C:/Games/Q3/korvadune/maps/box.map", "C:/Games/Q3", "C:/Games/Q3/korvadune/maps",
       "box.map"},
      {"/home/a/q3/KORVADUNE/Maps/Box.MAP", "/home/a/q3", "/home/a/q3/KORVADUNE/Maps", "Box.MAP"},
      // Folders below maps are joined by backslashes, as typed at the map prompt.
      {R"(C:\Q3\korvadune\maps\wip\v2\box.map)", R"(C:\Q3)", R"(C:\Q3\korvadune\maps)",
       R"(wip\v2\box.map)"},
      {"C:/Q3/korvadune/maps/wip/box", "C:/Q3", "C:/Q3/korvadune/maps", R"(wip\box)"},
      // Of several, the last.
      {R"(C:\a\korvadune\maps\b\korvadune\maps\box.map)", R"(C:\a\korvadune\maps\b)",
       R"(C:\a\korvadune\maps\b\korvadune\maps)", "box.map"},
      // Separators doubled or at a root.
      {R"(C:\Q3\\korvadune\maps\\box.map)", R"(C:\Q3)", R"(C:\Q3\\korvadune\maps)", "box.map"},
      {R"(C:\korvadune\maps\box.map)", "C:", R"(C:\korvadune\maps)", "box.map"},
      {R"(\\server\q3\korvadune\maps\box.map)", R"(\\server\q3)", R"(\\server\q3\korvadune\maps)",
       "box.map"},
      // Not in a korvadune\maps folder.
      {R"(C:\Q3\korvadune\box.map)", nullptr, nullptr, nullptr},
      {R"(C:\Q3\baseq3\maps\box.map)", nullptr, nullptr, nullptr},
      {R"(C:\Q3\korvadune\mapsx\box.map)", nullptr, nullptr, nullptr},
      {R"(C:\Q3\korvadune\maps)", nullptr, nullptr, nullptr},
      {R"(korvadune\maps\)", nullptr, nullptr, nullptr},
      {"", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<MapLocation> location = locateMap(c.path);
    ASSERT_EQ(location.has_value(), c.gameDir != nullptr);
    if (!location) continue;
    EXPECT_EQ(location->gameDir, c.gameDir);
    EXPECT_EQ(location->mapsFolder, c.mapsFolder);
    EXPECT_EQ(location->mapName, c.mapName);
  }
}

TEST(GamePaths, TheAdviceNamesTheDirectoryOrSaysThatNoneIsSet) {
  const char* lead = "There is no map compiler at ";
  const std::string compiler = R"(C:\Q3\tools\q3map.exe)";
  EXPECT_EQ(missingProgramAdvice(lead, compiler, R"(C:\Q3\)", DirectorySource::kStored),
            "There is no map compiler at C:\\Q3\\tools\\q3map.exe; if C:\\Q3\\ is not your "
            "Quake III Arena directory, start the tool again and choose 2 to change it.\n");
  EXPECT_EQ(missingProgramAdvice("The map did not run: there is no game at ", R"(\quake3.exe)", "",
                                 DirectorySource::kStored),
            "The map did not run: there is no game at \\quake3.exe; no Quake III Arena directory "
            "is set: start the tool again and choose 2 to enter it.\n");
  // A directory that a map's own path named has no other to choose.
  EXPECT_EQ(missingProgramAdvice(lead, compiler, R"(C:\Q3)", DirectorySource::kMapPath),
            "There is no map compiler at C:\\Q3\\tools\\q3map.exe.\n");
}

}  // namespace
