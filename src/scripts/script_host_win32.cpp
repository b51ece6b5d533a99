#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "console/code_page.h"
#include "scripts/script_host.h"
#include "scripts/text_search.h"

namespace {

constexpr const char* kInterpreterVariable = "COMSPEC";
constexpr const char* kLocalInterpreter = ".\\cmd.exe";
constexpr const char* kInterpreter = "cmd.exe";

// A hang guard only: the console's thread for a key runs the handler and ends at once.
constexpr DWORD kKeyThreadWaitMs = 10 * 1000;

// The console delivers a key by making a thread in each process on it, which runs the handler
// when the system gets to it: in the tool that may be after the interrupted program has ended,
// and after the step. So a key belongs to the step in which its thread was made, and a stage is
// judged only once the threads made since the step began have ended. Written by the main flow
// and read on those threads, or the other way round for the count; times as FILETIME numbers.
std::atomic<bool> stepOpen{false};
std::atomic<std::uint64_t> stepBegan{0};
std::atomic<std::uint64_t> stepEnded{0};
std::atomic<unsigned> keysInStep{0};

std::uint64_t asNumber(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32U) | time.dwLowDateTime;
}

std::uint64_t now() {
  FILETIME time{};
  GetSystemTimeAsFileTime(&time);
  return asNumber(time);
}

// When `thread` was made; nothing when the system does not say.
std::optional<std::uint64_t> madeAt(HANDLE thread) {
  FILETIME made{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  if (GetThreadTimes(thread, &made, &ended, &kernel, &user) == 0) return std::nullopt;
  return asNumber(made);
}

// Registered for the tool's whole life: removed after a step, it would leave a key delivered in
// the step to the system's handler, which ends the tool.
BOOL WINAPI noteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const std::uint64_t delivered = madeAt(GetCurrentThread()).value_or(now());
  // Outside a step, as at a prompt, the key ends the tool as if there were no handler.
  if (!stepOpen && delivered > stepEnded) return FALSE;
  ++keysInStep;
  return TRUE;
}

// Waits until every other thread of the tool made since `since` has ended, so that the handler
// has run for each key delivered meanwhile.
void awaitHandledKeys(std::uint64_t since) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more != 0;
       more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    const HANDLE thread =
        OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    const std::optional<std::uint64_t> made = madeAt(thread);
    if (!made || *made >= since) WaitForSingleObject(thread, kKeyThreadWaitMs);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

// Where `program` lies along PATH; nothing when it is not there.
std::optional<std::string> alongPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string found(MAX_PATH, '\0');
  const DWORD length =
      path == nullptr ? 0 : SearchPathA(path, program, nullptr, MAX_PATH, found.data(), nullptr);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  found.resize(length);
  return found;
}

// Starts `program` (a path; nothing is searched) with "/c" and the script's name, handles
// inherited as system() has them, and waits for it; how it ended, or nothing when it cannot start.
std::optional<RunOutcome> runInterpreter(const std::string& program, const std::string& name) {
  std::string commandLine = "\"" + program + "\" /c " + name;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &process) == 0) {
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  DWORD code = 0;
  const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process.hProcess, &code) != 0;
  CloseHandle(process.hProcess);
  // It ran, so it is not started again elsewhere; but a lost status is no success.
  if (!ended) return RunOutcome{RunOutcome::Ending::kExited, -1};
  return RunOutcome{RunOutcome::Ending::kExited, static_cast<std::int32_t>(code)};
}

// A byte-range lock lives as long as its handle, and Windows drops it with the process.
class LockedFile final : public ScriptHold {
 public:
  explicit LockedFile(HANDLE file) : file_(file) {}
  ~LockedFile() override { CloseHandle(file_); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

 private:
  HANDLE file_;
};

// Locks the far byte of the file at `path`; `create` makes a missing file. Shared in every way, so
// that the file is still written and read as before; not inherited, so that the lock goes with
// the tool. Reading is enough for an exclusive lock, and a read-only file opens for it. The path
// is in the console's code page, as the scripts name it.
ScriptClaim holdFile(const std::string& path, bool create) {
  const std::wstring wide = fromConsoleCodePage(path);
  if (wide.empty()) return {};
  const HANDLE file = CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kHeldByte & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(kHeldByte >> 32U);
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  if (disk &&
      LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
    return {std::make_unique<LockedFile>(file), false};
  }
  const bool inUse = disk && GetLastError() == ERROR_LOCK_VIOLATION;
  CloseHandle(file);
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

// Does what the C runtime's system() does: the interpreter named by COMSPEC, else cmd.exe in the
// working directory, then along PATH. system() itself cannot be used: its -1 stands both for an
// interpreter that could not start and for one that ended with -1, and errno does not tell them
// apart (Wine's C runtime leaves ENOENT after every run).
RunOutcome SystemScriptHost::runCommand(const std::string& name) {
  std::optional<RunOutcome> outcome;
  const char* comspec = std::getenv(kInterpreterVariable);
  if (comspec != nullptr && *comspec != '\0') outcome = runInterpreter(comspec, name);
  if (!outcome) outcome = runInterpreter(kLocalInterpreter, name);
  if (!outcome) {
    if (const std::optional<std::string> found = alongPath(kInterpreter)) {
      outcome = runInterpreter(*found, name);
    }
  }
  // A key that ended the interpreter reached the tool too, perhaps not yet its handler.
  awaitHandledKeys(stepBegan);
  return outcome.value_or(RunOutcome{RunOutcome::Ending::kNoInterpreter, 0});
}

// A handler routine, not SetConsoleCtrlHandler(NULL, TRUE): that would be inherited, and the
// interpreter and the compiler would no longer stop on the key.
void SystemScriptHost::beginStep() {
  static const bool registered = SetConsoleCtrlHandler(noteInterrupt, TRUE) != 0;
  static_cast<void>(registered);
  keysInStep = 0;
  stepBegan = now();
  stepOpen = true;
}

void SystemScriptHost::endStep() {
  // The end first: a key whose thread the handler finds closed was delivered after it.
  stepEnded = now();
  stepOpen = false;
  // Else a key of this step would be counted in the next one.
  awaitHandledKeys(stepBegan);
}

bool SystemScriptHost::interrupted() const {
  return keysInStep != 0;
}

PathState SystemScriptHost::lookUp(const std::string& path) {
  const std::wstring wide = fromConsoleCodePage(path);
  if (wide.empty()) return PathState::kUnknown;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
      case ERROR_NOT_READY:
        return PathState::kMissing;
      default:
        return PathState::kUnknown;
    }
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathState::kMissing : PathState::kFile;
}

std::optional<FolderId> SystemScriptHost::folderId(const std::string& path) {
  const std::wstring wide = fromConsoleCodePage(path);
  if (wide.empty()) return std::nullopt;
  // Backup semantics: the only way to open a folder itself.
  const HANDLE folder = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber,
                  (std::uint64_t{info.nFileIndexHigh} << 32U) | info.nFileIndexLow};
}

std::optional<std::int64_t> SystemScriptHost::modifiedTime(const std::string& path) {
  const std::wstring wide = fromConsoleCodePage(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (wide.empty() || GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) == 0 ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  const FILETIME& time = data.ftLastWriteTime;
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32U) |
                                   time.dwLowDateTime);
}

std::optional<std::string> SystemScriptHost::fullPath(const std::string& path) {
  const std::wstring wide = fromConsoleCodePage(path);
  if (wide.empty()) return std::nullopt;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  // The working folder may hold a letter that the console's code page lacks.
  return toConsoleCodePage(full);
}

bool SystemScriptHost::enterFolder(const std::string& path) {
  const std::wstring wide = fromConsoleCodePage(path);
  return !wide.empty() && SetCurrentDirectoryW(wide.c_str()) != 0;
}

bool SystemScriptHost::fileHolds(const std::string& path, std::string_view text) {
  const std::wstring wide = fromConsoleCodePage(path);
  if (wide.empty()) return false;
  // A folder does not open without backup semantics; a pipe or a device opens but is no disk file.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const auto readPiece = [file](char* buffer, std::size_t capacity) -> long long {
    DWORD got = 0;
    if (ReadFile(file, buffer, static_cast<DWORD>(capacity), &got, nullptr) == 0) return -1;
    return got;
  };
  const bool found = GetFileType(file) == FILE_TYPE_DISK && readFinds(text, readPiece);
  CloseHandle(file);
  return found;
}
