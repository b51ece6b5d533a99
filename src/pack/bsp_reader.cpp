/*
 * Reads a compiled Quake III Arena map from memory and lists the shaders and sounds it names.
 * readMap first has Lumps check the header and every lump's bounds, then checks the record sizes,
 * and only then follows surfaces to their shaders, adds the fogs and parses the entities' text for
 * sounds. The later steps read without bounds checks of their own, so they rely on that order. The
 * lumps are views into the caller's bytes, while the result holds copies.
 */
#include "pack/bsp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "console/console.h"
#include "pack/ascii_names.h"

namespace {

constexpr std::string_view kMagic = "IBSP";
constexpr std::int32_t kVersion = 46;
constexpr std::size_t kLumpCount = 17;
// Magic and version take 8 bytes, then each lump has a 4-byte offset and a 4-byte length: 8 + 17 *
// 8 = 144.
constexpr std::size_t kHeaderSize = 8 + kLumpCount * 8;

constexpr std::size_t kEntitiesLump = 0;
constexpr std::size_t kShadersLump = 1;
constexpr std::size_t kFogsLump = 12;
constexpr std::size_t kSurfacesLump = 13;

// Shader and fog records both begin with a name field of kNameSize bytes, so nameAt reads either;
// a surface record begins with its shader's index.
constexpr std::size_t kShaderRecord = 72;
constexpr std::size_t kFogRecord = 72;
constexpr std::size_t kSurfaceRecord = 104;
constexpr std::size_t kNameSize = 64;

// Shaders of the game's own making, which no file holds.
constexpr std::string_view kNoShader = "noshader";

// Puts the little-endian value together byte by byte, so the host's byte order and the alignment
// of `p` do not matter: 2E 00 00 00 gives 46. The bytes are read as unsigned, or one above 7F
// would spread its sign over the higher ones.
std::int32_t get32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  const std::uint32_t u = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8U) |
                          (std::uint32_t{b[2]} << 16U) | (std::uint32_t{b[3]} << 24U);
  std::int32_t value = 0;
  std::memcpy(&value, &u, sizeof value);
  return value;
}

// A name field of a record, cut at its first zero byte.
std::string nameAt(const char* p) {
  // Reads the full field, so `p` must have 64 bytes behind it; whole records ensure that.
  std::string name(p, kNameSize);
  cutAtTerminator(name);
  return name;
}

bool madeByRenderer(const std::string& name) {
  return name.empty() || name[0] == '$' || name[0] == '*' || sameName(name, kNoShader);
}

// The header's table of lumps. lump() trusts the table's numbers, so it may be called only after
// valid() gave true.
class Lumps {
 public:
  explicit Lumps(std::string_view bytes) : bytes_(bytes) {}

  bool valid() const {
    // The size is tested first because the version and the table are read straight from the bytes.
    if (bytes_.size() < kHeaderSize || bytes_.substr(0, kMagic.size()) != kMagic ||
        get32(bytes_.data() + 4) != kVersion) {
      return false;
    }
    for (std::size_t i = 0; i < kLumpCount; ++i) {
      const std::int32_t offset = get32(entry(i));
      const std::int32_t length = get32(entry(i) + 4);
      if (offset < 0 || length < 0) return false;
      // Added in 64 bits, since two large 32-bit values, such as 2147483647 twice, would overflow.
      const auto start = static_cast<std::uint64_t>(offset);
      if (start + static_cast<std::uint64_t>(length) > bytes_.size()) return false;
    }
    return true;
  }

  std::string_view lump(std::size_t index) const {
    return bytes_.substr(static_cast<std::size_t>(get32(entry(index))),
                         static_cast<std::size_t>(get32(entry(index) + 4)));
  }

 private:
  const char* entry(std::size_t index) const { return bytes_.data() + 8 + index * 8; }

  std::string_view bytes_;
};

// Reads the entities' text as the game's parser does: tokens apart by whitespace, "//"
// comments, quoted strings.
class EntityText {
 public:
  explicit EntityText(std::string_view text) : text_(text) {}

  // The next token; false at the end.
  bool next(std::string& token, bool& quoted) {
    for (;;) {
      while (at_ < text_.size() && isWhitespace(static_cast<unsigned char>(text_[at_]))) ++at_;
      // substr throws when at_ is past the end, so at_ must never exceed the size; at the size
      // itself it gives an empty view.
      if (text_.substr(at_, 2) != "//") break;
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }
    if (at_ >= text_.size()) return false;
    token.clear();
    // Lets the caller tell a brace that is a mark from one inside quotes.
    quoted = text_[at_] == '"';
    if (quoted) {
      // There are no escapes: the next quote ends the string, even after a backslash.
      const std::size_t close = text_.find('"', at_ + 1);
      const std::size_t stop = close == std::string_view::npos ? text_.size() : close;
      token.assign(text_.substr(at_ + 1, stop - at_ - 1));
      at_ = std::min(stop + 1, text_.size());  // an unclosed quote ends at the end
      return true;
    }
    while (at_ < text_.size() && !isWhitespace(static_cast<unsigned char>(text_[at_]))) {
      token.push_back(text_[at_++]);
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isWhitespace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && !isWhitespace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > start) result.push_back(text.substr(start, at - start));
  }
  return result;
}

std::vector<MapSound> soundsOf(const std::vector<Entity>& entities) {
  std::vector<MapSound> sounds;
  for (std::size_t number = 0; number < entities.size(); ++number) {
    const int entity = static_cast<int>(number);
    for (const auto& [key, value] : entities[number]) {
      // Music counts only on entity 0 and is split at whitespace into its files; a noise is one
      // path and keeps its spaces.
      if (number == 0 && sameName(key, "music")) {
        for (const std::string& path : words(value)) {
          sounds.push_back({path, MapSound::Kind::kMusic, entity});
        }
      } else if (sameName(key, "noise") && !value.empty() && value[0] != '*') {
        sounds.push_back({value, MapSound::Kind::kNoise, entity});
      }
    }
  }
  return sounds;
}

}  // namespace

std::vector<Entity> readEntities(std::string_view text) {
  std::vector<Entity> entities;
  EntityText tokens(text);
  std::string token;
  bool quoted = false;
  while (tokens.next(token, quoted) && !quoted && token == "{") {
    Entity entity;
    std::string key;
    bool closed = false;
    while (tokens.next(token, quoted)) {
      if (!quoted && token == "}") {
        closed = true;
        break;
      }
      key = token;
      // A key with no value after it is dropped.
      if (!tokens.next(token, quoted)) break;
      entity.emplace_back(std::move(key), token);
    }
    // An entity that the text breaks off in is still kept, with the pairs read so far.
    entities.push_back(std::move(entity));
    if (!closed) break;
  }
  return entities;
}

std::optional<MapNeeds> readMap(std::string_view bytes) {
  const Lumps lumps(bytes);
  if (!lumps.valid()) return std::nullopt;
  const std::string_view shaders = lumps.lump(kShadersLump);
  const std::string_view fogs = lumps.lump(kFogsLump);
  const std::string_view surfaces = lumps.lump(kSurfacesLump);
  // The game refuses a lump that holds part of a record.
  if (shaders.size() % kShaderRecord != 0 || fogs.size() % kFogRecord != 0 ||
      surfaces.size() % kSurfaceRecord != 0) {
    return std::nullopt;
  }
  const std::size_t shaderCount = shaders.size() / kShaderRecord;

  MapNeeds needs;
  std::set<std::string> seen;
  // The set holds lower-case names, so spellings that differ only in case count once, and the list
  // keeps the first spelling.
  const auto use = [&](const std::string& name) {
    if (!madeByRenderer(name) && seen.insert(lowerAscii(name)).second)
      needs.shaders.push_back(name);
  };
  for (std::size_t at = 0; at < surfaces.size(); at += kSurfaceRecord) {
    const std::int32_t index = get32(surfaces.data() + at);
    // With 5 shader records, 0 to 4 are valid; anything else would read outside the lump.
    if (index < 0 || static_cast<std::size_t>(index) >= shaderCount) return std::nullopt;
    use(nameAt(shaders.data() + static_cast<std::size_t>(index) * kShaderRecord));
  }
  for (std::size_t at = 0; at < fogs.size(); at += kFogRecord) use(nameAt(fogs.data() + at));

  std::string entities(lumps.lump(kEntitiesLump));
  cutAtTerminator(entities);
  needs.sounds = soundsOf(readEntities(entities));
  return needs;
}
