// Drives the console readers with a program of calls taken from the fuzzer's bytes and checks
// the rules that every call must keep, whatever the input.
//
// Input layout: byte 0 picks how the input arrives, byte 1 the number of calls, then one byte
// per call, then the typed input itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/console_streams.h"

namespace {

constexpr std::size_t kMaxCalls = 48;
constexpr std::size_t kNoLimit = std::size_t{1} << 20;
constexpr unsigned kSystemParam = 31;  // the parameter that stands for the value the program uses
constexpr char kEndOfText = '\x1a';
constexpr std::string_view kPrintPattern = "Which num?: \n0 - Quit\n";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "console_fuzzer: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

enum class Feed { kStream, kTypedLines, kChunks };

enum class Kind { kWord, kNumber, kAnswer, kLine, kDiscard, kDrop, kPrint, kOther };

struct Call {
  Kind kind;
  unsigned param;  // 0 to 31
};

struct Case {
  Feed feed = Feed::kStream;
  std::size_t chunk = 1;
  std::vector<Call> calls;
  std::string input;
};

Case parse(const std::uint8_t* data, std::size_t size) {
  Case c;
  std::size_t at = 0;
  const unsigned mode = at < size ? data[at++] : 0U;
  switch (mode % 3) {
    case 0:
      c.feed = Feed::kStream;
      break;
    case 1:
      c.feed = Feed::kTypedLines;
      break;
    default:
      c.feed = Feed::kChunks;
      break;
  }
  c.chunk = (mode / 3) % 16 + 1;
  const std::size_t count = at < size ? data[at++] % (kMaxCalls + 1) : 0;
  for (std::size_t i = 0; i < count && at < size; ++i, ++at) {
    c.calls.push_back({static_cast<Kind>(data[at] % 8), data[at] / 8U});
  }
  c.input.assign(reinterpret_cast<const char*>(data) + at, size - at);
  return c;
}

std::size_t wordLimit(unsigned param) {
  return param == kSystemParam ? 255 : param;
}
std::size_t lineLimit(unsigned param) {
  return param == kSystemParam ? 250 : param + 1;
}
std::size_t discardCount(unsigned param) {
  return param == kSystemParam ? 256 : param;
}

// Serves the input as the case says: as much as asked, one typed line per fetch as a console
// does, or in pieces of a fixed size. It copies nothing, since every call replays the case.
class CaseInput final : public InputStream {
 public:
  explicit CaseInput(const Case& c) : case_(c) {}

  std::size_t fetch(char* buffer, std::size_t capacity) override {
    ++fetchCount;
    const std::string& text = case_.input;
    std::size_t n = std::min(capacity, text.size() - offset_);
    if (case_.feed == Feed::kTypedLines) {
      const std::size_t lineFeed = text.find('\n', offset_);
      if (lineFeed != std::string::npos) n = std::min(n, lineFeed + 1 - offset_);
    } else if (case_.feed == Feed::kChunks) {
      n = std::min(n, case_.chunk - offset_ % case_.chunk);
    }
    std::memcpy(buffer, text.data() + offset_, n);
    offset_ += n;
    return n;
  }
  bool interactive() const override { return case_.feed == Feed::kTypedLines; }
  bool aloneOnConsole() const override { return false; }

  int fetchCount = 0;

 private:
  const Case& case_;
  std::size_t offset_ = 0;
};

// The lines of a non-interactive source as readLine stores them: nothing from 0x1A on, CR LF
// read as LF, and each line cut at a zero byte, which ends a text.
std::string linesAsRead(const std::string& raw) {
  const std::string text = raw.substr(0, raw.find(kEndOfText));
  std::string out;
  bool cut = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') cut = false;
    if (text[i] == '\0') cut = true;
    if (!cut) out += text[i];
  }
  return out;
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

bool hasWhitespace(const std::string& text) {
  for (const char ch : text) {
    if (isWhitespace(static_cast<unsigned char>(ch))) return true;
  }
  return false;
}

// Standard output that stays silent forever once a write has failed, as the console must.
class CheckedOutput final : public OutputStream {
 public:
  bool write(const char* data, std::size_t size) override {
    check(!failed, "output written after a failed write");
    if (failing) {
      failed = true;
      return false;
    }
    text.append(data, size);
    return true;
  }

  std::string text;
  bool failing = false;
  bool failed = false;
};

// One console over one input, with everything printed to it recorded.
struct Session {
  explicit Session(const Case& c) : in(c), console(std::make_unique<Console>(in, out)) {}

  CaseInput in;
  CheckedOutput out;
  // On the heap, so that a write past the console's own buffers meets a red zone.
  std::unique_ptr<Console> console;
  std::string printed;
};

struct Results {
  Console::Word word = Console::Word::kNone;
  std::string wordText;
  bool taken = false;
  std::int32_t number = 0;
  char answer = 0;
  std::string line;
};

constexpr std::int32_t kNumberSentinel = 0x5eed;
constexpr char kAnswerSentinel = '?';
const char* const kWordSentinel = "sentinel";

Results apply(Session& s, Call call) {
  Results r;
  Console& console = *s.console;
  switch (call.kind) {
    case Kind::kWord:
      r.wordText = kWordSentinel;
      r.word = console.readWord(r.wordText, wordLimit(call.param));
      break;
    case Kind::kNumber:
      r.number = kNumberSentinel;
      r.taken = console.readNumber(r.number);
      break;
    case Kind::kAnswer:
      r.answer = kAnswerSentinel;
      r.taken = console.readAnswer(r.answer);
      break;
    case Kind::kLine:
      r.line = kWordSentinel;
      r.taken = console.readLine(r.line, lineLimit(call.param));
      break;
    case Kind::kDiscard:
      console.discardLine(discardCount(call.param));
      break;
    case Kind::kDrop:
      console.dropUnreadableAnswer();
      break;
    case Kind::kPrint: {
      std::string text;
      while (text.size() < call.param * 23U) text += kPrintPattern;
      text.resize(call.param * 23U);
      console.print(text);
      s.printed += text;
      break;
    }
    case Kind::kOther:
      switch (call.param % 4) {
        case 0:
          console.endLine();
          s.printed += '\n';
          break;
        case 1:
          console.flushOutput();
          break;
        case 2:
          s.out.failing = !s.out.failing;
          break;
        default:
          console.print('\n');
          s.printed += '\n';
          break;
      }
      break;
  }
  return r;
}

bool isReader(Kind kind) {
  return kind <= Kind::kDiscard;
}

// Reads every line the console still has, through the console itself.
std::string drainLines(Console& console) {
  std::string text;
  std::string line;
  while (console.readLine(line, kNoLimit)) {
    text += line;
    if (console.inputStopped()) break;
    console.discardLine(1);
    if (console.inputStopped()) break;
    text += '\n';
  }
  return text;
}

// How many bytes the console still has after the first `done` calls, by replaying them and
// dropping the rest one byte at a time; nullopt when an unreadable answer blocks the input.
std::optional<std::size_t> remainingAfter(const Case& c, std::size_t done) {
  Session replay(c);
  for (std::size_t i = 0; i < done; ++i) apply(replay, c.calls[i]);
  Console& console = *replay.console;
  if (console.inputEnded()) return 0;
  if (console.inputStopped()) return std::nullopt;
  for (std::size_t count = 0;; ++count) {
    console.discardLine(1);
    if (console.inputStopped()) return count;
  }
}

void checkResults(Kind kind, unsigned param, const Results& r, bool stoppedAfter) {
  switch (kind) {
    case Kind::kWord:
      if (r.word == Console::Word::kTaken) {
        check(r.wordText.size() <= wordLimit(param), "readWord stored more than maxLength");
        check(!hasWhitespace(r.wordText), "readWord stored whitespace");
        check(r.wordText.find(kEndOfText) == std::string::npos, "readWord stored 0x1A");
        check(r.wordText.find('\0') == std::string::npos, "readWord stored a zero byte");
      } else {
        check(r.wordText == kWordSentinel, "readWord changed a word it did not take");
      }
      if (r.word == Console::Word::kNone) check(stoppedAfter, "readWord found none, not stopped");
      break;
    case Kind::kNumber:
      if (!r.taken) {
        check(stoppedAfter, "readNumber stored nothing but the input is not stopped");
        check(r.number == kNumberSentinel || r.number == 0, "readNumber failed with a value");
      }
      break;
    case Kind::kAnswer:
      if (r.taken) {
        check(!isWhitespace(static_cast<unsigned char>(r.answer)), "readAnswer took whitespace");
        check(r.answer != kEndOfText, "readAnswer took 0x1A");
      } else {
        check(stoppedAfter, "readAnswer failed but the input is not stopped");
        check(r.answer == kAnswerSentinel, "readAnswer changed the answer on failure");
      }
      break;
    case Kind::kLine:
      check(r.line.find('\n') == std::string::npos, "readLine stored a line feed");
      check(r.line.find(kEndOfText) == std::string::npos, "readLine stored 0x1A");
      check(r.line.find('\0') == std::string::npos, "readLine stored a zero byte");
      check(r.line.size() < lineLimit(param), "readLine stored limit or more bytes");
      if (!r.taken) {
        check(r.line.empty(), "readLine failed but stored text");
        check(stoppedAfter, "readLine failed but the input is not stopped");
      }
      break;
    default:
      break;
  }
}

// How much a call consumed, where the readers' rules pin it down.
void checkConsumed(Kind kind, unsigned param, const Results& r, std::size_t consumed) {
  switch (kind) {
    case Kind::kWord:
      if (r.word == Console::Word::kTaken) {
        check(consumed >= r.wordText.size(), "readWord stored more than it consumed");
      } else if (r.word == Console::Word::kTooLong) {
        check(consumed > wordLimit(param), "readWord refused a word it did not consume whole");
      }
      break;
    case Kind::kNumber:
    case Kind::kAnswer:
      check(!r.taken || consumed >= 1, "a reader stored a value without consuming input");
      break;
    case Kind::kLine:
      // A zero byte ends the stored text, but the line is taken on to its end or the limit.
      check(consumed >= r.line.size(), "readLine stored more than it consumed");
      check(consumed < lineLimit(param), "readLine consumed limit or more bytes");
      break;
    case Kind::kDiscard:
      check(consumed <= discardCount(param) + 1, "discardLine dropped more than count and LF");
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Case c = parse(data, size);
  Session s(c);

  {
    Session fresh(c);
    const std::string all = drainLines(*fresh.console);
    if (c.feed != Feed::kTypedLines) check(all == linesAsRead(c.input), "input text mistranslated");
  }

  std::optional<std::size_t> remaining = remainingAfter(c, 0);
  for (std::size_t i = 0; i < c.calls.size(); ++i) {
    const Call call = c.calls[i];
    const bool stoppedBefore = s.console->inputStopped();
    const bool endedBefore = s.console->inputEnded();
    const int fetchesBefore = s.in.fetchCount;
    const std::size_t outputBefore = s.out.text.size();

    const Results r = apply(s, call);
    const bool stoppedAfter = s.console->inputStopped();
    check(!endedBefore || s.console->inputEnded(), "the end of input was forgotten");
    // Output calls leave the input alone, so only readers and drops need a replay.
    const bool touchesInput = isReader(call.kind) || call.kind == Kind::kDrop;
    const std::optional<std::size_t> remainingNow =
        touchesInput ? remainingAfter(c, i + 1) : remaining;

    if (!isReader(call.kind)) {
      remaining = remainingNow;
      continue;
    }
    checkResults(call.kind, call.param, r, stoppedAfter);
    if (stoppedBefore) {
      check(stoppedAfter, "a reader opened a stopped input");
      check(s.in.fetchCount == fetchesBefore, "a reader fetched from a stopped input");
      check(s.out.text.size() == outputBefore, "a reader wrote out while the input was stopped");
      check(r.wordText.empty() || r.wordText == kWordSentinel, "readWord changed a word");
      check(call.kind != Kind::kLine || r.line.empty(), "readLine stored text while stopped");
      continue;
    }
    const bool flushesAlways =
        call.kind == Kind::kWord || call.kind == Kind::kNumber || call.kind == Kind::kAnswer;
    if (flushesAlways && !s.out.failed) {
      check(s.out.text == withCrLf(s.printed), "a reader left printed text pending");
    }
    if (remaining && remainingNow) {
      check(*remainingNow <= *remaining, "a reader gave back input");
      const std::size_t consumed = *remaining - *remainingNow;
      checkConsumed(call.kind, call.param, r, consumed);
      const bool mayStandStill = (call.kind == Kind::kLine && r.line.empty()) ||
                                 (call.kind == Kind::kDiscard && discardCount(call.param) == 0);
      check(consumed > 0 || stoppedAfter || mayStandStill, "a reader neither consumed nor stopped");
    }
    remaining = remainingNow;
  }

  check(s.in.fetchCount <= static_cast<int>(c.input.size()) + 2, "fetched past the end of input");
  s.console->flushOutput();
  if (!s.out.failed) check(s.out.text == withCrLf(s.printed), "printed text lost or changed");
  return 0;
}
