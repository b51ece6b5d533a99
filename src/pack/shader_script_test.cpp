/*
 * Checks the shader script reader on text alone, with no files behind it. One test reads a
 * well-formed script and compares names, images and files in order; the other feeds it broken text
 * and checks what is still read.
 */
#include "pack/shader_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(ShaderScriptTest, ListsTheImagesOfEachDefinition) {
  // The editor and light images stand outside the stages, so they are not listed. The brace inside
  // the block comment must not count, or the first body would stay open and swallow the sky.
  const auto definitions = readShaderScript(
      "// the box's shaders\n"
      "textures/box/wall\n"
      "{\n"
      "  qer_editorImage textures/box/wall_ed.tga\n"
      "  q3map_lightImage textures/box/light.tga\n"
      "  /* a comment over\n   lines { */\n"
      "  {\n"
      "    MAP $lightmap\n"
      "    rgbGen identity\n"
      "  }\n"
      "  {\n"
      "    Map textures/box/wall.tga  // the base\n"
      "    blendFunc filter\n"
      "  }\n"
      "  { clampMap textures/box/edge.jpg }\n"
      "  {\n"
      "    ANIMMAP 8 textures/box/f1.tga textures/box/f2.tga textures/box/f3\n"
      "  }\n"
      "  { videoMap intro.roq }\n"
      "}\n"
      "textures/box/sky{\n"
      "  skyParms env/boxsky 512 -\n"
      "  skyparms - 256 env/near\n"
      "  { map $whiteimage }\n"
      "}\n");
  ASSERT_EQ(definitions.size(), 2U);
  EXPECT_EQ(definitions[0].name, "textures/box/wall");
  // $lightmap is skipped, and so is the 8 after ANIMMAP, a frequency. f3 stays without an
  // extension, as the reader adds none.
  EXPECT_EQ(definitions[0].images,
            (Names{"textures/box/wall.tga", "textures/box/edge.jpg", "textures/box/f1.tga",
                   "textures/box/f2.tga", "textures/box/f3"}));
  EXPECT_EQ(definitions[0].files, (Names{"video/intro.roq"}));
  EXPECT_EQ(definitions[1].name, "textures/box/sky");
  // The first and third arguments of skyParms name boxes, and "-" names none. Six sides for each
  // of two boxes make 12.
  EXPECT_EQ(definitions[1].images,
            (Names{"env/boxsky_rt", "env/boxsky_bk", "env/boxsky_lf", "env/boxsky_ft",
                   "env/boxsky_up", "env/boxsky_dn", "env/near_rt", "env/near_bk", "env/near_lf",
                   "env/near_ft", "env/near_up", "env/near_dn"}));
}

TEST(ShaderScriptTest, SurvivesMalformedText) {
  struct Case {
    const char* text;
    Names names;
    Names images;  // of the last definition
  };
  // In the third case b.tga starts a line, so it is read as a keyword of its own, one that loads
  // nothing.
  const Case cases[] = {
      // A stray closing brace between definitions.
      {"}\na { { map a.tga } }\n", {"a"}, {"a.tga"}},
      // The text ends inside a stage: what was read counts.
      {"a { { map a.tga\n", {"a"}, {"a.tga"}},
      // A map keyword with its image on the next line takes none.
      {"a { { map\n b.tga } }", {"a"}, {}},
      // A body without a name, then a definition.
      {"{ { map x.tga } }\nb { { map b.tga } }", {"b"}, {"b.tga"}},
      // A quote never closed.
      {"a { { map \"a.tga", {"a"}, {"a.tga"}},
      // A comment never closed.
      {"a { { map a.tga } } /* b { { map b.tga } }", {"a"}, {"a.tga"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    const auto definitions = readShaderScript(c.text);
    Names names;
    for (const auto& definition : definitions) names.push_back(definition.name);
    EXPECT_EQ(names, c.names) << c.text;
    // Empty text gives no definitions, and back() on an empty vector is undefined.
    if (!definitions.empty()) {
      EXPECT_EQ(definitions.back().images, c.images) << c.text;
    }
  }
}

}  // namespace
