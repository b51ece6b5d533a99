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

// Starts `program` with "/c" and the script's name and waits for it; how it ended, or nothing
// when it cannot start.
std::optional<RunOutcome> runInterpreter(const char* program, const std::string& name,
                                         bool searchPath) {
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
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, 0)) == -1 && errno == EINTR) {
  }
  // It ran, so it is not started again elsewhere; but a lost status is no success.
  if (waited == -1) return RunOutcome{RunOutcome::Ending::kExited, -1};
  if (WIFSIGNALED(status)) return RunOutcome{RunOutcome::Ending::kSignalled, WTERMSIG(status)};
  return RunOutcome{RunOutcome::Ending::kExited, WEXITSTATUS(status)};
}

}  // namespace

// Does what the C runtime's system() does on Windows, so that the same flow runs here: the
// interpreter named by COMSPEC, else cmd.exe in the working directory, then along PATH. Never
// through a shell, which would read the name by its own rules.
RunOutcome SystemScriptHost::runCommand(const std::string& name) {
  // With SIGCHLD ignored, as a parent may hand it down, the interpreter's status would be lost.
  std::signal(SIGCHLD, SIG_DFL);
  std::optional<RunOutcome> outcome;
  const char* comspec = std::getenv(kInterpreterVariable);
  if (comspec != nullptr && *comspec != '\0') outcome = runInterpreter(comspec, name, false);
  if (!outcome) outcome = runInterpreter(kLocalInterpreter, name, false);
  if (!outcome) outcome = runInterpreter(kInterpreter, name, true);
  return outcome.value_or(RunOutcome{RunOutcome::Ending::kNoInterpreter, 0});
}
