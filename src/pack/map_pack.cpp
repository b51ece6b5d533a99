/*
 * Turns one compiled map into a release pack: it finds the .bsp, works out which game files the
 * map uses, writes the loose ones into a zip and reports on the rest. The order is fixed: lookups,
 * plan, write, report. The plan is complete before the zip is begun, and the same finished plan
 * feeds both the zip and the report, so the two list the same files. The plan builder gathers the
 * lookup results and drops duplicates. A refusal goes to standard error and ends the step before
 * anything is printed on the console.
 */
#include "pack/map_pack.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "console/console.h"
#include "pack/ascii_names.h"
#include "pack/bsp_reader.h"
#include "pack/game_files.h"
#include "pack/game_search.h"

namespace {

constexpr int kWhole = 0;
// Covers both a refused pack and a pack written with files missing, so the status alone does not
// tell the two apart.
constexpr int kNotWhole = 1;
constexpr const char* kErrorLead = "vantorm-map-compiler: ";
// The files that lead the pack, in this order, before the rest by their paths.
constexpr std::size_t kLeadingFiles = 4;

// Paths in the game use '/', so "wip\box.1" becomes "wip/box.1"; messages keep the map's name as
// typed.
std::string forwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Gathers what goes into the pack, each file once whatever its case.
class PlanBuilder {
 public:
  // Makes one set of left-out paths per pack up front, so the number of packs must not change
  // while the builder lives.
  explicit PlanBuilder(const std::vector<SearchedPack>& packs)
      : packs_(packs), leftOutSeen_(packs.size()) {}

  // A file that leads the pack, in its slot; a file found nowhere is not missing there.
  void lead(std::size_t slot, const FoundFile& found) {
    // The insert runs only for a loose file and marks its path as taken, so a later need() of the
    // same file does not pack it twice.
    if (found.where == FoundFile::Where::kLoose &&
        seen_.insert(lowerAscii(found.gamePath)).second) {
      leading_[slot] = {found.gamePath, found.diskPath};
    } else if (found.where == FoundFile::Where::kInPack) {
      leaveOut(found);
    }
  }

  // A file the map uses; `what` says what uses it, for the line that says it is missing.
  void need(const FoundFile& found, const std::string& path, const std::string& what) {
    switch (found.where) {
      case FoundFile::Where::kLoose:
        // Compared in lower case, so "Wall.tga" and "wall.tga" are one file; the spelling found
        // first is the one packed.
        if (seen_.insert(lowerAscii(found.gamePath)).second) {
          rest_.push_back({found.gamePath, found.diskPath});
        }
        break;
      case FoundFile::Where::kInPack:
        leaveOut(found);
        break;
      case FoundFile::Where::kNowhere:
        // Keyed by the path alone: when two users lack the same file, only the first is named.
        if (missingSeen_.insert(lowerAscii(path)).second) {
          plan_.missing.push_back(path + " (" + what + ")");
        }
        break;
    }
  }

  void note(const std::string& line) { plan_.notes.push_back(line); }

  // Joins the filled slots, the sorted rest and the counts per pack. It moves the plan out, so
  // call it once, after the last lead(), need() and note().
  PackPlan finish() {
    // An empty slot leaves no gap: without an .aas, the levelshot comes right after the .bsp.
    for (std::optional<PackPlan::File>& file : leading_) {
      if (file) plan_.files.push_back(std::move(*file));
    }
    // Compares the characters' values, so capitals sort before small letters; the result does not
    // depend on the order of the lookups.
    std::sort(rest_.begin(), rest_.end(), [](const PackPlan::File& a, const PackPlan::File& b) {
      return a.gamePath < b.gamePath;
    });
    plan_.files.insert(plan_.files.end(), rest_.begin(), rest_.end());
    for (std::size_t i = 0; i < packs_.size(); ++i) {
      if (!leftOutSeen_[i].empty())
        plan_.leftOut.emplace_back(packs_[i].label, leftOutSeen_[i].size());
    }
    return std::move(plan_);
  }

 private:
  void leaveOut(const FoundFile& found) {
    // found.pack is an index into packs_ and so into these sets. A set makes a file that several
    // shaders use count once.
    leftOutSeen_[found.pack].insert(lowerAscii(found.gamePath));
  }

  // Held by reference: the vector must outlive the builder, which still reads the labels in
  // finish().
  const std::vector<SearchedPack>& packs_;
  PackPlan plan_;
  std::array<std::optional<PackPlan::File>, kLeadingFiles> leading_;
  std::vector<PackPlan::File> rest_;
  // Lower-case paths of the loose files already planned, shared by lead() and need().
  std::set<std::string> seen_;
  std::set<std::string> missingSeen_;
  std::vector<std::set<std::string>> leftOutSeen_;
};

// What the shaders and sounds of the map need.
void planNeeds(GameSearch& search, const MapNeeds& needs, PlanBuilder& plan) {
  for (const std::string& shader : needs.shaders) {
    const std::string what = "the shader " + shader;
    const std::string asImage = what + ", as .tga or .jpg";
    const std::optional<FoundShader> found = search.findShader(shader);
    if (!found) {
      // The game's implicit shader: the image of the shader's name.
      plan.need(search.findImage(shader), shader, asImage);
      continue;
    }
    // The script must ship too, since the shader is defined in it; several shaders of one script
    // add it once.
    plan.need(found->script, found->script.gamePath, what);
    for (const std::string& image : found->definition.images) {
      plan.need(search.findImage(image), image, asImage);
    }
    // These go through find(), not findImage(), as they are looked up by their names alone, with
    // no image extension tried.
    for (const std::string& file : found->definition.files) {
      plan.need(search.find(file), file, what);
    }
  }
  for (const MapSound& sound : needs.sounds) {
    const std::string what = sound.kind == MapSound::Kind::kMusic
                                 ? std::string("the music of the map")
                                 : "the noise of entity " + std::to_string(sound.entity);
    // Only the path in the report is slashed here; the lookup gets it as readMap() gave it.
    plan.need(search.find(sound.path), forwardSlashes(sound.path), what);
  }
}

// Writes the planned files as a zip to `file`; the reason when it could not.
std::string writePack(GameFiles& files, const PackPlan& plan, NewFile& file, std::uint64_t& bytes) {
  ZipWriter writer(file);
  for (const PackPlan::File& packed : plan.files) {
    std::string reason;
    const std::optional<std::string> contents = readWholeFile(files, packed.diskPath, reason);
    if (!contents) return reason;
    // A file whose time is unknown gets the default FileTime's local time rather than failing the
    // pack.
    const CalendarTime time = files.modified(packed.diskPath).value_or(FileTime{}).local;
    // When add() fails and the output file reports no failure of its own, the cause is taken to be
    // size.
    if (!writer.add(packed.gamePath, *contents, time)) {
      return file.failure().empty() ? "the files are too large for a pack" : file.failure();
    }
  }
  // A zip keeps its directory at the end, so the pack is complete only once finish() succeeds.
  if (!writer.finish()) {
    return file.failure().empty() ? "the files are too large for a pack" : file.failure();
  }
  bytes = writer.written();
  return {};
}

}  // namespace

PackStep::PackStep(Console& console, OutputStream& errors, GameFiles& files)
    : console_(console), errors_(errors), files_(files) {}

// Returns the status so that a caller can report and leave in one statement; `line` comes without
// its line feed.
int PackStep::refuse(const std::string& line) {
  writeTranslated(errors_, kErrorLead + line + "\n");
  return kNotWhole;
}

int PackStep::pack(const std::string& gameDir, const std::string& mapName,
                   const std::string& staleAasNote) {
  const std::string stem = forwardSlashes(mapName);
  GameSearch search(files_, gameDir, mapName);
  const FoundFile bsp = search.findInModFolder("maps/" + stem + ".bsp");
  // Only a loose .bsp will do: one that sits in a pack is refused just like one found nowhere.
  if (bsp.where != FoundFile::Where::kLoose) {
    return refuse("there is no " + mapName + ".bsp to pack; compile " + mapName + " first.");
  }
  std::string reason;
  const std::optional<std::string> bspBytes = readWholeFile(files_, bsp.diskPath, reason);
  const std::optional<MapNeeds> needs = bspBytes ? readMap(*bspBytes) : std::nullopt;
  if (!needs) return refuse(mapName + ".bsp is not a Quake III Arena map.");

  PlanBuilder plan(search.packs());
  plan.lead(0, bsp);
  // Kept aside so that it follows the search's own notes. It is a note and not a missing file, so
  // it does not change the status.
  std::string aasNote;
  const FoundFile aas = search.findInModFolder("maps/" + stem + ".aas");
  if (aas.where != FoundFile::Where::kLoose) {
    aasNote = "Note: there is no " + mapName + ".aas, so bots cannot play " + mapName + ".";
  } else {
    const std::optional<FileTime> aasTime = files_.modified(aas.diskPath);
    const std::optional<FileTime> bspTime = files_.modified(bsp.diskPath);
    // Left out only when both times are known and the .aas is strictly older: 99 against 100 is
    // stale, 100 against 100 is packed, and so is an .aas whose time is unknown.
    if (aasTime && bspTime && aasTime->stamp < bspTime->stamp) {
      aasNote = staleAasNote;
    } else {
      plan.lead(1, aas);
    }
  }
  // Not by the image rule, which would take a dot in the stem ("ctf.1") for an extension.
  FoundFile levelshot = search.find("levelshots/" + stem + ".tga");
  // The .jpg is tried only when the .tga is nowhere; a .tga inside a pack settles it. If neither
  // exists, slot 2 stays empty and nothing is reported.
  if (levelshot.where == FoundFile::Where::kNowhere) {
    levelshot = search.find("levelshots/" + stem + ".jpg");
  }
  plan.lead(2, levelshot);
  plan.lead(3, search.find("scripts/" + stem + ".arena"));
  // Comes after the leads, so that a file that is both a lead and a need keeps its place at the
  // front.
  planNeeds(search, *needs, plan);
  for (const std::string& note : search.notes()) plan.note(note);
  if (!aasNote.empty()) plan.note(aasNote);
  const PackPlan planned = plan.finish();

  // Beside the .bsp, in the case the .bsp has on disk.
  const std::string packPath =
      bsp.diskPath.substr(0, bsp.diskPath.size() - std::string(".bsp").size()) + ".pk3";
  // Lives outside the lambda, which captures it by reference, so that the report can give the size
  // after the write.
  std::uint64_t bytes = 0;
  const std::string failure = files_.replace(
      packPath, [&](NewFile& file) { return writePack(files_, planned, file, bytes); });
  // Leaves before print(), so a failed write shows no list of packed files.
  if (!failure.empty()) return refuse(mapName + ".pk3 could not be written: " + failure + ".");
  print(planned, mapName, bytes);
  // The pack is on disk either way; missing files change only the status.
  return planned.missing.empty() ? kWhole : kNotWhole;
}

void PackStep::print(const PackPlan& plan, const std::string& mapName, std::uint64_t bytes) {
  const std::string packName = mapName + ".pk3";
  console_.print("Packing " + mapName + " into " + packName + ":\n");
  for (const PackPlan::File& file : plan.files) console_.print("  " + file.gamePath + "\n");
  if (!plan.leftOut.empty()) {
    std::string line = "Left out, since players have them: ";
    for (std::size_t i = 0; i < plan.leftOut.size(); ++i) {
      const auto& [label, files] = plan.leftOut[i];
      // "2 files in korvadune\pak0.pk3, 14 in baseq3\pak0.pk3": the unit is said once.
      line += i == 0 ? count(files, "file", "files") + " in " + label
                     : ", " + std::to_string(files) + " in " + label;
    }
    console_.print(line + ".\n");
  }
  if (!plan.missing.empty()) {
    console_.print("Missing, in no folder or pack of the game:\n");
    for (const std::string& line : plan.missing) console_.print("  " + line + "\n");
  }
  for (const std::string& note : plan.notes) console_.print(note + "\n");
  // Missing files alone decide the closing line; a pack with left-out files or notes still counts
  // as whole.
  if (plan.missing.empty()) {
    console_.print("Packed " + mapName + " into " + packName + ": " +
                   count(plan.files.size(), "file", "files") + ", " + std::to_string(bytes) +
                   " bytes.\n");
  } else {
    console_.print(packName + " is written without " + count(plan.missing.size(), "file", "files") +
                   " the map uses: players will not see or hear them.\n");
  }
  console_.flushOutput();
}
