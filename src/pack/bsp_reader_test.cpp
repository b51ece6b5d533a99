/*
 * Checks readMap on a small map built in memory and on damaged copies of it, and readEntities on
 * text that breaks off. boxMap gives the sound map; each refusal changes one thing in it, so that
 * a refusal can only come from that change.
 */
#include "pack/bsp_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/map_bytes.h"

namespace {

using Map = MapBytes;

std::string named(const std::string& name, std::size_t size) {
  return MapBytes::named(name, size);
}
std::string surface(std::int32_t shader) {
  return MapBytes::surface(shader);
}

Map boxMap() {
  Map map;
  map.lumps[0] =
      "{\n\"classname\" \"worldspawn\"\n\"music\" \"music/intro.wav  music/loop.wav\"\n}\n"
      "{ \"classname\" \"info_player_deathmatch\" }\n"
      "{ \"classname\" \"target_speaker\" \"noise\" \"*falling1.wav\" }\n"
      "// a comment between entities\n"
      "{ \"classname\" \"target_speaker\" \"NOISE\" \"sound/box/hum.wav\" }\n";
  // Five shaders, numbered 0 to 4; the last is the first one again in capitals.
  map.lumps[1] = named("textures/box/wall", 72) + named("textures/common/caulk", 72) +
                 named("noshader", 72) + named("$whiteimage", 72) + named("TEXTURES/BOX/WALL", 72);
  map.lumps[12] = named("textures/box/fog", 72);
  // No surface uses shader 1, so caulk must not be listed. Shaders 2 and 3 are left out by name,
  // and the repeated 0 and the capitals of 4 add nothing new.
  map.lumps[13] = surface(0) + surface(2) + surface(3) + surface(0) + surface(4);
  return map;
}

TEST(BspReaderTest, ListsShadersOfSurfacesAndFogsAndTheSounds) {
  const auto needs = readMap(boxMap().bytes());
  ASSERT_TRUE(needs);
  // Caulk lies only on brush sides; noshader and $ names are the renderer's; case is one name.
  EXPECT_EQ(needs->shaders, (std::vector<std::string>{"textures/box/wall", "textures/box/fog"}));
  ASSERT_EQ(needs->sounds.size(), 3U);
  EXPECT_EQ(needs->sounds[0].path, "music/intro.wav");
  EXPECT_EQ(needs->sounds[0].kind, MapSound::Kind::kMusic);
  EXPECT_EQ(needs->sounds[1].path, "music/loop.wav");
  EXPECT_EQ(needs->sounds[2].path, "sound/box/hum.wav");
  EXPECT_EQ(needs->sounds[2].kind, MapSound::Kind::kNoise);
  // Entities count from 0 with the worldspawn and the comment is none, so the hum is the fourth
  // entity. Its key is NOISE, which matches whatever its case.
  EXPECT_EQ(needs->sounds[2].entity, 3);
}

TEST(BspReaderTest, RefusesWhatIsNoQuake3Map) {
  const std::string good = boxMap().bytes();
  Map badIndex = boxMap();
  // The first index past the five shaders.
  badIndex.lumps[13] += surface(5);
  Map partRecord = boxMap();
  partRecord.lumps[13].pop_back();
  std::string lumpPastEnd = good;
  lumpPastEnd.pop_back();
  std::string magic = good;
  magic[0] = 'V';

  const std::string refused[] = {
      boxMap().bytes(47),          // another version
      magic,                       // no IBSP
      good.substr(0, 8 + 16 * 8),  // a header cut short
      lumpPastEnd,                 // the last lump reaches past the end
      badIndex.bytes(),            // a surface's shader not in the shaders lump
      partRecord.bytes(),          // part of a surface record
  };
  for (const std::string& bytes : refused) EXPECT_FALSE(readMap(bytes));
}

TEST(BspReaderTest, ReadsEntitiesUpToWhereTheTextBreaksOff) {
  // The second entity lacks both its closing quote and its brace, yet its pair is kept.
  const auto entities = readEntities("{ \"music\" \"a.wav\" }\n{ \"noise\" \"b.wav");
  ASSERT_EQ(entities.size(), 2U);
  EXPECT_EQ(entities[0], (Entity{{"music", "a.wav"}}));
  EXPECT_EQ(entities[1], (Entity{{"noise", "b.wav"}}));
}

}  // namespace
