#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "scripts/script_host.h"

extern char** environ;

namespace {

constexpr const char* kInterpreterVariable = "COMSPEC";
constexpr const char* kLocalInterpreter = "./cmd.exe";
constexpr const char* kInterpreter = "cmd.exe";

// Starts `program` with "/c" and the script's name and waits for it. False when it cannot start.
bool runInterpreter(const char* program, const std::string& name, bool searchPath) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  // The tool ignores SIGPIPE; the interpreter and what it starts must not inherit that.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::string programArg = program;
  std::string flag = "/c";
  std::string script = name;
  char* argv[] = {programArg.data(), flag.data(), script.data(), nullptr};
  pid_t child = 0;
  const int failed = searchPath ? posix_spawnp(&child, program, nullptr, &attributes, argv, environ)
                                : posix_spawn(&child, program, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return false;

  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  return true;
}

}  // namespace

// Does what the C runtime's system() does on Windows, so that the same flow runs here: the
// interpreter named by COMSPEC, else cmd.exe in the working directory, then along PATH. Never
// through a shell, which would read the name by its own rules.
void SystemScriptHost::runCommand(const std::string& name) {
  const char* comspec = std::getenv(kInterpreterVariable);
  if (comspec != nullptr && *comspec != '\0' && runInterpreter(comspec, name, false)) return;
  if (runInterpreter(kLocalInterpreter, name, false)) return;
  runInterpreter(kInterpreter, name, true);
}
