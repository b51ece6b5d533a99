#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Looks for a text in bytes that arrive piece by piece, a text split across two pieces included.
class PieceSearch {
 public:
  explicit PieceSearch(std::string_view text);

  // True once the text has turned up, in this piece or in one before.
  bool feed(std::string_view piece);

 private:
  std::string text_;
  std::string tail_;  // the last bytes fed, one fewer than the text has
  bool found_ = false;
};

// Files are read in pieces of this size: a large program costs no more memory than this.
constexpr std::size_t kReadPieceSize = std::size_t{64} * 1024;

// Reads pieces with `read(buffer, capacity)`, which gives the number of bytes read, 0 at the end
// or less than 0 on a failure, until `text` turns up. True when it did; nothing more is read then.
template <typename Read>
bool readFinds(std::string_view text, Read&& read) {
  if (text.empty()) return true;  // held by any bytes, none included
  PieceSearch search(text);
  std::vector<char> piece(kReadPieceSize);
  for (;;) {
    const auto got = read(piece.data(), piece.size());
    if (got <= 0) return false;
    if (search.feed({piece.data(), static_cast<std::size_t>(got)})) return true;
  }
}
