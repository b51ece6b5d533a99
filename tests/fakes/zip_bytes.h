#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/zip_archive.h"

// Keeps what is written to it.
class StringSink final : public ByteSink {
 public:
  bool write(std::string_view data) override {
    bytes.append(data);
    return true;
  }
  std::string bytes;
};

// A zip of the named files, as the pack writer makes it.
inline std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  StringSink sink;
  ZipWriter writer(sink);
  for (const auto& [name, bytes] : files) writer.add(name, bytes, CalendarTime{});
  writer.finish();
  return sink.bytes;
}
