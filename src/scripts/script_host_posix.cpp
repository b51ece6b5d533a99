#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scripts/script_host.h"
#include "scripts/text_search.h"

// POSIX leaves declaring it to the program; glibc happens to declare it too.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

constexpr const char* kInterpreterVariable = "COMSPEC";
constexpr const char* kLocalInterpreter = "./cmd.exe";
constexpr const char* kInterpreter = "cmd.exe";

// The terminal's Ctrl+C and Ctrl+\ go to the whole foreground group, the tool included.
constexpr std::array<int, 2> kInterruptSignals = {SIGINT, SIGQUIT};

// Signal dispositions belong to the process, so what a step changes is kept beside them.
volatile std::sig_atomic_t interruptNoted = 0;
std::array<struct sigaction, kInterruptSignals.size()> savedActions{};
std::array<bool, kInterruptSignals.size()> replaced{};

extern "C" void noteInterrupt(int /*signal*/) {
  interruptNoted = 1;
}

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
namespace {

// An open file description's lock: unlike a process's lock, closing another descriptor of the
// file, as the script's write does, leaves it in place.
class LockedFile final : public ScriptHold {
 public:
  explicit LockedFile(int file) : file_(file) {}
  ~LockedFile() override { close(file_); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

 private:
  int file_;
};

// Locks the far byte of the file at `path`; `create` makes a missing file. Closed on exec, or the
// interpreter and the game would keep the lock after the tool has gone. Read and write, as a
// write lock needs.
ScriptClaim holdFile(const std::string& path, bool create) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
  const int file = open(path.c_str(), flags, 0666);
  if (file < 0) return {};
  struct stat info {};
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kHeldByte);
  lock.l_len = 1;
  const bool regular = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && fcntl(file, F_OFD_SETLK, &lock) == 0) {
    return {std::make_unique<LockedFile>(file), false};
  }
  const bool inUse = regular && (errno == EAGAIN || errno == EACCES);
  close(file);
  return {nullptr, inUse};
}

}  // namespace

// Not emptied: the script may still be another run's.
ScriptClaim SystemScriptHost::holdScript(const std::string& name) {
  return holdFile(name, true);
}

ScriptClaim SystemScriptHost::holdMap(const std::string& path) {
  return holdFile(path, false);
}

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

void SystemScriptHost::beginStep() {
  interruptNoted = 0;
  for (std::size_t i = 0; i < kInterruptSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(kInterruptSignals[i], nullptr, &current);
    // A signal the tool was started to ignore stays ignored, for it and for the interpreter.
    if (current.sa_handler == SIG_IGN) continue;
    // A handler, not SIG_IGN or a blocked mask: the interpreter gets the default back on exec.
    struct sigaction note {};
    note.sa_handler = noteInterrupt;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    replaced[i] = sigaction(kInterruptSignals[i], &note, &savedActions[i]) == 0;
  }
}

void SystemScriptHost::endStep() {
  for (std::size_t i = 0; i < kInterruptSignals.size(); ++i) {
    if (replaced[i]) sigaction(kInterruptSignals[i], &savedActions[i], nullptr);
    replaced[i] = false;
  }
}

bool SystemScriptHost::interrupted() const {
  return interruptNoted != 0;
}

// The bytes as they stand: here the stand-ins write backslashes into names as they are.
PathState SystemScriptHost::lookUp(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? PathState::kMissing : PathState::kUnknown;
  }
  if (S_ISREG(info.st_mode)) return PathState::kFile;
  return S_ISDIR(info.st_mode) ? PathState::kMissing : PathState::kUnknown;
}

std::optional<FolderId> SystemScriptHost::folderId(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::int64_t> SystemScriptHost::modifiedTime(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr std::int64_t kNanoseconds = 1000000000;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec;
}

std::optional<std::string> SystemScriptHost::fullPath(const std::string& path) {
  std::string whole = path;
  if (path.empty() || path[0] != '/') {
    std::vector<char> folder(PATH_MAX);
    if (getcwd(folder.data(), folder.size()) == nullptr) return std::nullopt;
    whole = std::string(folder.data()) + "/" + path;
  }
  // By name, as Windows does it: a link is not followed, so the folders keep the names given.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= whole.size()) {
    const std::size_t end = std::min(whole.find('/', start), whole.size());
    const std::string part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  return full.empty() ? "/" : full;
}

bool SystemScriptHost::enterFolder(const std::string& path) {
  return chdir(path.c_str()) == 0;
}

bool SystemScriptHost::fileHolds(const std::string& path, std::string_view text) {
  // Opened without waiting, as a pipe's open would wait for a writer; only then is it known what
  // stands there.
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return false;
  const auto readPiece = [file](char* buffer, std::size_t capacity) {
    ssize_t got = 0;
    while ((got = read(file, buffer, capacity)) < 0 && errno == EINTR) {
    }
    return got;
  };
  struct stat info {};
  const bool found = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && readFinds(text, readPiece);
  close(file);
  return found;
}
