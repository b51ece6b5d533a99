/*
 * Keeps one short text in a named file through plain file descriptors. The descriptors of the
 * exclusive creation and of the reader stay open until the destructor closes them, while a
 * replacement opens and closes its own. Reading needs the reader opened first and goes on from
 * where it last stopped.
 */
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <io.h>
// The file holds no line break, so binary access stores the same bytes as text mode would.
constexpr int kOpenMode = O_BINARY;
constexpr int kNewFileRights = _S_IREAD | _S_IWRITE;
#else
#include <unistd.h>
constexpr int kOpenMode = 0;
constexpr int kNewFileRights = 0666;
#endif

DiskSettingsFile::DiskSettingsFile(std::string name) : name_(std::move(name)) {}

DiskSettingsFile::~DiskSettingsFile() {
  if (probe_ >= 0) close(probe_);
  if (reader_ >= 0) close(reader_);
}

bool DiskSettingsFile::createExclusive() {
  // O_EXCL makes the check and the creation one step. Any failure, not just an existing file,
  // gives false.
  probe_ = open(name_.c_str(), O_RDONLY | O_CREAT | O_EXCL | kOpenMode, kNewFileRights);
  return probe_ >= 0;
}

int DiskSettingsFile::openReader() {
  reader_ = open(name_.c_str(), O_RDONLY | O_CREAT | kOpenMode, kNewFileRights);
  return reader_ >= 0 ? 0 : errno;
}

std::string DiskSettingsFile::readRest(std::size_t limit) {
  std::string text;
  if (reader_ < 0) return text;
  char buffer[4096];
  while (text.size() < limit) {
    const auto n =
        read(reader_, buffer, static_cast<unsigned>(std::min(sizeof buffer, limit - text.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

int DiskSettingsFile::replace(std::string_view text) {
  // O_TRUNC empties the file at once, so the old text is gone even when a later write fails.
  const int fd = open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenMode, kNewFileRights);
  if (fd < 0) return errno;
  int error = 0;
  while (!text.empty()) {
    const auto n = write(fd, text.data(), static_cast<unsigned>(text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without saying why still failed.
      error = n < 0 ? errno : EIO;
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return closeWritten(fd, error);
}

int closeWritten(int fd, int writeError) {
  const int closeError = close(fd) == 0 ? 0 : errno;
  // The write error came first and wins; a failed close counts only after successful writes.
  return writeError != 0 ? writeError : closeError;
}
