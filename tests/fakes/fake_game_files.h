/*
 * Answers listing, opening, time and replacement requests from one map keyed by full path, so a
 * file stored by add or replace is seen by the next call. Replacement collects its bytes in a
 * separate buffer and reaches the map only after success. Tests steer failures and inspect results
 * through the public fields.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pack/game_files.h"

// The game's folders in memory: files by their paths with "/", folders implied by them. Files
// named in `unreadable` cannot be opened; writes fail with `writeFailure` when it is set.
class FakeGameFiles final : public GameFiles {
 public:
  void add(const std::string& path, std::string bytes, std::int64_t seconds = 0) {
    files[path] = {std::move(bytes), seconds};
  }

  std::string join(const std::string& folder, const std::string& relative) const override {
    return folder + "/" + relative;
  }

  std::optional<std::vector<FolderEntry>> list(const std::string& folder) override {
    // The closing slash keeps folder "a" from matching "ab/x".
    const std::string prefix = folder + "/";
    std::map<std::string, bool> names;
    for (const auto& [path, file] : files) {
      if (path.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = path.substr(prefix.size());
      const std::size_t slash = rest.find('/');
      // With folder "g", "g/base/x" leaves "base/x" and records "base" as a folder; "g/x" has no
      // slash and records "x" as a file. Several files below one subfolder collapse into one
      // entry.
      names[rest.substr(0, slash)] = slash != std::string::npos;
    }
    if (names.empty()) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (const auto& [name, isFolder] : names) entries.push_back({name, isFolder});
    return entries;
  }

  std::unique_ptr<RandomAccess> open(const std::string& path, std::string& reason) override {
    // Noted before the lookup, so failed attempts count too.
    opened.push_back(path);
    const auto found = files.find(path);
    if (found == files.end() || unreadable.count(path) != 0) {
      reason = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<BytesAccess>(found->second.bytes);
  }

  std::optional<FileTime> modified(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    FileTime time;
    time.stamp = found->second.seconds;
    // Just the last field follows the stamp: 125 seconds gives 5.
    time.local = {2024, 5, 6, 7, 8, static_cast<int>(found->second.seconds % 60)};
    return time;
  }

  std::string replace(const std::string& path,
                      const std::function<std::string(NewFile&)>& fill) override {
    Written file(writeFailure);
    std::string reason = fill(file);
    // A reason from the callback takes precedence over a write failure.
    if (reason.empty()) reason = file.failure();
    // Any failure leaves the old entry untouched; success resets its seconds to 0.
    if (reason.empty()) add(path, file.bytes);
    return reason;
  }

  struct File {
    std::string bytes;
    std::int64_t seconds = 0;
  };
  std::map<std::string, File> files;
  std::set<std::string> unreadable;
  std::vector<std::string> opened;
  std::string writeFailure;

 private:
  class Written final : public NewFile {
   public:
    explicit Written(std::string failure) : planted_(std::move(failure)) {}
    bool write(std::string_view data) override {
      if (!planted_.empty()) {
        // Set on a write attempt, so a callback that writes nothing still succeeds.
        failure_ = planted_;
        return false;
      }
      bytes.append(data);
      return true;
    }
    std::string failure() const override { return failure_; }
    std::string bytes;

   private:
    std::string planted_;
    std::string failure_;
  };
};
