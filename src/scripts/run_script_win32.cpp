#include <cstdlib>

#include "scripts/script_host.h"

void SystemScriptHost::runCommand(const std::string& name) {
  // The interpreter's status tells the tool nothing it acts on.
  [[maybe_unused]] const int status = std::system(name.c_str());
}
