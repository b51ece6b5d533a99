/*
 * Holds printed text back to write it out in batches, and reads typed answers character by
 * character from a buffer of fetched bytes. The readers share peek, which looks at the next
 * character, and take, which consumes it. startRead lets them go ahead only while input_ is kOpen,
 * so after an unreadable answer later reads fail until that answer's line is dropped.
 */
#include "console/console.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/console_streams.h"

namespace {

// Counts the sign and the 0x prefix too, so -0x leaves room for 12 digits.
constexpr std::size_t kMaxNumberLength = 15;

int digitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base, so readNumber's test against base stops at every other character.
  return std::numeric_limits<int>::max();
}

}  // namespace

void cutAtTerminator(std::string& text) {
  // With no NUL, find gives npos, at which erase would throw; the size erases nothing.
  text.erase(std::min(text.find('\0'), text.size()));
}

bool isWhitespace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool writeTranslated(OutputStream& stream, std::string_view text) {
  std::string translated;
  for (const char c : text) {
    if (c == '\n') translated += '\r';
    translated += c;
  }
  return stream.write(translated.data(), translated.size());
}

Console::Console(InputStream& in, OutputStream& out) : in_(in), out_(out) {}

bool Console::aloneOnConsole() const {
  return in_.aloneOnConsole();
}

void Console::print(std::string_view text) {
  while (!text.empty()) {
    if (pendingSize_ == pending_.size()) flushOutput();
    const std::size_t n = std::min(text.size(), pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, text.data(), n);
    pendingSize_ += n;
    text.remove_prefix(n);
  }
}

void Console::print(char c) {
  print(std::string_view(&c, 1));
}

void Console::endLine() {
  print('\n');
  flushOutput();
}

void Console::flushOutput() {
  // Translated here rather than on append, so that one write-out is one write.
  std::array<char, 2 * kBufferSize> text;
  std::size_t size = 0;
  for (std::size_t i = 0; i < pendingSize_; ++i) {
    if (pending_[i] == '\n') text[size++] = '\r';
    text[size++] = pending_[i];
  }
  // Emptied even when the write fails or is skipped: print waits for room in its loop, and a
  // buffer left full would keep it there forever.
  pendingSize_ = 0;
  if (size == 0 || outputFailed_) return;
  if (!out_.write(text.data(), size)) outputFailed_ = true;
}

bool Console::startRead(bool alwaysWriteOut) {
  if (input_ != Input::kOpen) return false;
  // With false, pending text waits while fetched bytes remain, as the read can start without a
  // fetch.
  if (alwaysWriteOut || position_ == fetchedSize_) flushOutput();
  return true;
}

bool Console::fetch(bool keepLast) {
  if (sourceEnded_) return false;
  std::size_t kept = 0;
  if (keepLast) {
    // The CR moves to the front so that peek sees it beside the next byte; if nothing comes, it is
    // still there to be read.
    fetched_[0] = fetched_[position_];
    kept = 1;
  }
  const std::size_t n = in_.fetch(fetched_.data() + kept, fetched_.size() - kept);
  position_ = 0;
  fetchedSize_ = kept + n;
  lineStart_ = kept;
  if (n == 0) sourceEnded_ = true;
  return n != 0;
}

int Console::peek() {
  for (;;) {
    if (position_ == fetchedSize_) {
      if (!fetch(false)) return kEnd;
      continue;
    }
    const auto c = static_cast<unsigned char>(fetched_[position_]);
    if (c == static_cast<unsigned char>(kEndOfText)) {
      // A file or a pipe ends here. A console drops the rest of the typed line, and a line
      // that begins with it is the end.
      if (!in_.interactive() || position_ == lineStart_) sourceEnded_ = true;
      fetchedSize_ = position_;
      continue;
    }
    if (c != '\r') return c;
    if (position_ + 1 == fetchedSize_) {
      // Whether this CR is half of a line end depends on the byte behind it.
      if (!fetch(true)) return '\r';
      continue;
    }
    if (fetched_[position_ + 1] != '\n') return '\r';
    // Steps over the CR only, so a second peek gives the same line feed and one take uses up the
    // pair.
    ++position_;
    return '\n';
  }
}

void Console::take() {
  // Needs a peek that did not return kEnd: beyond fetchedSize_, peek's equality test would miss
  // the end of the buffer.
  ++position_;
}

bool Console::skipWhitespace() {
  for (;;) {
    const int c = peek();
    if (c == kEnd) {
      endInput();
      return false;
    }
    if (!isWhitespace(c)) return true;
    take();
  }
}

Console::Word Console::readWord(std::string& word, std::size_t maxLength) {
  if (!startRead(true) || !skipWhitespace()) return Word::kNone;
  std::string taken;
  std::size_t length = 0;
  int c = peek();
  for (; c != kEnd && !isWhitespace(c); c = peek()) {
    // A word over the limit is still consumed to its end, but the caller's word keeps its old
    // value.
    if (length < maxLength) taken.push_back(static_cast<char>(c));
    ++length;
    take();
  }
  if (c == kEnd) endInput();
  if (length > maxLength) return Word::kTooLong;
  cutAtTerminator(taken);
  word = std::move(taken);
  return Word::kTaken;
}

bool Console::readNumber(std::int32_t& value) {
  if (!startRead(true) || !skipWhitespace()) return false;
  std::string scratch;
  auto accept = [&](int c) {
    scratch.push_back(static_cast<char>(c));
    take();
  };

  bool negative = false;
  int c = peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    accept(c);
  }
  int base = 10;
  std::size_t digitsFrom = scratch.size();
  if (peek() == '0') {
    accept('0');
    base = 8;
    c = peek();
    if (c == 'x' || c == 'X') {
      accept(c);
      base = 16;
      // The prefix is no digit, so a bare 0x is unreadable, whereas a lone 0 is the number 0.
      digitsFrom = scratch.size();
    }
  }
  // Each character is looked at before it is taken, and none past the fifteenth.
  while (scratch.size() < kMaxNumberLength) {
    c = peek();
    if (c == kEnd) {
      endInput();
      break;
    }
    if (digitValue(c) >= base) break;
    accept(c);
  }

  if (scratch.size() == digitsFrom) {
    // No digit. What was looked at needs no giving back: the answer's line is only ever
    // dropped whole after this (dropUnreadableAnswer).
    value = 0;
    // Only an open input becomes unreadable; an ended one must stay ended, since
    // dropUnreadableAnswer would open it again. The caller still gets true and the value 0.
    if (input_ == Input::kOpen) input_ = Input::kUnreadable;
    return true;
  }
  // At most 15 characters: the magnitude fits easily before it is clamped.
  std::int64_t magnitude = 0;
  // For -0x1F: 1, then 1 * 16 + 15 = 31, then -31. 3000000000 is clamped to 2147483647.
  for (std::size_t i = digitsFrom; i < scratch.size(); ++i) {
    magnitude = magnitude * base + digitValue(static_cast<unsigned char>(scratch[i]));
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  } else if (signedValue < std::numeric_limits<std::int32_t>::min()) {
    value = std::numeric_limits<std::int32_t>::min();
  } else {
    value = static_cast<std::int32_t>(signedValue);
  }
  return true;
}

bool Console::readAnswer(char& answer) {
  if (!startRead(true) || !skipWhitespace()) return false;
  answer = static_cast<char>(peek());
  take();
  return true;
}

bool Console::readLine(std::string& line, std::size_t limit) {
  line.clear();
  if (!startRead(false)) return false;
  // With limit 5, abcdefg gives abcd and leaves efg. A line feed is left too, so the next readLine
  // returns an empty line unless discardLine drops it first.
  while (line.size() + 1 < limit) {
    const int c = peek();
    if (c == kEnd) {
      endInput();
      const bool taken = !line.empty();
      cutAtTerminator(line);
      return taken;
    }
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
    take();
  }
  cutAtTerminator(line);
  return true;
}

void Console::discardLine(std::size_t count) {
  if (startRead(false)) dropThroughLineFeed(count);
}

void Console::waitForLine() {
  flushOutput();
  if (input_ == Input::kEnded) return;
  // Typed before the last question was asked, so no answer to this one.
  input_ = Input::kOpen;
  position_ = fetchedSize_;
  dropThroughLineFeed(std::numeric_limits<std::size_t>::max());
}

void Console::dropUnreadableAnswer() {
  if (input_ != Input::kUnreadable) return;
  // Opened before the drop, which may meet the end of input; opening afterwards would overwrite
  // that state.
  input_ = Input::kOpen;
  dropThroughLineFeed(std::numeric_limits<std::size_t>::max());
}

void Console::dropThroughLineFeed(std::size_t count) {
  // The line feed counts towards count, so discardLine(1) is enough after readLine has stopped at
  // one.
  for (std::size_t dropped = 0; dropped < count; ++dropped) {
    const int c = peek();
    if (c == kEnd) {
      endInput();
      return;
    }
    take();
    if (c == '\n') return;
  }
}
