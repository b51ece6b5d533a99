#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/console_streams.h"

namespace {

// A standard descriptor the program was started without is opened on the null device, so that
// the files the tool opens later cannot take its number and be read or written as the console.
void keepStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

StandardInput::StandardInput() {
  keepStandardDescriptors();
  interactive_ = isatty(STDIN_FILENO) == 1;
}

std::size_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

// A terminal's window belongs to its shell, which outlives the tool.
bool StandardInput::aloneOnConsole() const {
  return false;
}

StandardOutput::StandardOutput() {
  keepStandardDescriptors();
  // A reader that went away must not kill the program; the failed write stops the output.
  std::signal(SIGPIPE, SIG_IGN);
}

bool StandardOutput::write(const char* data, std::size_t size) {
  return writeAll(STDOUT_FILENO, data, size);
}

DirectOutput::DirectOutput(Stream stream)
    : descriptor_(stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO) {}

bool DirectOutput::write(const char* data, std::size_t size) {
  return writeAll(descriptor_, data, size);
}
