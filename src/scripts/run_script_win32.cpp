#include <cerrno>
#include <cstdlib>

#include "scripts/script_host.h"

RunOutcome SystemScriptHost::runCommand(const std::string& name) {
  // system() gives -1 and sets errno when it cannot start any interpreter; otherwise the
  // interpreter's exit code, which `cmd /c` takes from the script's last command. errno is
  // cleared first so that an interpreter named by COMSPEC that ends with -1 is told apart; after
  // a search for cmd.exe the failed attempts leave errno set, and such a -1 reads as no start.
  errno = 0;
  const int status = std::system(name.c_str());
  if (status == -1 && errno != 0) return {RunOutcome::Ending::kNoInterpreter, 0};
  return {RunOutcome::Ending::kExited, status};
}
