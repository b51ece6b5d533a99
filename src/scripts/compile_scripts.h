#pragma once

#include <cstdint>
#include <string>

class Console;
class ScriptHost;

// Writes out pending console output, then runs one script and waits for it.
void runScript(Console& console, ScriptHost& host, const std::string& name);

// The compile step: writes the batch scripts of a preset, runs them in order and reports.
class CompileScripts {
 public:
  CompileScripts(Console& console, ScriptHost& host);

  // `option` is a preset number, 1 to 5.
  void compileMap(const std::string& gameDir, const std::string& mapName, std::int32_t option);

 private:
  Console& console_;
  ScriptHost& host_;
};
