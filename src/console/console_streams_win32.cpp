#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>

#include "console/console_streams.h"

namespace {
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    const int n = _write(fd, data, chunk);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The console does its own line-end and Ctrl+Z handling, so the C runtime must change nothing.
StandardInput::StandardInput() : interactive_(_isatty(kStdin) != 0) {
  _setmode(kStdin, _O_BINARY);
}

std::size_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  const int n = _read(kStdin, buffer, static_cast<unsigned>(capacity));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool StandardInput::aloneOnConsole() const {
  // Room for two: the count alone tells whether another process shares the console; 0 when
  // there is no console at all. With its input redirected, as in an editor's build window, no
  // Enter could come from the window.
  DWORD processes[2];
  return interactive_ && GetConsoleProcessList(processes, 2) == 1;
}

StandardOutput::StandardOutput() {
  _setmode(kStdout, _O_BINARY);
}

bool StandardOutput::write(const char* data, std::size_t size) {
  return writeAll(kStdout, data, size);
}

DirectOutput::DirectOutput(Stream stream)
    : descriptor_(stream == Stream::kOutput ? kStdout : kStderr) {
  _setmode(descriptor_, _O_BINARY);
}

bool DirectOutput::write(const char* data, std::size_t size) {
  return writeAll(descriptor_, data, size);
}
