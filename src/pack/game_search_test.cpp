#include "pack/game_search.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_game_files.h"
#include "fakes/zip_bytes.h"

namespace {

constexpr const char* kGame = "/q3";

class GameSearchTest : public ::testing::Test {
 protected:
  // "loose korvadune/textures/a.tga", "korvadune\\pak0.pk3 textures/a.tga" or "nowhere".
  std::string where(GameSearch& search, const FoundFile& found) {
    switch (found.where) {
      case FoundFile::Where::kLoose:
        return "loose " + found.diskPath.substr(std::string(kGame).size() + 1);
      case FoundFile::Where::kInPack:
        return search.packs()[found.pack].label + " " + found.gamePath;
      case FoundFile::Where::kNowhere:
        break;
    }
    return "nowhere";
  }

  FakeGameFiles files_;
};

TEST_F(GameSearchTest, FindsAsTheGameDoesWithoutRegardToCase) {
  files_.add("/q3/Korvadune/maps/box.bsp", "");
  files_.add("/q3/Korvadune/Textures/Box/Wall.TGA", "");
  files_.add("/q3/Korvadune/a.pk3",
             zipBytes({{"textures/box/wall.tga", ""}, {"textures/box/inpacks.tga", ""}}));
  files_.add("/q3/Korvadune/Z.pk3", zipBytes({{"Textures/Box/InPacks.tga", ""}}));
  files_.add("/q3/baseq3/pak0.pk3",
             zipBytes({{"textures/base/x.tga", ""}, {"sound/base/loose.wav", ""}}));
  files_.add("/q3/baseq3/sound/base/loose.wav", "");
  files_.add("/q3/baseq3/textures/base/y.tga", "");
  files_.add("/q3/baseq3/textures/base/y.TGA", "");
  GameSearch search(files_, kGame, "box");

  struct Case {
    const char* path;
    const char* found;
  };
  const Case cases[] = {
      // Loose before the same file in a pack of the same folder; the case as on disk.
      {"textures/box/wall.tga", "loose Korvadune/Textures/Box/Wall.TGA"},
      {"TEXTURES/BOX/WALL.TGA", "loose Korvadune/Textures/Box/Wall.TGA"},
      // The pack last by name first, whatever the case of its name.
      {"textures/box/inpacks.tga", "Korvadune\\Z.pk3 Textures/Box/InPacks.tga"},
      // The mod's folder and packs before the base game's.
      {"textures/base/x.tga", "baseq3\\pak0.pk3 textures/base/x.tga"},
      {"sound/base/loose.wav", "loose baseq3/sound/base/loose.wav"},
      // Of two names that differ in case only, the exact one.
      {"textures/base/y.TGA", "loose baseq3/textures/base/y.TGA"},
      {"textures/base/z.tga", "nowhere"},
      // A path that could leave the game's folders is never looked up.
      {"../Korvadune/maps/box.bsp", "nowhere"},
      {"textures//box/wall.tga", "nowhere"},
      // A folder is not a file.
      {"textures/box", "nowhere"},
  };
  for (const Case& c : cases) EXPECT_EQ(where(search, search.find(c.path)), c.found) << c.path;
  EXPECT_EQ(where(search, search.findInModFolder("maps/BOX.bsp")), "loose Korvadune/maps/box.bsp");
  EXPECT_EQ(where(search, search.findInModFolder("sound/base/loose.wav")), "nowhere");
  EXPECT_TRUE(search.notes().empty());
}

TEST_F(GameSearchTest, FindsImagesByNameThenTgaThenJpg) {
  files_.add("/q3/korvadune/textures/a.png", "");
  files_.add("/q3/korvadune/textures/b.jpg", "");
  files_.add("/q3/korvadune/textures/c.jpg", "");
  files_.add("/q3/baseq3/pak0.pk3", zipBytes({{"textures/c.tga", ""}, {"textures/d", ""}}));
  files_.add("/q3/korvadune/textures/d.tga", "");
  files_.add("/q3/korvadune/textures/e.f/g.jpg", "");
  GameSearch search(files_, kGame, "box");

  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {
      {"textures/a.png", "loose korvadune/textures/a.png"},  // as named, whatever its kind
      {"textures/b.tga", "loose korvadune/textures/b.jpg"},  // the extension replaced
      {"textures/b", "loose korvadune/textures/b.jpg"},      // or added
      // Each name through the whole order: a .tga in the base game's pack before a loose .jpg.
      {"textures/c", "baseq3\\pak0.pk3 textures/c.tga"},
      {"textures/d", "baseq3\\pak0.pk3 textures/d"},
      // Only the last part's dot begins an extension.
      {"textures/e.f/g", "loose korvadune/textures/e.f/g.jpg"},
      {"textures/a", "nowhere"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(where(search, search.findImage(c.name)), c.found) << c.name;
  }
}

TEST_F(GameSearchTest, PassesOverEarlierReleasesAndBrokenPacksWithNotes) {
  files_.add("/q3/korvadune/maps/wip/box.bsp", "");
  files_.add("/q3/korvadune/box.pk3",
             zipBytes({{"MAPS/WIP/BOX.bsp", ""}, {"textures/box/wall.tga", ""}}));
  const std::string zip = zipBytes({{"textures/box/wall.tga", ""}});
  files_.add("/q3/korvadune/broken.pk3", zip.substr(0, zip.size() - 1));
  files_.add("/q3/baseq3/pak0.pk3", "not a zip at all");
  files_.add("/q3/baseq3/pak1.pk3", zipBytes({{"textures/box/wall.tga", ""}}));
  GameSearch search(files_, kGame, "wip\\Box");

  EXPECT_EQ(where(search, search.find("textures/box/wall.tga")),
            "baseq3\\pak1.pk3 textures/box/wall.tga");
  EXPECT_EQ(search.notes(),
            (std::vector<std::string>{
                "Note: korvadune\\broken.pk3 could not be read as a pack, so no file in it was "
                "counted.",
                "Note: korvadune\\box.pk3 holds wip\\Box.bsp, so it is taken for an earlier "
                "release of this map and not searched.",
                "Note: baseq3\\pak0.pk3 could not be read as a pack, so no file in it was "
                "counted."}));
}

TEST_F(GameSearchTest, TakesTheFirstDefinitionOfAShaderInTheSearchOrder) {
  files_.add("/q3/korvadune/scripts/box.shader",
             "textures/box/wall { { map textures/box/wall.tga } }");
  files_.add("/q3/korvadune/scripts/notes.txt", "textures/box/floor { }");
  files_.add("/q3/korvadune/pak0.pk3",
             zipBytes({{"scripts/box.shader",
                        "TEXTURES/BOX/WALL { { map textures/box/other.tga } }\n"
                        "textures/box/floor { { map textures/box/floor.tga } }"},
                       {"scripts/more/deep.shader", "textures/box/deep { }"}}));
  files_.add("/q3/baseq3/scripts/base.shader",
             "textures/box/floor { { map textures/base/floor.tga } }\n"
             "textures/base/sky { skyparms env/sky - - }");
  GameSearch search(files_, kGame, "box");

  const auto wall = search.findShader("Textures/Box/Wall");
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->definition.images, std::vector<std::string>{"textures/box/wall.tga"});
  EXPECT_EQ(where(search, wall->script), "loose korvadune/scripts/box.shader");
  const auto floor = search.findShader("textures/box/floor");
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->definition.images, std::vector<std::string>{"textures/box/floor.tga"});
  EXPECT_EQ(where(search, floor->script), "korvadune\\pak0.pk3 scripts/box.shader");
  EXPECT_TRUE(search.findShader("textures/base/sky"));
  // Only scripts/*.shader: not another kind of file, not a script in a folder below.
  EXPECT_FALSE(search.findShader("textures/box/deep"));
}

}  // namespace
