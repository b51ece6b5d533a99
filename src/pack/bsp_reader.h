#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A sound that a map's entities name.
struct MapSound {
  enum class Kind { kMusic, kNoise };
  std::string path;
  Kind kind = Kind::kNoise;
  int entity = 0;  // its entity: 0 is the worldspawn, then the others in the order they stand
};

// What a compiled map needs at play time, as far as it names it itself.
struct MapNeeds {
  // The shaders that the map draws, of its draw surfaces and fogs, each once, in the order of
  // first use; not those the renderer makes itself (noshader, $..., *...).
  std::vector<std::string> shaders;
  // The worldspawn's music (intro, then loop), then every noise that is a file (not *...).
  std::vector<MapSound> sounds;
};

// Reads a Quake III Arena map: "IBSP", version 46, every lump within the file and a whole number
// of its records, every surface's shader in the shaders lump (the game refuses to load
// others). Nothing when it is no such map.
std::optional<MapNeeds> readMap(std::string_view bytes);

// The entities of an entity lump's text: their key and value pairs in order. Reading stops at
// the first thing that is not an entity.
using Entity = std::vector<std::pair<std::string, std::string>>;
std::vector<Entity> readEntities(std::string_view text);
