/*
 * Converts between UTF-16 and the console's code page through the Win32 conversion calls. Each
 * direction looks the code page up anew, asks for the length with a null buffer, then converts
 * into a string of just that size.
 */
#include <windows.h>

#include <climits>

#include "console/code_page.h"

namespace {

UINT consoleCodePage() {
  const UINT codePage = GetConsoleCP();
  return codePage != 0 ? codePage : GetOEMCP();  // no console
}

}  // namespace

std::wstring fromConsoleCodePage(const std::string& bytes) {
  // The Win32 call takes an int length and fails on zero, so both cases are turned away before the
  // cast.
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const UINT codePage = consoleCodePage();
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> toConsoleCodePage(const std::wstring& text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const UINT codePage = consoleCodePage();
  // UTF-8 takes no best-fit flag and says nothing of a default; it holds every letter.
  const bool utf8 = codePage == CP_UTF8;
  // With UTF-8 an unpaired surrogate makes the call fail with length 0; elsewhere an unmapped
  // letter sets lost instead of quietly becoming a lookalike.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  BOOL* const lostLetter = utf8 ? nullptr : &lost;
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, lostLetter);
  if (length <= 0 || lost) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, nullptr,
                      lostLetter);
  if (lost) return std::nullopt;
  return bytes;
}
