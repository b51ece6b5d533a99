#include "scripts/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kText = "-fs_basepath";

TEST(PieceSearch, FindsTheTextInPiecesOfEverySize) {
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
  };
  const std::string filler(100, '\0');
  const Case cases[] = {
      {"at the start", kText + filler, true},
      {"in the middle", filler + kText + filler, true},
      {"at the end", filler + kText, true},
      {"alone", kText, true},
      // A false start just before it: the search must not skip past the real one.
      {"after a false start", filler + "--fs_base-fs_basepath", true},
      {"absent", filler + "-fs_game" + filler, false},
      {"cut short at the end", filler + "-fs_basepat", false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    // Piece sizes of 1 split the text across as many pieces as it has bytes.
    for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(size));
      PieceSearch search(kText);
      bool found = false;
      for (std::size_t at = 0; at < c.bytes.size(); at += size) {
        found = search.feed(std::string_view(c.bytes).substr(at, size));
      }
      EXPECT_EQ(found, c.found);
    }
  }
}

TEST(PieceSearch, OnceFoundStaysFound) {
  PieceSearch search(kText);
  EXPECT_FALSE(search.feed("xx-fs_base"));
  EXPECT_TRUE(search.feed("path"));
  EXPECT_TRUE(search.feed("anything"));
  EXPECT_TRUE(search.feed(""));
}

TEST(PieceSearch, OnlyPiecesNextToEachOtherAreJoined) {
  const std::string longPiece(2 * kText.size(), 'x');
  const std::vector<std::vector<std::string>> cases = {
      // The end of the first piece and the end of the second, which is no seam.
      {"xx-fs_base", longPiece + "path"},
      {"xx-fs_base", "xx" + std::string("path") + longPiece},
      // A piece between them, short or long.
      {"-fs_base", "x", "path"},
      {"-fs_base", longPiece, "path"},
      {"-fs_basepat", "", "x", "h"},
      // Half the text ends the first piece and the other half the second: a tail kept whole
      // would join them at the third.
      {"xx-fs_base", std::string(24, 'x') + "pathxxxxxxx", "y"},
  };
  for (const auto& pieces : cases) {
    PieceSearch search(kText);
    std::string all;
    for (const std::string& piece : pieces) {
      EXPECT_FALSE(search.feed(piece)) << all << "|" << piece;
      all += piece;
    }
  }
}

// A reader of `bytes` that hands out pieces of at most `limit` bytes and counts its calls.
struct Reader {
  std::string bytes;
  std::size_t limit = kReadPieceSize;
  std::size_t at = 0;
  int calls = 0;
  long long fail_after = -1;  // calls that succeed before the reader fails; -1: none fails

  long long operator()(char* buffer, std::size_t capacity) {
    if (calls++ == fail_after) return -1;
    const std::size_t n = std::min({capacity, limit, bytes.size() - at});
    std::copy_n(bytes.data() + at, n, buffer);
    at += n;
    return static_cast<long long>(n);
  }
};

TEST(ReadFinds, ReadsUntilTheTextTurnsUpAndNoFurther) {
  // Split across the first two pieces of the largest size read.
  Reader split{std::string(kReadPieceSize - 4, 'x') + kText + std::string(3 * kReadPieceSize, 'y')};
  EXPECT_TRUE(readFinds(kText, std::ref(split)));
  EXPECT_EQ(split.calls, 2);

  Reader absent{std::string(3 * kReadPieceSize, 'x')};
  EXPECT_FALSE(readFinds(kText, std::ref(absent)));
  EXPECT_EQ(absent.calls, 4);  // the last one finds the end

  // A short read is no end.
  Reader trickle{"ab" + kText, 3};
  EXPECT_TRUE(readFinds(kText, std::ref(trickle)));

  // A failure ends the search with what was found before it, and nothing is read again.
  Reader failing{std::string(kReadPieceSize, 'x') + kText};
  failing.fail_after = 1;
  EXPECT_FALSE(readFinds(kText, std::ref(failing)));
  EXPECT_EQ(failing.calls, 2);
  Reader failsAtOnce{kText};
  failsAtOnce.fail_after = 0;
  EXPECT_FALSE(readFinds(kText, std::ref(failsAtOnce)));
  EXPECT_EQ(failsAtOnce.calls, 1);
}

}  // namespace
