#include "scripts/text_search.h"

#include <algorithm>

PieceSearch::PieceSearch(std::string_view text) : text_(text) {}

bool PieceSearch::feed(std::string_view piece) {
  if (found_) return true;
  const std::size_t keep = text_.empty() ? 0 : text_.size() - 1;
  // Where the last piece ends and this one starts; the rest of this piece on its own.
  std::string seam = tail_;
  seam.append(piece.substr(0, keep));
  found_ = seam.find(text_) != std::string::npos || piece.find(text_) != std::string_view::npos;
  tail_.append(piece.substr(piece.size() - std::min(piece.size(), keep)));
  tail_.erase(0, tail_.size() - std::min(tail_.size(), keep));
  return found_;
}
