#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class InputStream;
class OutputStream;

// True for exactly space, tab, line feed, vertical tab, form feed and carriage return.
bool isWhitespace(int c);
// Text read from a file or the console ends at this byte (Ctrl+Z).
constexpr char kEndOfText = '\x1A';
// Cuts `text` at its first zero byte: what is read stands for a zero-terminated text.
void cutAtTerminator(std::string& text);

// Writes `text` to `stream` at once, each line feed as CR LF, as the console shows printed text.
// For the few lines that do not go through the console; false when the stream failed.
bool writeTranslated(OutputStream& stream, std::string_view text);

// The one place that writes to standard output and reads standard input, with the program's own
// text translation: printed line feeds go out as CR LF; typed CR LF arrives as LF and 0x1A ends
// the input. Printed text is held back until a write-out point.
class Console {
 public:
  static constexpr std::size_t kBufferSize = 512;

  enum class Word { kTaken, kTooLong, kNone };

  Console(InputStream& in, OutputStream& out);

  void print(std::string_view text);
  void print(char c);
  // Appends a line feed and writes out all pending output.
  void endLine();
  void flushOutput();

  // Skips whitespace and takes one word. A word longer than `maxLength` is consumed whole and
  // refused (kTooLong); kNone when the input stopped before a word. `word` changes on kTaken only.
  Word readWord(std::string& word, std::size_t maxLength);
  // Skips whitespace and reads an integer (octal after 0, hexadecimal after 0x, at most 15
  // characters, clamped). No digit stores 0 and makes the answer unreadable, which stops the
  // input until dropUnreadableAnswer. False when no value was stored.
  bool readNumber(std::int32_t& value);
  // Skips whitespace and takes one byte. False when no byte was left.
  bool readAnswer(char& answer);
  // Takes at most limit - 1 bytes up to the next line feed, which stays. False, with `line`
  // empty, when the input had stopped or ended before the first byte.
  bool readLine(std::string& line, std::size_t limit);
  // Drops bytes through the next line feed, at most `count` bytes other than line feeds.
  void discardLine(std::size_t count);
  // Drops what is left of the input fetched so far, the rest of the line answered last, and waits
  // for the next line feed: the Enter that a reader presses when done. Nothing once the input has
  // ended.
  void waitForLine();

  // True once the input has ended or an answer was unreadable; every reader then fails at once.
  bool inputStopped() const { return input_ != Input::kOpen; }
  // True once the input has ended; nothing clears this.
  bool inputEnded() const { return input_ == Input::kEnded; }
  // True when the tool is the only program on its console, whose window then closes as the
  // tool ends.
  bool aloneOnConsole() const;
  // After an unreadable answer: drops the rest of its line, line feed included, and opens the
  // input again. Does nothing otherwise.
  void dropUnreadableAnswer();

 private:
  enum class Input { kOpen, kUnreadable, kEnded };
  static constexpr int kEnd = -1;

  bool startRead(bool alwaysWriteOut);
  int peek();
  void take();
  bool fetch(bool keepLast);
  bool skipWhitespace();
  void dropThroughLineFeed(std::size_t count);
  void endInput() { input_ = Input::kEnded; }

  InputStream& in_;
  OutputStream& out_;
  std::array<char, kBufferSize> pending_{};
  std::size_t pendingSize_ = 0;
  bool outputFailed_ = false;

  std::array<char, kBufferSize> fetched_{};
  std::size_t fetchedSize_ = 0;
  std::size_t position_ = 0;
  std::size_t lineStart_ = 0;
  bool sourceEnded_ = false;
  Input input_ = Input::kOpen;
};
