/*
 * Runs the pack step from end to end on fake files and streams, and compares the exact console
 * text, the error text, the status and the zip that was written. Small maps are built from lumps,
 * and files get times where the age of the .aas matters. One test mixes loose, packed, missing and
 * unreadable files, one covers packs with nothing missing, and one covers refusals. The fixture is
 * new for each test, but the cases looped over inside a test share it and reset by hand what would
 * carry over.
 */
#include "pack/map_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_game_files.h"
#include "fakes/fake_streams.h"
#include "fakes/map_bytes.h"
#include "fakes/zip_bytes.h"

namespace {

constexpr const char* kGame = "/q3";
// Names box whatever map is packed: the step prints this text as given, as the wip\box.1 case
// shows.
constexpr const char* kStaleNote = "Note: box.aas is older than box.bsp, so bots cannot play box.";

// `text` as the console writes it, each line feed as CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // "a\nb" becomes "a\r\nb"; text that already holds "\r\n" would get a second "\r".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A map that draws `shaders` (noshader among them) and names `entities`.
std::string mapOf(const std::vector<std::string>& shaders, const std::string& entities) {
  MapBytes map;
  // Quake III maps keep the entity text in lump 0, the shaders in lump 1 and the surfaces in lump
  // 13.
  map.lumps[0] = entities;
  map.lumps[1] = MapBytes::named("noshader");
  // Surface 0 draws noshader, yet a map with no other shader packs with status 0, so noshader must
  // not be reported as missing.
  map.lumps[13] = MapBytes::surface(0);
  for (std::size_t i = 0; i < shaders.size(); ++i) {
    map.lumps[1] += MapBytes::named(shaders[i]);
    // noshader holds index 0, so shaders[i] sits at i + 1: the first name given is drawn by
    // surface(1).
    map.lumps[13] += MapBytes::surface(static_cast<std::int32_t>(i + 1));
  }
  return map.bytes();
}

class PackStepTest : public ::testing::Test {
 protected:
  int pack(const std::string& mapName) {
    return PackStep(console_, errors_, files_).pack(kGame, mapName, kStaleNote);
  }
  // The entries of the pack written at `path`, each name and its bytes.
  std::vector<std::pair<std::string, std::string>> packed(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> result;
    // at() throws when there is no file at `path`, which fails the test.
    BytesAccess access(files_.files.at(path).bytes);
    const std::optional<std::vector<ZipEntry>> entries = readZipDirectory(access);
    EXPECT_TRUE(entries);
    // EXPECT_TRUE does not end the function, so without this return the loop would dereference an
    // empty optional.
    if (!entries) return result;
    for (const ZipEntry& entry : *entries) {
      // An entry that cannot be read shows as "unreadable" in the comparison.
      result.emplace_back(entry.name, readZipEntry(access, entry).value_or("unreadable"));
    }
    return result;
  }

  FakeGameFiles files_;
  FakeInput input_;
  FakeOutput output_;
  FakeOutput errors_;
  // Declared after the streams it is built from, as members are initialised in the order of their
  // declaration.
  Console console_{input_, output_};
};

TEST_F(PackStepTest, PacksLooseFilesAndReportsWhatIsLeftOutAndMissing) {
  // Each shader takes its own route: wall and sky are defined in a loose script, trim in a script
  // inside a pack, metal has no script and is found as an image, and floor is found nowhere.
  // Entities count from 0 with worldspawn, so the hum belongs to entity 2; entity 3 wants the same
  // file in another case and adds no line.
  const std::string bsp =
      mapOf({"textures/box/wall", "textures/box/sky", "textures/box/metal", "textures/base/trim",
             "textures/box/floor"},
            "{ \"classname\" \"worldspawn\" \"music\" \"sound/world/wind.wav\" }\n"
            "{ \"classname\" \"light\" }\n"
            "{ \"classname\" \"target_speaker\" \"noise\" \"sound/box/hum.wav\" }\n"
            "{ \"classname\" \"target_speaker\" \"noise\" \"Sound/Box/Hum.wav\" }\n");
  files_.add("/q3/korvadune/maps/box.bsp", bsp, 100);
  // The same time as the .bsp is not older, so the .aas is packed.
  files_.add("/q3/korvadune/maps/box.aas", "aas", 100);
  files_.add("/q3/korvadune/levelshots/box.jpg", "shot");
  files_.add("/q3/korvadune/scripts/box.arena", "arena");
  // The editor image stands outside the stages, so it is neither packed nor reported missing;
  // $lightmap is not a file.
  files_.add("/q3/korvadune/scripts/box.shader",
             "textures/box/wall { qer_editorImage textures/box/editor.tga\n"
             "  { map textures/box/wall.tga } { map $lightmap } }\n"
             "textures/box/sky { skyparms env/boxsky - - }\n");
  // The side "dn" is only in the pack below, so one sky box is split between loose files and a
  // pack.
  for (const char* side : {"rt", "bk", "lf", "ft", "up"}) {
    files_.add(std::string("/q3/korvadune/env/boxsky_") + side + ".tga", side);
  }
  // Found although the script writes wall.tga; the pack keeps the spelling on disk.
  files_.add("/q3/korvadune/textures/box/Wall.tga", "wall");
  // Both count as left out: the sky's sixth side, and the image of metal, which is found as a
  // .jpg.
  files_.add("/q3/korvadune/pak0.pk3",
             zipBytes({{"env/boxsky_dn.tga", ""}, {"textures/box/metal.jpg", ""}}));
  files_.add("/q3/korvadune/old.pk3", zipBytes({{"maps/box.bsp", ""}}));
  files_.add("/q3/korvadune/broken.pk3", "PK");
  // The script, the trim image and the music make the 3 files reported for this pack.
  files_.add("/q3/baseq3/pak0.pk3",
             zipBytes({{"scripts/base.shader", "textures/base/trim { { map textures/base/trim } }"},
                       {"textures/base/trim.tga", ""},
                       {"sound/world/wind.wav", ""}}));

  // The status is 1 although the pack is written, because the floor image and hum.wav are missing.
  EXPECT_EQ(pack("box"), 1);
  EXPECT_EQ(output_.all(),
            crlf("Packing box into box.pk3:\n"
                 "  maps/box.bsp\n"
                 "  maps/box.aas\n"
                 "  levelshots/box.jpg\n"
                 "  scripts/box.arena\n"
                 "  env/boxsky_bk.tga\n"
                 "  env/boxsky_ft.tga\n"
                 "  env/boxsky_lf.tga\n"
                 "  env/boxsky_rt.tga\n"
                 "  env/boxsky_up.tga\n"
                 "  scripts/box.shader\n"
                 "  textures/box/Wall.tga\n"
                 "Left out, since players have them: 2 files in korvadune\\pak0.pk3, 3 in "
                 "baseq3\\pak0.pk3.\n"
                 "Missing, in no folder or pack of the game:\n"
                 "  textures/box/floor (the shader textures/box/floor, as .tga or .jpg)\n"
                 "  sound/box/hum.wav (the noise of entity 2)\n"
                 "Note: korvadune\\old.pk3 holds box.bsp, so it is taken for an earlier release "
                 "of this map and not searched.\n"
                 "Note: korvadune\\broken.pk3 could not be read as a pack, so no file in it was "
                 "counted.\n"
                 "box.pk3 is written without 2 files the map uses: players will not see or hear "
                 "them.\n"));
  EXPECT_EQ(errors_.all(), "");
  const auto entries = packed("/q3/korvadune/maps/box.pk3");
  // Four leads, five sky sides, the script and Wall.tga make 11. It is an ASSERT because the lines
  // below index up to 10.
  ASSERT_EQ(entries.size(), 11U);
  EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"maps/box.bsp", bsp}));
  EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"maps/box.aas", "aas"}));
  EXPECT_EQ(entries[10], (std::pair<std::string, std::string>{"textures/box/Wall.tga", "wall"}));
}

TEST_F(PackStepTest, SaysWhatIsPackedWhenNothingIsMissing) {
  struct Case {
    bool aas;
    const char* note;
  };
  // Neither a stale nor an absent .aas makes the pack less than whole: both cases give 0 and
  // differ only in the note.
  const Case cases[] = {
      {true, kStaleNote},
      {false, "Note: there is no wip\\box.1.aas, so bots cannot play wip\\box.1."},
  };
  for (const Case& c : cases) {
    // Drops the files of the case before, whose .aas would otherwise still be there in the second
    // case.
    files_ = FakeGameFiles();
    output_.writes.clear();
    files_.add("/q3/korvadune/maps/wip/box.1.bsp", mapOf({}, ""), 100);
    if (c.aas) files_.add("/q3/korvadune/maps/wip/box.1.aas", "aas", 99);
    // These bytes are no zip, so reading two entries back below shows that the file was replaced.
    files_.add("/q3/korvadune/maps/wip/box.1.pk3", "the earlier pack");
    // A dot in the stem is no extension.
    files_.add("/q3/korvadune/levelshots/wip/box.1.jpg", "shot");

    EXPECT_EQ(pack("wip\\box.1"), 0);
    // The expected size comes from the written file, so the test does not fix the length of the
    // zip.
    const std::string written = files_.files.at("/q3/korvadune/maps/wip/box.1.pk3").bytes;
    EXPECT_EQ(output_.all(), crlf("Packing wip\\box.1 into wip\\box.1.pk3:\n"
                                  "  maps/wip/box.1.bsp\n"
                                  "  levelshots/wip/box.1.jpg\n" +
                                  std::string(c.note) +
                                  "\nPacked wip\\box.1 into wip\\box.1.pk3: "
                                  "2 files, " +
                                  std::to_string(written.size()) + " bytes.\n"));
    // The .bsp and the levelshot; there is no arena file, and its absence is not reported.
    EXPECT_EQ(packed("/q3/korvadune/maps/wip/box.1.pk3").size(), 2U);
  }
}

TEST_F(PackStepTest, WritesNothingForAMissingOrBrokenMapOrAFailedWrite) {
  struct Case {
    bool hasBsp;
    std::string bsp;
    const char* failure;
    const char* error;
  };
  const std::string map = mapOf({}, "");
  // Each case gets further than the one before: it stops at the lookup, at reading the map, then
  // at the write.
  const Case cases[] = {
      {false, "", "", "there is no box.bsp to pack; compile box first."},
      {true, "IBSP", "", "box.bsp is not a Quake III Arena map."},
      {true, map, "No space left on device",
       "box.pk3 could not be written: No space left on device."},
  };
  for (const Case& c : cases) {
    files_ = FakeGameFiles();
    // output_ is not cleared, since no case may write to it.
    errors_.writes.clear();
    if (c.hasBsp) files_.add("/q3/korvadune/maps/box.bsp", c.bsp);
    files_.add("/q3/korvadune/maps/box.pk3", "the earlier pack");
    files_.writeFailure = c.failure;

    EXPECT_EQ(pack("box"), 1);
    EXPECT_EQ(errors_.all(), crlf(std::string("vantorm-map-compiler: ") + c.error + "\n"));
    EXPECT_EQ(output_.all(), "");
    // The earlier pack must stay as it was, even when the write itself fails.
    EXPECT_EQ(files_.files.at("/q3/korvadune/maps/box.pk3").bytes, "the earlier pack");
  }
}

}  // namespace
