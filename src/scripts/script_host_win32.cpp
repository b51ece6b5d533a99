#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "scripts/script_host.h"

namespace {

// Set on the thread that the console starts for the handler, read by the main flow.
std::atomic<bool> interruptNoted{false};

BOOL WINAPI noteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interruptNoted = true;
  return TRUE;
}

// The path as the interpreter reads it from a script: bytes in the console's input code page.
std::wstring asInterpreterReadsIt(const std::string& path) {
  UINT codePage = GetConsoleCP();
  if (codePage == 0) codePage = GetOEMCP();  // no console
  if (path.empty() || path.size() > INT_MAX) return {};
  const int size = static_cast<int>(path.size());
  const int length = MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, path.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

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

// A handler routine, not SetConsoleCtrlHandler(NULL, TRUE): that would be inherited, and the
// interpreter and the compiler would no longer stop on the key.
void SystemScriptHost::beginStep() {
  interruptNoted = false;
  SetConsoleCtrlHandler(noteInterrupt, TRUE);
}

void SystemScriptHost::endStep() {
  SetConsoleCtrlHandler(noteInterrupt, FALSE);
}

bool SystemScriptHost::interrupted() const {
  return interruptNoted;
}

bool SystemScriptHost::fileExists(const std::string& path) {
  const std::wstring wide = asInterpreterReadsIt(path);
  if (wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FolderId> SystemScriptHost::folderId(const std::string& path) {
  const std::wstring wide = asInterpreterReadsIt(path);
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
