#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/zip_archive.h"

// One name in a folder.
struct FolderEntry {
  std::string name;
  bool folder = false;  // else a regular file; anything else is not listed
};

// When a file was last written: on the file system's clock, to its finest step, in units that
// only compare with each other; and the local time for a zip.
struct FileTime {
  std::int64_t stamp = 0;
  CalendarTime local;
};

// A file being written under another name, to replace the real one when whole.
class NewFile : public ByteSink {
 public:
  // The system's reason for the first failed write; empty while none failed.
  virtual std::string failure() const = 0;
};

// The folders and files of the game, by paths in the system's form (on Windows, in the console's
// code page).
class GameFiles {
 public:
  virtual ~GameFiles() = default;
  // `folder` and the game path `relative` ("textures/box" with "/") joined with the system's
  // separator.
  virtual std::string join(const std::string& folder, const std::string& relative) const = 0;
  // The folders and regular files in `folder`; nothing when it cannot be listed.
  virtual std::optional<std::vector<FolderEntry>> list(const std::string& folder) = 0;
  // The file opened for reading; null, with the system's reason, when it cannot be.
  virtual std::unique_ptr<RandomAccess> open(const std::string& path, std::string& reason) = 0;
  virtual std::optional<FileTime> modified(const std::string& path) = 0;
  // Creates a file under a name of its own in the folder of `path`, lets `fill` write it, then
  // renames it over `path`. `fill` gives empty when whole, else the reason it stopped. Empty
  // when `path` was replaced, else the reason; then `path` is as it was and the new file gone.
  virtual std::string replace(const std::string& path,
                              const std::function<std::string(NewFile&)>& fill) = 0;
};

// The real file system.
class SystemGameFiles final : public GameFiles {
 public:
  std::string join(const std::string& folder, const std::string& relative) const override;
  std::optional<std::vector<FolderEntry>> list(const std::string& folder) override;
  std::unique_ptr<RandomAccess> open(const std::string& path, std::string& reason) override;
  std::optional<FileTime> modified(const std::string& path) override;
  std::string replace(const std::string& path,
                      const std::function<std::string(NewFile&)>& fill) override;
};
