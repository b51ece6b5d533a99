/*
 * Drives a Console with scripted input and recorded output, so that both the bytes a reader takes
 * and the moments of writing out can be checked. The fixture gives each test a fresh Console that
 * holds references to its two fakes, which is why a test can set the input after the Console
 * exists. Tests that loop over a table build a Console per row instead, because ended or
 * unreadable input would carry over into the next row. What a reader must leave behind is checked
 * by reading on, often through one helper that drains the input.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_streams.h"

namespace {

// Everything a reader left in the input, line feeds included.
std::string rest(Console& console) {
  // readLine leaves the line feed, so discardLine(1) takes it. If the input ended instead, the
  // last line had no line feed and none is added: "a\nb" comes back as "a\nb", not "a\nb\n". While
  // an answer is unreadable, readLine fails at once and the result is empty.
  std::string left;
  std::string line;
  while (console.readLine(line, 100000)) {
    left += line;
    console.discardLine(1);
    if (console.inputEnded()) break;
    left += '\n';
  }
  return left;
}

// One typed answer and what readNumber must make of it. `left` is what stays in the input after
// the number, without the "next\n" line that the test appends to each row.
struct NumberCase {
  const char* typed;
  std::int32_t stored;
  const char* left;  // nullptr: the answer is unreadable
};

// The streams are declared before console_, which binds to them by reference. feed and feedLines
// replace only the source: bytes already fetched and an ended state stay in the console.
class ConsoleTest : public ::testing::Test {
 protected:
  void feed(std::string text) { in_ = FakeInput::stream(std::move(text)); }
  void feedLines(std::vector<std::string> fetches, bool interactive = true) {
    in_ = FakeInput(std::move(fetches), interactive);
  }

  FakeInput in_;
  FakeOutput out_;
  Console console_{in_, out_};
};

TEST_F(ConsoleTest, ReadNumberFollowsTheNumberRules) {
  // In the row with 19 digits, the first 15 make 123456789012345, which is clamped to 2147483647,
  // and "6789" stays. In the last row "-0x" uses 3 of the 15 characters and twelve zeros use the
  // rest, so the 1 is left over and the value is 0.
  const NumberCase cases[] = {
      {"  42\n", 42, "\n"},
      {"+7\n", 7, "\n"},
      {"-1\n", -1, "\n"},
      {"010\n", 8, "\n"},  // a leading 0 means octal
      {"08\n", 0, "8\n"},  // 8 is no octal digit
      {"0x1f\n", 31, "\n"},
      {"0X1F\n", 31, "\n"},
      {"-0x10\n", -16, "\n"},
      {"4x\n", 4, "x\n"},
      {"12abc\n", 12, "abc\n"},
      {"abc\n", 0, nullptr},
      {"0x\n", 0, nullptr},  // the 0 stops counting as a digit
      {"+\n", 0, nullptr},
      {"- 5\n", 0, nullptr},
      {"99999999999\n", 2147483647, "\n"},
      {"-99999999999\n", -2147483648, "\n"},
      {"1234567890123456789\n", 2147483647, "6789\n"},  // at most 15 characters
      {"-0x0000000000001\n", 0, "1\n"},                 // sign and 0x count too
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    FakeInput in = FakeInput::stream(std::string(c.typed) + "next\n");
    FakeOutput out;
    Console console(in, out);
    // No row expects 55, so a reader that stored nothing would be noticed even where 0 is
    // expected.
    std::int32_t value = 55;
    // True for the unreadable rows too: the result tells that a value was stored, and there it is
    // 0. Only inputStopped tells such an answer from a typed 0.
    EXPECT_TRUE(console.readNumber(value));
    EXPECT_EQ(value, c.stored);
    if (c.left != nullptr) {
      EXPECT_FALSE(console.inputStopped());
      EXPECT_EQ(rest(console), std::string(c.left) + "next\n");
    } else {
      EXPECT_TRUE(console.inputStopped());
      EXPECT_FALSE(console.inputEnded());
      console.dropUnreadableAnswer();  // the whole line goes, and the input is usable again
      EXPECT_EQ(rest(console), "next\n");
    }
  }
}

// The end of input is met while looking for another digit. That ends the number but does not spoil
// it, so success and ended input occur together.
TEST_F(ConsoleTest, ReadNumberEndedByEndOfInputKeepsTheNumber) {
  feed("12");
  std::int32_t value = 55;
  EXPECT_TRUE(console_.readNumber(value));
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(console_.inputEnded());
}

// Unlike an unreadable answer, which stores 0 and returns true, input that ends before any answer
// leaves the variable untouched.
TEST_F(ConsoleTest, ReadNumberAtEndOfInputLeavesTheValueAndStops) {
  feed(" \n\t ");
  std::int32_t value = 55;
  EXPECT_FALSE(console_.readNumber(value));
  EXPECT_EQ(value, 55);
  EXPECT_TRUE(console_.inputEnded());
}

TEST_F(ConsoleTest, UnreadableAnswerStopsEveryReaderUntilItIsDropped) {
  feed("abc def\n7\n");
  std::int32_t value = 55;
  EXPECT_TRUE(console_.readNumber(value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(console_.inputStopped());
  EXPECT_FALSE(console_.inputEnded());
  char answer = 'q';
  // The failing readers differ: readAnswer leaves its variable alone, while readLine clears its
  // own.
  EXPECT_FALSE(console_.readAnswer(answer));
  EXPECT_EQ(answer, 'q');
  std::string line = "old";
  EXPECT_FALSE(console_.readLine(line, 250));
  EXPECT_EQ(line, "");

  // "def" has to go along with "abc", or it would be the next unreadable answer.
  console_.dropUnreadableAnswer();
  EXPECT_FALSE(console_.inputStopped());
  EXPECT_TRUE(console_.readNumber(value));
  EXPECT_EQ(value, 7);
}

// One typed line answers three questions. The later readers must use up the bytes already fetched
// before they ask the source again.
TEST_F(ConsoleTest, TypeAheadServesLaterReadersWithoutFetching) {
  feedLines({"1 mymap 4\n"});
  std::int32_t action = 0;
  ASSERT_TRUE(console_.readNumber(action));
  EXPECT_EQ(action, 1);
  console_.print("\nEnter the map you wish to compile: ");
  std::string map;
  ASSERT_EQ(console_.readWord(map, 255), Console::Word::kTaken);
  EXPECT_EQ(map, "mymap");
  // The prompt was written out before the read, though no wait followed.
  EXPECT_EQ(out_.all(), "\r\nEnter the map you wish to compile: ");
  std::int32_t option = 0;
  ASSERT_TRUE(console_.readNumber(option));
  EXPECT_EQ(option, 4);
  EXPECT_EQ(in_.fetchCount, 1);
  EXPECT_EQ(rest(console_), "\n");
}

TEST_F(ConsoleTest, ReadAnswerTakesOneByteAndLeavesTheRest) {
  feedLines({"yes\n", "  \n", "n\n"});
  std::string answers;
  char answer = 0;
  // Four answers are all the input holds; the bound keeps the loop from running into its end.
  for (int i = 0; i < 4 && console_.readAnswer(answer); ++i) answers += answer;
  EXPECT_EQ(answers, "yesn");
  EXPECT_EQ(in_.fetchCount, 3);  // the empty line was skipped
}

TEST_F(ConsoleTest, ReadWordKeepsTheWordAtEndOfInputAndStops) {
  feed("  mymap");
  std::string word;
  EXPECT_EQ(console_.readWord(word, 255), Console::Word::kTaken);
  EXPECT_EQ(word, "mymap");
  EXPECT_TRUE(console_.inputEnded());
  EXPECT_EQ(console_.readWord(word, 255), Console::Word::kNone);
  EXPECT_EQ(word, "mymap");
}

// The limit is inclusive: 255 characters are taken, 300 are refused. The refused word is used up
// completely, since its tail would otherwise be taken as the next answer.
TEST_F(ConsoleTest, ReadWordRefusesALongWordWholeAndLeavesTheWordAlone) {
  feed(std::string(300, 'a') + " next\n");
  std::string word = "before";
  EXPECT_EQ(console_.readWord(word, 255), Console::Word::kTooLong);
  EXPECT_EQ(word, "before");
  EXPECT_EQ(console_.readWord(word, 255), Console::Word::kTaken);
  EXPECT_EQ(word, "next");

  // The line feed behind "next" is still unread; readWord skips it as whitespace before it reaches
  // the new text.
  feed(std::string(255, 'b') + "\n");
  EXPECT_EQ(console_.readWord(word, 255), Console::Word::kTaken);
  EXPECT_EQ(word, std::string(255, 'b'));
}

TEST_F(ConsoleTest, AZeroByteEndsTheStoredText) {
  // The explicit length carries the zero bytes into the string; without it the text would stop at
  // the first one.
  feed(std::string("ab\0cd ef\0gh\n", 13));
  std::string text;
  // The zero byte cuts what is stored, not what is consumed: "cd" is used up with the word, so the
  // following readLine starts at the space.
  EXPECT_EQ(console_.readWord(text, 255), Console::Word::kTaken);
  EXPECT_EQ(text, "ab");
  EXPECT_TRUE(console_.readLine(text, 250));
  EXPECT_EQ(text, " ef");
}

TEST_F(ConsoleTest, ReadLineAndDiscardLineKeepTheirLimits) {
  feed("\n" + std::string(260, 'x') + "\n" + std::string(300, 'y') +
       "\nC:\\Games\\Quake III Arena\r\n");
  std::string line = "old";
  EXPECT_TRUE(console_.readLine(line, 250));  // an empty line is a line
  EXPECT_EQ(line, "");
  EXPECT_FALSE(console_.inputStopped());
  console_.discardLine(256);  // takes the line feed alone

  EXPECT_TRUE(console_.readLine(line, 250));
  EXPECT_EQ(line, std::string(249, 'x'));
  console_.discardLine(256);  // the other 11 characters and the line feed

  console_.discardLine(256);  // 256 of 300, leaving 44 and the line feed
  EXPECT_TRUE(console_.readLine(line, 250));
  EXPECT_EQ(line, std::string(44, 'y'));
  console_.discardLine(256);

  EXPECT_TRUE(console_.readLine(line, 250));
  EXPECT_EQ(line, "C:\\Games\\Quake III Arena");
  console_.discardLine(256);
  // Taking the last line feed does not end the input. Only the next read, which finds no byte,
  // does.
  EXPECT_FALSE(console_.inputStopped());
  EXPECT_FALSE(console_.readLine(line, 250));
  EXPECT_TRUE(console_.inputEnded());
}

TEST_F(ConsoleTest, LineEndsAndCtrlZFromAFile) {
  // The literal is split because a hexadecimal escape takes every hex digit that follows, so the
  // "d" would become part of it.
  feed(
      "a\r\nb\rc\r\n\x1A"
      "d\n");
  std::string line;
  console_.readLine(line, 250);
  EXPECT_EQ(line, "a");
  console_.discardLine(256);
  console_.readLine(line, 250);
  EXPECT_EQ(line, "b\rc");  // a lone carriage return stays
  console_.discardLine(256);
  EXPECT_FALSE(console_.readLine(line, 250));  // nothing behind Ctrl+Z is read
  EXPECT_TRUE(console_.inputEnded());
}

// A carriage return that comes last in a fetch may be the first half of a line end. It can be
// judged only once the next byte, or the end of the input, is known.
TEST(ConsoleFetchBorder, CarriageReturnAtTheEndOfAFetchWaitsForTheNextByte) {
  struct Case {
    std::vector<std::string> fetches;
    const char* read;  // everything the readers get
  };
  const Case cases[] = {
      {{"abc\r", "\nnext\n"}, "abc\nnext\n"},  // still one line end
      {{"ab\r", "c\n"}, "ab\rc\n"},            // a lone CR, neither dropped nor joined
      {{"ab\r", "\n"}, "ab\n"},
      {{"ab\r"}, "ab\r"},  // the last byte of all input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    FakeInput in(c.fetches, false);
    FakeOutput out;
    Console console(in, out);
    EXPECT_EQ(rest(console), c.read);
  }
}

TEST_F(ConsoleTest, CtrlZAtTheConsoleDropsTheLineOrEndsTheInput) {
  // Within a typed line the byte drops the rest of that line, line feed included, so "ab" and "cd"
  // join into one. At the start of a typed line it ends the input, and "never" is not read.
  feedLines({"ab\x1Azz\r\n", "cd\r\n", "\x1A\r\n", "never\r\n"}, true);
  std::string line;
  console_.readLine(line, 250);
  EXPECT_EQ(line, "abcd");  // the rest of the first typed line was dropped
  console_.discardLine(256);
  EXPECT_FALSE(console_.readLine(line, 250));
  EXPECT_TRUE(console_.inputEnded());
}

TEST_F(ConsoleTest, OutputWaitsForAWriteOutPoint) {
  feedLines({"x\n", "y\n"});
  console_.print("one\n");
  console_.print('2');
  EXPECT_TRUE(out_.writes.empty());
  console_.endLine();
  ASSERT_EQ(out_.writes.size(), 1U);
  EXPECT_EQ(out_.writes[0], "one\r\n2\r\n");

  // readLine writes out only when it has to wait for input.
  console_.print("prompt: ");
  std::string line;
  console_.readLine(line, 250);
  EXPECT_EQ(out_.writes.size(), 2U);
  console_.print("more");
  // This read is served from bytes already fetched and returns an empty line, so "more" stays
  // pending. readWord in the type-ahead test differs: it writes the prompt out even without a
  // wait.
  console_.readLine(line, 250);  // the line feed is still waiting
  EXPECT_EQ(out_.writes.size(), 2U);
  console_.flushOutput();
  EXPECT_EQ(out_.writes.back(), "more");
}

TEST_F(ConsoleTest, AFullBufferIsWrittenOutWhole) {
  console_.print(std::string(Console::kBufferSize, 'a'));
  EXPECT_TRUE(out_.writes.empty());
  // A buffer filled to exactly 512 bytes is still held. The next byte finds no room and causes the
  // write, and CR LF then goes out together in the following one.
  console_.print("\n");
  ASSERT_EQ(out_.writes.size(), 1U);
  EXPECT_EQ(out_.writes[0], std::string(Console::kBufferSize, 'a'));
  console_.flushOutput();
  EXPECT_EQ(out_.writes[1], "\r\n");
}

TEST_F(ConsoleTest, StoppedInputWritesNothingOut) {
  feed("");
  char answer = 0;
  EXPECT_FALSE(console_.readAnswer(answer));
  EXPECT_EQ(out_.writes.size(), 0U);
  // With the input already ended, the reader fails before it reaches its write-out point, so the
  // prompt stays pending.
  console_.print("prompt");
  EXPECT_FALSE(console_.readAnswer(answer));
  EXPECT_TRUE(out_.writes.empty());
}

TEST_F(ConsoleTest, FailedOutputStopsQuietly) {
  out_.fail = true;
  console_.print("lost");
  console_.endLine();
  // The stream works again from here, yet nothing arrives: the console remembers the failure
  // itself and neither retries the lost text nor accepts more.
  out_.fail = false;
  console_.print("also lost");
  console_.endLine();
  EXPECT_TRUE(out_.writes.empty());
}

TEST(WhitespaceTest, IsExactlyTheSixBytes) {
  int count = 0;
  // Counting over all byte values shows that nothing beyond the six is accepted. 0xA0, a no-break
  // space in Latin-1, is one that locale-aware checks may let through.
  for (int c = 0; c < 256; ++c) count += isWhitespace(c) ? 1 : 0;
  EXPECT_EQ(count, 6);
  EXPECT_TRUE(isWhitespace('\v'));
  EXPECT_FALSE(isWhitespace(0xA0));
}

}  // namespace
