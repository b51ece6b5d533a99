#pragma once

#include <optional>
#include <string>

// Windows: the console's code page, in which the tool's typed answers come and in which the
// command interpreter reads the scripts: the input code page, or the OEM one without a console.

// `bytes` in UTF-16; empty when there are none or they cannot be read.
std::wstring fromConsoleCodePage(const std::string& bytes);

// `text` in the console's code page; nothing when a letter of it has no place there, which would
// name another file.
std::optional<std::string> toConsoleCodePage(const std::wstring& text);
