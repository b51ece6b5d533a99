#include "scripts/script_host.h"

#include <cerrno>
#include <cstdio>

namespace {

// The error number of the call that just failed; one that set none still failed.
int reason() {
  return errno != 0 ? errno : EIO;
}

}  // namespace

int SystemScriptHost::writeScript(const std::string& name, const std::string& text) {
  // Binary mode and our own CR LF, so that the bytes are the same on every platform.
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  errno = 0;
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return reason();
  errno = 0;
  const int writeError =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : reason();
  // A full disk often shows only here, when the buffered bytes are written out.
  errno = 0;
  const int closeError = std::fclose(file) == 0 ? 0 : reason();
  return writeError != 0 ? writeError : closeError;
}
