#pragma once

#include <cstddef>
#include <string>

class Console;
class PathLookup;
class SettingsFile;

// Turns every space into "*" so that the directory is stored as one word.
void encodeDirectory(std::string& directory);
// Turns every "*" back into a space.
void decodeDirectory(std::string& directory);

// Remembers the Quake III Arena directory between runs in the settings file.
class GameDirStore {
 public:
  static constexpr const char* kFileName = "zelkdir.dat";
  static constexpr std::size_t kMaxStored = 255;  // characters taken from one stored word
  static constexpr std::size_t kLineLimit = 250;  // readLine limit: 249 characters
  static constexpr std::size_t kDiscardCount = 256;
  // The store writes at most 249 bytes; a file edited by hand is read this far and no further.
  static constexpr std::size_t kMaxFileRead = std::size_t{64} * 1024;

  // `paths` looks for the map compiler in a typed directory.
  GameDirStore(Console& console, SettingsFile& file, PathLookup& paths);

  // True on a first run: the settings file did not exist and has now been created.
  bool detectFirstRun();
  // First-run dialogue: asks for the directory and stores it.
  void askFirstDirectory(std::string& gameDir);
  // 0 when the settings file is open for reading, else the system's error number.
  int openStoredDirectory();
  // Takes the next stored word into gameDir, if any is left, then turns "*" into spaces.
  void takeStoredDirectory(std::string& gameDir);
  // Change dialogue: asks for a new directory, stores it and puts it into gameDir.
  void askNewDirectory(std::string& gameDir);
  // Says so when `directory` is empty, relative or holds no map compiler, each of which makes
  // every compile or launch fail; a typed directory is checked as it is stored.
  void checkDirectory(const std::string& directory);

 private:
  // Takes the typed line, without its double quotes and outer spaces and tabs, as the directory
  // and stores it; says so when the file cannot hold it, and checks the directory.
  void store(std::string line, std::string& gameDir);

  Console& console_;
  SettingsFile& file_;
  PathLookup& paths_;
  bool loaded_ = false;
  std::string content_;  // the file as it stood when first read
  std::size_t cursor_ = 0;
};
