#include "scripts/script_host.h"

#include <cstdio>

void SystemScriptHost::writeScript(const std::string& name, const std::string& text) {
  // Binary mode and our own CR LF, so that the bytes are the same on every platform.
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return;
  for (const char c : text) {
    if (c == '\n') std::fputc('\r', file);
    std::fputc(c, file);
  }
  std::fclose(file);
}
