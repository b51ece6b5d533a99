#include "settings/game_dir_store.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "scripts/game_paths.h"
#include "scripts/script_host.h"
#include "settings/settings_file.h"

namespace {

constexpr const char* kFirstRunMessage =
    "\nThis is your first time running the Vantorm Map Compiler.\n";
constexpr const char* kDirectoryRequest = "Please enter your Quake III Arena directory.\n";
constexpr const char* kDirectoryPrompt = "Directory: ";
// "...: ", the system's reason, ".\n".
constexpr const char* kNotStored = "The directory could not be stored in zelkdir.dat: ";
// A mistyped directory would surface only at the first compile, as the interpreter's exit code.
constexpr const char* kNoCompilerStart = "Note: there is no tools\\q3map.exe in ";
constexpr const char* kNoCompilerEnd =
    "; if that is not your Quake III Arena directory, choose 2 to change it.\n";
// q3map2 copied in by its own name: "Note: ", the tools folder, kQ3map2Only.
constexpr const char* kQ3map2Only =
    " holds q3map2.exe but no q3map.exe, the name the compile runs: copy q3map2.exe as q3map.exe "
    "in that folder.\n";
// The compile scripts find a relative directory from here, but runmap.bat from two folders up:
// "Note: ", the directory, kRelativeEnd.
constexpr const char* kNotePrefix = "Note: ";
constexpr const char* kRelativeEnd =
    " is not a full path: the compile would find it from here, but the game starts two folders "
    "up, where it names another folder; choose 2 to type the full path, such as "
    "C:\\Games\\Quake III Arena.\n";
// Spaces and tabs around a pasted path would name a folder that does not exist.
constexpr const char* kOuterBlanks = " \t";
// Every compile would fail with advice that names no directory.
constexpr const char* kNoDirectory =
    "Note: no Quake III Arena directory is set; choose 2 to enter it.\n";

}  // namespace

void encodeDirectory(std::string& directory) {
  std::replace(directory.begin(), directory.end(), ' ', '*');
}

void decodeDirectory(std::string& directory) {
  std::replace(directory.begin(), directory.end(), '*', ' ');
}

GameDirStore::GameDirStore(Console& console, SettingsFile& file, PathLookup& paths)
    : console_(console), file_(file), paths_(paths) {}

bool GameDirStore::detectFirstRun() {
  return file_.createExclusive();
}

void GameDirStore::askFirstDirectory(std::string& gameDir) {
  console_.print(kFirstRunMessage);
  console_.print(kDirectoryRequest);
  console_.print(kDirectoryPrompt);
  // The line comes first here: the program's first input has nothing before it to drop.
  std::string line;
  const bool typed = console_.readLine(line, kLineLimit);
  console_.discardLine(kDiscardCount);
  if (typed) store(line, gameDir);
}

int GameDirStore::openStoredDirectory() {
  return file_.openReader();
}

void GameDirStore::takeStoredDirectory(std::string& gameDir) {
  if (!loaded_) {
    // Read once: the change dialogue rewrites the file in place, and reading on from the old
    // offset would take a fragment of the new directory as a word.
    content_ = file_.readRest(kMaxFileRead);
    content_.erase(std::min(content_.find(kEndOfText), content_.size()));
    loaded_ = true;
  }
  while (cursor_ < content_.size() && isWhitespace(static_cast<unsigned char>(content_[cursor_]))) {
    ++cursor_;
  }
  const std::size_t start = cursor_;
  while (cursor_ < content_.size() &&
         !isWhitespace(static_cast<unsigned char>(content_[cursor_]))) {
    ++cursor_;
  }
  // A longer word than fits is cut; its rest is never taken as a further word.
  if (cursor_ > start) {
    gameDir = content_.substr(start, std::min(cursor_ - start, kMaxStored));
    cutAtTerminator(gameDir);
  }
  decodeDirectory(gameDir);
}

void GameDirStore::askNewDirectory(std::string& gameDir) {
  console_.print(kDirectoryRequest);
  console_.print(kDirectoryPrompt);
  // The rest of the action number's line comes first, so the directory is read from a new line.
  console_.discardLine(kDiscardCount);
  std::string line;
  if (console_.readLine(line, kLineLimit)) store(line, gameDir);
}

void GameDirStore::checkDirectory(const std::string& directory) {
  if (directory.empty()) {
    console_.print(kNoDirectory);
  } else if (isRelative(directory)) {
    console_.print(kNotePrefix);
    console_.print(directory);
    console_.print(kRelativeEnd);
  } else if (paths_.lookUp(inGameDir(directory, kCompilerPath)) != PathState::kMissing) {
    return;
  } else if (paths_.lookUp(inGameDir(directory, kQ3map2Path)) == PathState::kFile) {
    console_.print(kNotePrefix);
    console_.print(inGameDir(directory, kToolsFolder));
    console_.print(kQ3map2Only);
  } else {
    console_.print(kNoCompilerStart);
    console_.print(directory);
    console_.print(kNoCompilerEnd);
  }
}

void GameDirStore::store(std::string line, std::string& gameDir) {
  // Explorer's "Copy as path" and a folder dragged into the console give the path in quotes, and
  // no Windows path holds one.
  line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
  line.erase(0, std::min(line.find_first_not_of(kOuterBlanks), line.size()));
  line.erase(line.find_last_not_of(kOuterBlanks) + 1);
  gameDir = line;
  encodeDirectory(gameDir);
  // The typed directory still serves this run.
  if (const int error = file_.replace(gameDir); error != 0) {
    console_.print(kNotStored);
    console_.print(std::strerror(error));
    console_.print(".\n");
  }
  // Checked as the directory will be read back, "*" as a space.
  decodeDirectory(line);
  checkDirectory(line);
}
