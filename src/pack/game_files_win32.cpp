/*
 * Implements SystemGameFiles on the Win32 API. Paths come in the console code page and are widened
 * for the system; names and error texts are converted back on the way out, and a path that widens
 * to nothing is refused. Files opened for reading are read at explicit offsets, while replace
 * fills a new file beside the target, closes it and renames it into place. An empty reason means
 * success throughout replace, so its steps depend on reasonOf giving some text for a failure.
 */
#include <windows.h>

#include <climits>
#include <string>

#include "console/code_page.h"
#include "pack/game_files.h"

namespace {

// The new file sits beside the one it replaces, so that the rename stays on one volume.
constexpr const wchar_t* kNewFileSuffix = L".vmc-new";
// The system's text for `error`, less its line end and full stop, which the tool's line adds.
std::string reasonOf(DWORD error) {
  // The system allocates this buffer and stores its address through the cast pointer, so it is
  // released with LocalFree.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length == 0 ? std::wstring() : std::wstring(text, length);
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                           wide.back() == L'.')) {
    wide.pop_back();
  }
  const std::optional<std::string> reason = toConsoleCodePage(wide);
  // With no text, or one the code page cannot hold, the number stands in, as in "system error 2".
  // The result is thus never empty, which replace would take for success.
  if (!reason || reason->empty()) return "system error " + std::to_string(error);
  return *reason;
}

// Sole owner of a handle. INVALID_HANDLE_VALUE marks it as closed, and copying is barred because
// two owners would close the same handle twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // Closes it now; false, with the last error, when the close failed.
  bool close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const HANDLE handle = handle_;
    // Cleared before the close, so that the destructor does not close it again even when
    // CloseHandle fails.
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

class Win32File final : public RandomAccess {
 public:
  Win32File(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, char* buffer, std::size_t count) override {
    while (count > 0) {
      // The offset goes with the call, so no seek is needed. It is split into halves: 0x100000005
      // gives Offset 5 and OffsetHigh 1.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
      const DWORD piece = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
      DWORD got = 0;
      // Reaching the end early is a failure: 3 bytes from offset 8 of a 10-byte file get 2, then
      // nothing. The buffer may be partly filled by then.
      if (ReadFile(handle_.get(), buffer, piece, &got, &at) == 0 || got == 0) return false;
      buffer += got;
      count -= got;
      offset += got;
    }
    return true;
  }

 private:
  Handle handle_;
  std::uint64_t size_;
};

class Win32NewFile final : public NewFile {
 public:
  explicit Win32NewFile(HANDLE handle) : handle_(handle) {}
  bool write(std::string_view data) override {
    // The first failure sticks, so replace learns of it even when the callback ignores what write
    // returned.
    if (!failure_.empty()) return false;
    while (!data.empty()) {
      const DWORD piece = data.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(data.size());
      DWORD wrote = 0;
      if (WriteFile(handle_.get(), data.data(), piece, &wrote, nullptr) == 0 || wrote == 0) {
        failure_ = reasonOf(GetLastError());
        return false;
      }
      data.remove_prefix(wrote);
    }
    return true;
  }
  std::string failure() const override { return failure_; }
  // Closes it, whole or not, so that it can be deleted.
  void abandon() { handle_.close(); }
  // Flushes it to the disk and closes it; the reason when that failed.
  std::string close() {
    if (FlushFileBuffers(handle_.get()) == 0) return reasonOf(GetLastError());
    if (!handle_.close()) return reasonOf(GetLastError());
    return {};
  }

 private:
  Handle handle_;
  std::string failure_;
};

}  // namespace

std::string SystemGameFiles::join(const std::string& folder, const std::string& relative) const {
  std::string path = folder;
  // No separator after a colon: "C:" and "C:\" name different places. An empty folder leaves the
  // relative path as it is.
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') {
    path.push_back('\\');
  }
  for (const char c : relative) path.push_back(c == '/' ? '\\' : c);
  return path;
}

std::optional<std::vector<FolderEntry>> SystemGameFiles::list(const std::string& folder) {
  const std::wstring pattern = fromConsoleCodePage(join(folder, "*"));
  if (pattern.empty()) return std::nullopt;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  // FindFirstFileW has already delivered an entry, so the test comes last; `continue` jumps to
  // that test and still moves on to the next entry.
  do {
    const std::wstring wide = found.cFileName;
    if (wide == L"." || wide == L"..") continue;
    // A name with a letter outside the code page could not be opened by its bytes.
    const std::optional<std::string> name = toConsoleCodePage(wide);
    if (!name) continue;
    const bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folderEntry && (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) continue;
    entries.push_back({*name, folderEntry});
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return entries;
}

std::unique_ptr<RandomAccess> SystemGameFiles::open(const std::string& path, std::string& reason) {
  const std::wstring wide = fromConsoleCodePage(path);
  const HANDLE handle =
      wide.empty() ? INVALID_HANDLE_VALUE
                   : CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // An empty name never reached the system, so GetLastError would tell of some earlier call.
    reason = reasonOf(wide.empty() ? ERROR_INVALID_NAME : GetLastError());
    return nullptr;
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handle, &size) == 0 || GetFileType(handle) != FILE_TYPE_DISK) {
    reason = reasonOf(GetLastError());
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<Win32File>(handle, static_cast<std::uint64_t>(size.QuadPart));
}

std::optional<FileTime> SystemGameFiles::modified(const std::string& path) {
  const std::wstring wide = fromConsoleCodePage(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (wide.empty() || GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) == 0) {
    return std::nullopt;
  }
  FILETIME local{};
  SYSTEMTIME calendar{};
  if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) == 0 ||
      FileTimeToSystemTime(&local, &calendar) == 0) {
    return std::nullopt;
  }
  // The stamp keeps the file's UTC ticks, joined from two 32-bit halves; only the calendar fields
  // are in local time.
  ULARGE_INTEGER ticks{};
  ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
  ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
  FileTime time;
  time.stamp = static_cast<std::int64_t>(ticks.QuadPart);
  time.local = {calendar.wYear, calendar.wMonth,  calendar.wDay,
                calendar.wHour, calendar.wMinute, calendar.wSecond};
  return time;
}

std::string SystemGameFiles::replace(const std::string& path,
                                     const std::function<std::string(NewFile&)>& fill) {
  const std::wstring wide = fromConsoleCodePage(path);
  if (wide.empty()) return reasonOf(ERROR_INVALID_NAME);
  const std::wstring newPath = wide + kNewFileSuffix;
  // CREATE_ALWAYS empties a file left under this name by an interrupted run. Sharing is 0, so
  // nobody else can open it while it is being filled.
  const HANDLE handle = CreateFileW(newPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return reasonOf(GetLastError());
  Win32NewFile file(handle);
  std::string reason = fill(file);
  if (reason.empty()) reason = file.failure();
  // Closed before the rename, since a file opened without sharing cannot be renamed while its
  // handle is open.
  if (reason.empty()) reason = file.close();
  if (reason.empty() && MoveFileExW(newPath.c_str(), wide.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    reason = reasonOf(GetLastError());
  }
  if (!reason.empty()) {
    // The delete needs the handle closed too; after a close that succeeded this does nothing.
    file.abandon();
    DeleteFileW(newPath.c_str());
  }
  return reason;
}
