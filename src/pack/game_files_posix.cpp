/*
 * The file system behind GameFiles on POSIX systems: it lists folders, opens files for reading at
 * any offset, gives their times and replaces them. Descriptors are held by objects that close them
 * when they go. A replacement is written in full to a second file, flushed and closed, and only
 * then renamed over the real one, so a failure on the way leaves the real file as it was.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "pack/game_files.h"

namespace {

// The new file sits beside the one it replaces, so that the rename stays on one file system.
constexpr const char* kNewFileSuffix = ".vmc-new";

std::string reasonOf(int error) {
  return std::strerror(error);
}

// Owns one descriptor. It cannot be copied, as two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  // Closes it now; false, with errno, when the close failed.
  bool close() {
    const int descriptor = descriptor_;
    // Given up before the close, whatever its result, so that the destructor does not close a
    // number that may already belong to another file.
    descriptor_ = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

class PosixFile final : public RandomAccess {
 public:
  PosixFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  std::uint64_t size() const override { return size_; }
  // Gives all `count` bytes or false. pread may deliver fewer than asked, so the loop goes on from
  // there; with 10 wanted and 4 left, it takes 4, then gets 0 and fails.
  bool read(std::uint64_t offset, char* buffer, std::size_t count) override {
    while (count > 0) {
      const ssize_t got = ::pread(descriptor_.get(), buffer, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      const auto taken = static_cast<std::size_t>(got);
      buffer += taken;
      count -= taken;
      offset += taken;
    }
    return true;
  }

 private:
  Descriptor descriptor_;
  std::uint64_t size_;
};

class PosixNewFile final : public NewFile {
 public:
  explicit PosixNewFile(int descriptor) : descriptor_(descriptor) {}
  bool write(std::string_view data) override {
    // After one failure nothing more is written, which keeps the first reason and leaves no gap in
    // the data.
    if (!failure_.empty()) return false;
    while (!data.empty()) {
      const ssize_t wrote = ::write(descriptor_.get(), data.data(), data.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        // A write that returns 0 sets no errno, so a full disk is given as the reason.
        failure_ = reasonOf(wrote < 0 ? errno : ENOSPC);
        return false;
      }
      data.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
  }
  std::string failure() const override { return failure_; }
  // Flushes it to the disk and closes it; the reason when that failed.
  std::string close() {
    // EINVAL means that the file does not support flushing, which is no failure of the data.
    // Flushing comes before the rename so that the real name does not come to stand for data still
    // unwritten.
    if (::fsync(descriptor_.get()) != 0 && errno != EINVAL) return reasonOf(errno);
    if (!descriptor_.close()) return reasonOf(errno);
    return {};
  }

 private:
  Descriptor descriptor_;
  std::string failure_;
};

}  // namespace

std::string SystemGameFiles::join(const std::string& folder, const std::string& relative) const {
  if (folder.empty() || folder.back() == '/') return folder + relative;
  return folder + "/" + relative;
}

std::optional<std::vector<FolderEntry>> SystemGameFiles::list(const std::string& folder) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // What a link names counts, as the game opens through links.
    struct stat status {};
    // stat follows links, so a link whose target is gone fails here and is left out.
    if (::stat(join(folder, name).c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      entries.push_back({name, true});
    } else if (S_ISREG(status.st_mode)) {
      entries.push_back({name, false});
    }
  }
  ::closedir(directory);
  return entries;
}

std::unique_ptr<RandomAccess> SystemGameFiles::open(const std::string& path, std::string& reason) {
  // A pipe in a file's place is never waited on.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    reason = reasonOf(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    reason = reasonOf(S_ISDIR(status.st_mode) ? EISDIR : errno);
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixFile>(descriptor, static_cast<std::uint64_t>(status.st_size));
}

std::optional<FileTime> SystemGameFiles::modified(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  struct tm local {};
  if (::localtime_r(&status.st_mtime, &local) == nullptr) return std::nullopt;
  constexpr int kTmYearBase = 1900;
  FileTime time;
  constexpr std::int64_t kNanoseconds = 1000000000;
  // Whole seconds and the fraction in one number: 2 s and 5 ns give 2000000005.
  time.stamp = static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanoseconds +
               status.st_mtim.tv_nsec;
  // tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
  time.local = {local.tm_year + kTmYearBase,
                local.tm_mon + 1,
                local.tm_mday,
                local.tm_hour,
                local.tm_min,
                local.tm_sec};
  return time;
}

std::string SystemGameFiles::replace(const std::string& path,
                                     const std::function<std::string(NewFile&)>& fill) {
  const std::string newPath = path + kNewFileSuffix;
  constexpr mode_t kMode = 0666;
  // O_TRUNC empties a file of this name left by an interrupted run. The process's umask still
  // narrows the mode.
  const int descriptor = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kMode);
  if (descriptor < 0) return reasonOf(errno);
  PosixNewFile file(descriptor);
  std::string reason = fill(file);
  // Asks the file as well, so a failed write that `fill` did not report still prevents the rename.
  if (reason.empty()) reason = file.failure();
  if (reason.empty()) reason = file.close();
  // rename swaps the file in one step: whoever opens `path` finds the old file or the new one,
  // never a part.
  if (reason.empty() && ::rename(newPath.c_str(), path.c_str()) != 0) reason = reasonOf(errno);
  if (!reason.empty()) ::unlink(newPath.c_str());
  return reason;
}
