/*
 * Finds game files in the mod's and the base game's folders and packs. The constructor reads the
 * pack directories and fills places_, whose order is the search order; lookups walk it and stop at
 * the first hit. Folder listings are cached when first needed, and shader scripts are read at the
 * first findShader. None of this is refreshed, so changes on disk may go unseen until a new
 * GameSearch is made.
 */
#include "pack/game_search.h"

#include <algorithm>
#include <string_view>

#include "pack/ascii_names.h"

namespace {

// The game's folders, searched in this order: the mod's before the base game's.
constexpr const char* kModFolder = "korvadune";
constexpr const char* kBaseFolder = "baseq3";
constexpr std::string_view kPackExtension = ".pk3";
constexpr std::string_view kScriptsFolder = "scripts";
constexpr std::string_view kScriptExtension = ".shader";
constexpr std::string_view kImageExtensions[] = {".tga", ".jpg"};
// Files are read whole; a game file larger than this is not one the game reads either.
constexpr std::uint64_t kMaxWholeFile = std::uint64_t{1} << 31U;

bool endsWith(std::string_view text, std::string_view end) {
  // The size test must come first: without it the subtraction would wrap round for a text shorter
  // than `end`.
  return text.size() >= end.size() && sameName(text.substr(text.size() - end.size()), end);
}

// The parts of a game path; nothing for one that could leave the game's folder.
std::optional<std::vector<std::string>> partsOf(const std::string& gamePath) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = gamePath.find('/', start);
    // For the last part `slash` is npos, and the count is still large enough for substr to run to
    // the end.
    const std::string part = gamePath.substr(start, slash - start);
    // An empty part comes from an empty path or a leading, doubled or trailing slash, so
    // "textures//box" is refused. A colon could name a drive, and a backslash would split the part
    // again on Windows.
    if (part.empty() || part == "." || part == ".." ||
        part.find_first_of(":\\") != std::string::npos) {
      return std::nullopt;
    }
    parts.push_back(part);
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

std::string withForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// `name` less the extension of its last part.
std::string withoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: in "textures/e.f/g" the dot is at 10 and the
  // slash at 12, so the name stays whole.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

std::optional<std::string> readWholeFile(GameFiles& files, const std::string& path,
                                         std::string& reason) {
  const std::unique_ptr<RandomAccess> file = files.open(path, reason);
  if (!file) return std::nullopt;
  // Checked before the buffer is allocated; a file of exactly the limit still passes.
  if (file->size() > kMaxWholeFile) {
    reason = "File too large";
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(file->size()), '\0');
  if (!file->read(0, bytes.data(), bytes.size())) {
    reason = "Input/output error";
    return std::nullopt;
  }
  return bytes;
}

GameSearch::GameSearch(GameFiles& files, const std::string& gameDir, const std::string& mapName,
                       Releases releases)
    : files_(files), gameDir_(gameDir) {
  // "wip\box" becomes "maps/wip/box.bsp", the form in which pack entries are looked up.
  const std::string bspPath = "maps/" + withForwardSlashes(mapName) + ".bsp";
  addGameFolder(kModFolder, mapName, bspPath, releases);
  addGameFolder(kBaseFolder, mapName, bspPath, releases);
}

void GameSearch::addGameFolder(const std::string& name, const std::string& mapName,
                               const std::string& bspPath, Releases releases) {
  const std::optional<std::string> found = findEntry(gameDir_, name, true);
  // A missing game folder adds no places and is not an error; modFolder_ or baseName_ then stays
  // empty.
  if (!found) return;
  const std::string folder = files_.join(gameDir_, *found);
  if (name == kModFolder) modFolder_ = folder;
  if (name == kBaseFolder) baseName_ = *found;
  // Added ahead of its packs, so loose files win over packed ones. The 0 is not used, as a folder
  // that is not empty marks a loose place.
  places_.push_back({folder, 0});

  std::vector<std::string> packNames;
  for (const FolderEntry& entry : listing(folder)) {
    if (!entry.folder && endsWith(entry.name, kPackExtension)) packNames.push_back(entry.name);
  }
  // The game searches the pack that comes last by name first.
  std::sort(packNames.begin(), packNames.end(), [](const std::string& a, const std::string& b) {
    const std::string lowerA = lowerAscii(a);
    const std::string lowerB = lowerAscii(b);
    // Descending without regard to case, so "Z.pk3" comes before "a.pk3". Names that differ in
    // case only fall back to their bytes, which keeps the order fixed.
    return lowerA != lowerB ? lowerA > lowerB : a > b;
  });
  for (const std::string& packName : packNames) {
    SearchedPack pack{*found + "\\" + packName, files_.join(folder, packName), {}};
    std::string reason;
    const std::unique_ptr<RandomAccess> file = files_.open(pack.diskPath, reason);
    const std::optional<std::vector<ZipEntry>> entries =
        file ? readZipDirectory(*file) : std::nullopt;
    // Covers both a pack that cannot be opened and one whose directory cannot be read.
    if (!entries) {
      notes_.push_back("Note: " + pack.label +
                       " could not be read as a pack, so no file in it was counted.");
      continue;
    }
    for (const ZipEntry& entry : *entries) {
      // The first of two entries of one name is the one that is read.
      pack.entries.emplace(lowerAscii(entry.name), entry);
    }
    if (releases == Releases::kPassedOver && pack.entries.count(lowerAscii(bspPath)) != 0) {
      notes_.push_back("Note: " + pack.label + " holds " + mapName +
                       ".bsp, so it is taken for an earlier release of this map and not "
                       "searched.");
      continue;
    }
    // The index is taken before the push, so it is the one the pack is about to get. An index also
    // stays good when packs_ grows and moves its elements.
    places_.push_back({std::string(), packs_.size()});
    packs_.push_back(std::move(pack));
  }
}

const std::vector<FolderEntry>& GameSearch::listing(const std::string& folder) {
  const auto known = listings_.find(folder);
  if (known != listings_.end()) return known->second;
  // A folder that cannot be listed is remembered as empty, so it is not tried again.
  std::vector<FolderEntry> entries = files_.list(folder).value_or(std::vector<FolderEntry>{});
  // An exact match of case comes first, then the others by their bytes.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  // The reference stays valid while other folders are added, because std::map does not move its
  // elements.
  return listings_.emplace(folder, std::move(entries)).first->second;
}

std::optional<std::string> GameSearch::findEntry(const std::string& folder, const std::string& name,
                                                 bool wantFolder) {
  const std::vector<FolderEntry>& entries = listing(folder);
  std::optional<std::string> found;
  for (const FolderEntry& entry : entries) {
    if (entry.folder != wantFolder || !sameName(entry.name, name)) continue;
    // An exact match ends the search at once; otherwise the first in byte order is kept. With
    // "y.TGA" and "y.tga" on disk, "y.Tga" gives "y.TGA", since capitals sort first.
    if (entry.name == name) return entry.name;
    if (!found) found = entry.name;
  }
  return found;
}

FoundFile GameSearch::findLoose(const std::string& folder, const std::string& gamePath) {
  const std::optional<std::vector<std::string>> parts = partsOf(gamePath);
  if (!parts) return {};
  FoundFile found;
  std::string disk = folder;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const bool last = i + 1 == parts->size();
    // Every part but the last must be a folder, and the last a file. One folder is settled on for
    // each part, with no going back to another whose name differs in case only.
    const std::optional<std::string> name = findEntry(disk, (*parts)[i], !last);
    if (!name) return {};
    disk = files_.join(disk, *name);
    found.gamePath += (i == 0 ? "" : "/") + *name;
  }
  found.where = FoundFile::Where::kLoose;
  found.diskPath = disk;
  return found;
}

FoundFile GameSearch::findIn(const Place& place, const std::string& gamePath) {
  if (!place.folder.empty()) return findLoose(place.folder, gamePath);
  const SearchedPack& pack = packs_[place.pack];
  // The keys are in lower case, so the path is lowered to match; the result carries the entry's
  // name as the pack spells it.
  const auto entry = pack.entries.find(lowerAscii(gamePath));
  if (entry == pack.entries.end()) return {};
  return {FoundFile::Where::kInPack, entry->second.name, std::string(), place.pack};
}

FoundFile GameSearch::find(const std::string& gamePath) {
  const std::string path = withForwardSlashes(gamePath);
  for (const Place& place : places_) {
    FoundFile found = findIn(place, path);
    if (found.where != FoundFile::Where::kNowhere) return found;
  }
  return {};
}

FoundFile GameSearch::findImage(const std::string& name) {
  FoundFile found = find(name);
  const std::string base = withoutExtension(withForwardSlashes(name));
  // Each name goes through all places before the next is tried, so for "textures/c" a c.tga in a
  // base game pack beats a loose c.jpg of the mod.
  for (const std::string_view extension : kImageExtensions) {
    if (found.where != FoundFile::Where::kNowhere) break;
    found = find(base + std::string(extension));
  }
  return found;
}

FoundFile GameSearch::findInModFolder(const std::string& gamePath) {
  if (modFolder_.empty()) return {};
  return findLoose(modFolder_, withForwardSlashes(gamePath));
}

std::optional<std::string> GameSearch::placeBeyondModFolder(const std::string& gamePath) {
  const std::string path = withForwardSlashes(gamePath);
  for (const Place& place : places_) {
    // The mod's packs are still searched, since their folder is empty. Without the first test, a
    // missing mod folder would make modFolder_ equal to every pack's empty folder and skip them
    // all.
    if (!place.folder.empty() && place.folder == modFolder_) continue;
    const FoundFile found = findIn(place, path);
    if (found.where == FoundFile::Where::kInPack) return packs_[place.pack].label;
    if (found.where == FoundFile::Where::kLoose) {
      // The base game's folder and the folders of the path, as found on disk.
      std::string label = baseName_ + "\\" + found.gamePath;
      // "baseq3\maps/box.bsp" is cut to "baseq3\maps". The cut looks for a forward slash, so it
      // must come before the replacement below.
      if (const std::size_t slash = label.rfind('/'); slash != std::string::npos) {
        label.erase(slash);
      }
      std::replace(label.begin(), label.end(), '/', '\\');
      return label;
    }
  }
  return std::nullopt;
}

std::optional<FoundShader> GameSearch::findShader(const std::string& name) {
  // An engaged but empty map means that the scripts were read and defined nothing, so they are not
  // read again.
  if (!shaders_) readScripts();
  const auto found = shaders_->find(lowerAscii(name));
  if (found == shaders_->end()) return std::nullopt;
  return found->second;
}

void GameSearch::addScript(std::string_view text, const FoundFile& script) {
  for (ShaderDefinition& definition : readShaderScript(text)) {
    // Taken before the definition is moved from; within one call the order of the two arguments
    // would not be certain.
    const std::string key = lowerAscii(definition.name);
    // The first definition in the search order is the one the game takes.
    shaders_->emplace(key, FoundShader{std::move(definition), script});
  }
}

void GameSearch::readScripts() {
  // Must come first, as addScript puts its definitions into this map.
  shaders_.emplace();
  for (const Place& place : places_) {
    if (place.folder.empty()) {
      SearchedPack& pack = packs_[place.pack];
      std::string reason;
      const std::unique_ptr<RandomAccess> file = files_.open(pack.diskPath, reason);
      if (!file) continue;
      // The map is ordered by lower-case name: the scripts are read in that order.
      for (const auto& [lower, entry] : pack.entries) {
        // The prefix with its slash is 8 characters, and std::min keeps substr from throwing on
        // shorter names. "scripts/more/deep.shader" leaves "more/deep.shader", whose slash rules
        // it out.
        const std::string_view inFolder =
            std::string_view(lower).substr(std::min(lower.size(), kScriptsFolder.size() + 1));
        if (lower.compare(0, kScriptsFolder.size() + 1, "scripts/") != 0 ||
            inFolder.find('/') != std::string_view::npos || !endsWith(lower, kScriptExtension)) {
          continue;
        }
        // A script that does not inflate defines nothing.
        if (const std::optional<std::string> text = readZipEntry(*file, entry)) {
          addScript(*text, {FoundFile::Where::kInPack, entry.name, std::string(), place.pack});
        }
      }
      continue;
    }
    const std::optional<std::string> scripts =
        findEntry(place.folder, std::string(kScriptsFolder), true);
    if (!scripts) continue;
    const std::string folder = files_.join(place.folder, *scripts);
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing(folder)) {
      if (!entry.folder && endsWith(entry.name, kScriptExtension)) names.push_back(entry.name);
    }
    // The same lower-case order as for packs, so which of two definitions wins does not depend on
    // the case of file names.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return lowerAscii(a) < lowerAscii(b);
    });
    for (const std::string& name : names) {
      std::string reason;
      const std::string disk = files_.join(folder, name);
      // A script that cannot be read is passed over and its reason dropped.
      if (const std::optional<std::string> text = readWholeFile(files_, disk, reason)) {
        addScript(*text, {FoundFile::Where::kLoose, *scripts + "/" + name, disk, 0});
      }
    }
  }
}
