#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pack/zip_archive.h"

// A zip of the named files, as the pack writer makes it.
inline std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  class StringSink final : public ByteSink {
   public:
    bool write(std::string_view data) override {
      bytes.append(data);
      return true;
    }
    std::string bytes;
  } sink;
  ZipWriter writer(sink);
  for (const auto& [name, bytes] : files) writer.add(name, bytes, CalendarTime{});
  writer.finish();
  return sink.bytes;
}
