#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "scripts/script_host.h"

// POSIX leaves declaring it to the program; glibc happens to declare it too.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

constexpr const char* kInterpreterVariable = "COMSPEC";
constexpr const char* kLocalInterpreter = "./cmd.exe";
constexpr const char* kInterpreter = "cmd.exe";

// Starts `program` with "/c" and the script's name and waits for it; its wait status, or
// nothing when it cannot start.
std::optional<int> runInterpreter(const char* program, const std::string& name, bool searchPath) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return std::nullopt;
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
  if (failed != 0) return std::nullopt;
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  return status;
}

RunOutcome outcomeOf(int status) {
  if (WIFSIGNALED(status)) return {RunOutcome::Ending::kSignalled, WTERMSIG(status)};
  return {RunOutcome::Ending::kExited, WEXITSTATUS(status)};
}

}  // namespace

// Does what the C runtime's system() does on Windows, so that the same flow runs here: the
// interpreter named by COMSPEC, else cmd.exe in the working directory, then along PATH. Never
// through a shell, which would read the name by its own rules.
RunOutcome SystemScriptHost::runCommand(const std::string& name) {
  // With SIGCHLD ignored, as a parent may hand it down, the interpreter's status would be lost.
  std::signal(SIGCHLD, SIG_DFL);
  std::optional<int> status;
  const char* comspec = std::getenv(kInterpreterVariable);
  if (comspec != nullptr && *comspec != '\0') status = runInterpreter(comspec, name, false);
  if (!status) status = runInterpreter(kLocalInterpreter, name, false);
  if (!status) status = runInterpreter(kInterpreter, name, true);
  if (!status) return {RunOutcome::Ending::kNoInterpreter, 0};
  return outcomeOf(*status);
}
