#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "console/console_streams.h"

// Serves prepared fetches one at a time, as a console delivers typed lines; then end of input.
class FakeInput final : public InputStream {
 public:
  FakeInput() = default;
  explicit FakeInput(std::vector<std::string> fetches, bool interactive = false)
      : fetches_(std::move(fetches)), interactive_(interactive) {}
  // The whole text as one stream, handed out in fetches as large as the reader asks for.
  static FakeInput stream(std::string text) {
    FakeInput input;
    input.whole_ = std::move(text);
    input.streamed_ = true;
    return input;
  }

  std::size_t fetch(char* buffer, std::size_t capacity) override {
    ++fetchCount;
    if (streamed_) {
      const std::size_t n = std::min(capacity, whole_.size() - offset_);
      std::memcpy(buffer, whole_.data() + offset_, n);
      offset_ += n;
      return n;
    }
    if (next_ == fetches_.size()) return 0;
    std::string& piece = fetches_[next_];
    const std::size_t n = std::min(capacity, piece.size());
    std::memcpy(buffer, piece.data(), n);
    piece.erase(0, n);
    if (piece.empty()) ++next_;
    return n;
  }
  bool interactive() const override { return interactive_; }
  bool aloneOnConsole() const override { return alone; }

  int fetchCount = 0;
  bool alone = false;

 private:
  std::vector<std::string> fetches_;
  std::size_t next_ = 0;
  std::string whole_;
  std::size_t offset_ = 0;
  bool streamed_ = false;
  bool interactive_ = false;
};

// Records every write separately, so that tests can see the write-out points.
class FakeOutput final : public OutputStream {
 public:
  bool write(const char* data, std::size_t size) override {
    if (fail) return false;
    writes.emplace_back(data, size);
    return true;
  }
  std::string all() const {
    std::string text;
    for (const std::string& w : writes) text += w;
    return text;
  }

  std::vector<std::string> writes;
  bool fail = false;
};
