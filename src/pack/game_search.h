#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/game_files.h"
#include "pack/shader_script.h"
#include "pack/zip_archive.h"

// Where a game path ("textures/box/wall.tga") was found.
struct FoundFile {
  enum class Where { kLoose, kInPack, kNowhere };
  Where where = Where::kNowhere;
  std::string gamePath;  // in the case found: on disk, or in the pack
  std::string diskPath;  // loose: the file on disk
  std::size_t pack = 0;  // in a pack: its place in GameSearch::packs()
};

// A pack that the search looks in, named as the lines name it: "korvadune\pak0.pk3".
struct SearchedPack {
  std::string label;
  std::string diskPath;
  std::map<std::string, ZipEntry> entries;  // by name in lower case
};

// The first definition of a shader and the script that holds it.
struct FoundShader {
  ShaderDefinition definition;
  FoundFile script;
};

// The whole of a file; nothing, with the system's reason, when it cannot be read.
std::optional<std::string> readWholeFile(GameFiles& files, const std::string& path,
                                         std::string& reason);

// Finds game paths as the game does, without regard to ASCII case: the korvadune folder's loose
// files, then its packs (*.pk3 at its top, the last by name first), then baseq3's the same way.
// A pack that holds the map's own .bsp is an earlier release of it, and a pack that is no zip
// cannot be searched: both are left out and noted.
class GameSearch {
 public:
  // What becomes of a pack that holds the map's own .bsp.
  enum class Releases {
    kPassedOver,  // taken for an earlier release of the map, which a new one replaces
    kSearched,    // searched as the game searches it
  };

  // `mapName` is the map's stem as typed, "wip\box".
  GameSearch(GameFiles& files, const std::string& gameDir, const std::string& mapName,
             Releases releases = Releases::kPassedOver);

  FoundFile find(const std::string& gamePath);
  // As an image is loaded: by the name, else with .tga, else with .jpg in place of its extension.
  FoundFile findImage(const std::string& name);
  // Among the korvadune folder's loose files only.
  FoundFile findInModFolder(const std::string& gamePath);
  // Where the game finds `gamePath` once the korvadune folder's loose files lack it, as the
  // lines name it: the pack ("korvadune\zz-box.pk3") or the folder ("baseq3\maps"); nothing
  // when it is nowhere there.
  std::optional<std::string> placeBeyondModFolder(const std::string& gamePath);
  // Nothing when no script of the search order defines it.
  std::optional<FoundShader> findShader(const std::string& name);

  const std::vector<SearchedPack>& packs() const { return packs_; }
  // One line each, in the search order.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  // A loose folder, or one of packs_.
  struct Place {
    std::string folder;  // empty for a pack
    std::size_t pack = 0;
  };

  void addGameFolder(const std::string& name, const std::string& mapName,
                     const std::string& bspPath, Releases releases);
  std::optional<std::string> findEntry(const std::string& folder, const std::string& name,
                                       bool wantFolder);
  FoundFile findLoose(const std::string& folder, const std::string& gamePath);
  FoundFile findIn(const Place& place, const std::string& gamePath);
  const std::vector<FolderEntry>& listing(const std::string& folder);
  void readScripts();
  void addScript(std::string_view text, const FoundFile& script);

  GameFiles& files_;
  std::string gameDir_;
  std::string modFolder_;
  std::string baseName_;  // the base game's folder as found on disk
  std::vector<Place> places_;
  std::vector<SearchedPack> packs_;
  std::vector<std::string> notes_;
  std::map<std::string, std::vector<FolderEntry>> listings_;
  std::optional<std::map<std::string, FoundShader>> shaders_;  // by name in lower case
};
