#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

// A settings file in memory. `content` is empty when the file is missing.
class FakeSettingsFile final : public SettingsFile {
 public:
  bool createExclusive() override {
    if (content || probeFails) return false;
    content = "";
    return true;
  }
  int openReader() override {
    if (readerError != 0) return readerError;
    if (!content) content = "";
    readerOpen = true;
    return 0;
  }
  std::string readRest(std::size_t limit) override {
    if (!readerOpen || !content) return {};
    std::string rest = content->substr(std::min(readOffset, content->size()), limit);
    readOffset += rest.size();
    return rest;
  }
  int replace(std::string_view text) override {
    ++writes;
    if (writerError != 0) return writerError;
    content = std::string(text);
    return 0;
  }

  std::optional<std::string> content;
  bool probeFails = false;
  int readerError = 0;  // the error number that opening the reader gives
  int writerError = 0;  // the error number that replacing the content gives
  bool readerOpen = false;
  std::size_t readOffset = 0;
  int writes = 0;
};
