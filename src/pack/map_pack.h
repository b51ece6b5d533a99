#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Console;
class GameFiles;
class OutputStream;

// What a map's pack holds and lacks, planned from the game's folders.
struct PackPlan {
  struct File {
    std::string gamePath;  // the path in the pack
    std::string diskPath;
  };
  // The .bsp, the .aas, the levelshot and the arena file, then the rest by their bytes.
  std::vector<File> files;
  // The packs that hold files the map uses, which players have, in the search order, each
  // with how many.
  std::vector<std::pair<std::string, std::size_t>> leftOut;
  // One line each: "textures/box/floor (the shader textures/box/floor, as .tga or .jpg)".
  std::vector<std::string> missing;
  std::vector<std::string> notes;
};

// Packs a compiled map for release: `<stem>.pk3` beside its .bsp, with every loose file of the
// game that the map uses, and a report of what was left out and what is missing.
class PackStep {
 public:
  // `errors` is standard error, for the lines that say nothing was packed.
  PackStep(Console& console, OutputStream& errors, GameFiles& files);

  // Packs the map `mapName` ("wip\box", its stem as typed below maps) of the game in `gameDir`.
  // `staleAasNote` is the line that says an .aas older than the .bsp is left out. Gives 0 when
  // the pack was written with every file the map uses, else 1.
  int pack(const std::string& gameDir, const std::string& mapName, const std::string& staleAasNote);

 private:
  // One line on standard error; gives the status of a pack not written.
  int refuse(const std::string& line);
  void print(const PackPlan& plan, const std::string& mapName, std::uint64_t bytes);

  Console& console_;
  OutputStream& errors_;
  GameFiles& files_;
};
