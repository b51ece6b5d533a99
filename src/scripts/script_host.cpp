#include "scripts/script_host.h"

#include <cstdio>

bool SystemScriptHost::writeScript(const std::string& name, const std::string& text) {
  // Binary mode and our own CR LF, so that the bytes are the same on every platform.
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // A full disk often shows only here, when the buffered bytes are written out.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
