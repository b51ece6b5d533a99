// Runs the whole dialogue in memory over the fuzzer's bytes, with the settings file on disk in a
// temporary folder, and checks that every run ends within a bound set by the input's length,
// that every script written quotes the map name and directory safely and joins them by one
// backslash, that a compile script names the map file as typed when the name ends in ".map" (any
// case) and with ".map" added when it does not, and runmap.bat the map file less its ".map", as
// does the leak file looked up, that a script that cannot be written is not run, that a script
// that fails or is interrupted stops its preset and the run's success, as does a leak found after
// the BSP script when vis is to follow.
//
// The map compiler is read once per compile step, for q3map2's mark, right before the step's
// first script is written and at no other time. Each kind gets its own arguments: for q3map2
// every compile script of the step tells it the game folder (the directory, a root with its
// backslash) and the mod, the BSP script adds "-meta" and the light script gives "-light" or
// "-light" "-super" "2"; for id's q3map no script tells it anything, the BSP script has no switch
// and the light script gives "-light" or "-light" "-extra". Vis is "-vis", fast vis "-vis" "-fast".
//
// Paths are looked up only where the tool may learn something, in this order and each once: the
// leak file after a BSP run that succeeded; the map compiler in a directory right after it was
// typed and stored, and in the directory read back from the settings file before the first menu
// of a later run, unless that directory is empty or relative; after a compile script that exited
// with a code, its step's compiler and then, unless that is missing, the map file the script
// named; after runmap.bat did, the game it starts and then, when that is missing and a directory
// was ever set, the compiler beside it.
//
// A directory the dialogue stores is typed text less its double quotes and the spaces and tabs
// at either end, every space as "*": at a first run with the input as a stream, exactly its first
// line; else some stretch of the typed input. A settings file that a dialogue wrote holds one
// word of at most 249 bytes and no double quote.
//
// Input layout: byte 0 picks the settings file's starting state and how the input arrives (bits
// 0 to 2) and which script writes, runs and lookups fail and which compiler reads find q3map2
// (bits 3 to 7); when the file starts with content, two bytes give its length and the content
// follows; the rest is the typed input.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/console_streams.h"
#include "fakes/fake_streams.h"
#include "flow/main_flow.h"
#include "scripts/script_host.h"
#include "settings/game_dir_store.h"
#include "settings/settings_file.h"

namespace {

constexpr std::size_t kMaxSettingsBytes = 600;
constexpr std::size_t kMaxTypedDirectory = 249;
// Per input byte and fixed parts of the bounds; a correct run stays far below them.
constexpr std::size_t kFetchesPerByte = 2;
constexpr std::size_t kOutputPerByte = 1024;
constexpr std::size_t kScriptCallsPerByte = 8;
constexpr std::size_t kFixedAllowance = 16384;

constexpr std::string_view kToolPath = "\\tools\\q3map.exe";
constexpr std::string_view kMapExtension = ".map";
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kMapsPath = "\\korvadune\\maps\\";
constexpr std::string_view kGamePath = "\\quake3.exe";
constexpr std::string_view kLaunchStart = "cd..\ncd..\n\"";
constexpr std::string_view kLaunchMiddle =
    "\" +set sv_pure 0 +set fs_game korvadune +set g_gametype 0 +devmap \"";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "dialogue_fuzzer: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

enum class Settings { kMissing, kFile, kDirectory };

struct Case {
  Settings settings = Settings::kMissing;
  bool interactive = false;
  unsigned failures = 0;  // run n fails when bit n % 5 is set
  std::string content;
  std::string input;
};

Case parse(const std::uint8_t* data, std::size_t size) {
  Case c;
  std::size_t at = 0;
  const unsigned mode = at < size ? data[at++] : 0U;
  switch (mode % 4) {
    case 0:
      c.settings = Settings::kMissing;
      break;
    case 2:
      c.settings = Settings::kDirectory;
      break;
    default:
      c.settings = Settings::kFile;
      break;
  }
  c.interactive = (mode & 4U) != 0;
  c.failures = mode >> 3U;
  if (c.settings == Settings::kFile) {
    std::size_t length = 0;
    if (at < size) length = data[at++];
    if (at < size) length |= static_cast<std::size_t>(data[at++]) << 8U;
    length = std::min(length % kMaxSettingsBytes, size - at);
    c.content.assign(reinterpret_cast<const char*>(data) + at, length);
    at += length;
  }
  c.input.assign(reinterpret_cast<const char*>(data) + at, size - at);
  return c;
}

// The typed input, fetched as a console (one line per fetch) or a pipe delivers it; it stops the
// run as soon as the dialogue has fetched more often than its input can justify.
class BoundedInput final : public InputStream {
 public:
  BoundedInput(const std::string& text, bool interactive, std::size_t bound)
      : in_(makeFake(text, interactive)), bound_(bound) {}
  std::size_t fetch(char* buffer, std::size_t capacity) override {
    check(static_cast<std::size_t>(in_.fetchCount) < bound_, "too many fetches: endless loop?");
    return in_.fetch(buffer, capacity);
  }
  bool interactive() const override { return in_.interactive(); }
  // A typed console may be the tool's own window, which then waits for Enter on a failure.
  bool aloneOnConsole() const override { return in_.interactive(); }

 private:
  static FakeInput makeFake(const std::string& text, bool interactive) {
    if (!interactive) return FakeInput::stream(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::size_t next = end == std::string::npos ? text.size() : end + 1;
      lines.push_back(text.substr(start, next - start));
      start = next;
    }
    return FakeInput(lines, true);
  }

  FakeInput in_;
  std::size_t bound_;
};

class BoundedOutput final : public OutputStream {
 public:
  explicit BoundedOutput(std::size_t bound) : bound_(bound) {}
  bool write(const char* /*data*/, std::size_t size) override {
    written_ += size;
    check(written_ <= bound_, "too much output: endless loop?");
    return true;
  }

 private:
  std::size_t written_ = 0;
  std::size_t bound_;
};

// Undoes the doubling of "%"; nullopt when a "%" stands alone.
std::optional<std::string> undoubled(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 1 == text.size() || text[i + 1] != '%') return std::nullopt;
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

// As a typed directory reads back: every "*" a space.
std::string decoded(std::string text) {
  std::replace(text.begin(), text.end(), '*', ' ');
  return text;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// True when `name` stands in `typed` followed by a `tail` that `tailFits` up to the end of the
// word, which is whitespace, a NUL or the end. The name may start inside a word: a number read
// before it stops at the first character that is no digit.
template <typename TailFits>
bool typedAsWordEnd(std::string_view typed, std::string_view name, TailFits tailFits) {
  for (std::size_t at = typed.find(name); at != std::string_view::npos;
       at = typed.find(name, at + 1)) {
    std::size_t end = at + name.size();
    while (end < typed.size() && typed[end] != '\0' &&
           !isWhitespace(static_cast<unsigned char>(typed[end]))) {
      ++end;
    }
    if (tailFits(typed.substr(at + name.size(), end - at - name.size()))) return true;
  }
  return false;
}

// The first word of the settings file as the store reads it back, "*" as a space.
std::string firstStoredWord(std::string_view content) {
  content = content.substr(0, content.find('\x1a'));
  std::size_t start = 0;
  while (start < content.size() && isWhitespace(static_cast<unsigned char>(content[start]))) {
    ++start;
  }
  std::size_t end = start;
  while (end < content.size() && !isWhitespace(static_cast<unsigned char>(content[end]))) ++end;
  std::string_view word = content.substr(start, std::min(end - start, GameDirStore::kMaxStored));
  word = word.substr(0, word.find('\0'));
  return decoded(std::string(word));
}

// The map compiler's path in `directory`, joined by one backslash.
std::string compilerIn(const std::string& directory) {
  const std::size_t last = directory.find_last_not_of(kSeparators);
  return directory.substr(0, last == std::string::npos ? 0 : last + 1) + std::string(kToolPath);
}

char lowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// ".map" in any ASCII case.
bool isMapExtension(std::string_view text) {
  return text.size() == kMapExtension.size() &&
         std::equal(text.begin(), text.end(), kMapExtension.begin(),
                    [](char ch, char lower) { return lowerAscii(ch) == lower; });
}

bool endsInMapExtension(std::string_view name) {
  return name.size() >= kMapExtension.size() &&
         isMapExtension(name.substr(name.size() - kMapExtension.size()));
}

bool hasWhitespace(std::string_view text) {
  for (const char ch : text) {
    if (isWhitespace(static_cast<unsigned char>(ch))) return true;
  }
  return false;
}

bool isSeparator(char ch) {
  return ch == '\\' || ch == '/';
}

// Names no folder from a root: neither a separator nor a drive letter, a colon and a separator
// first. The game, started two folders up, would not find it.
bool isRelative(std::string_view directory) {
  if (directory.empty() || isSeparator(directory[0])) return false;
  const char letter = lowerAscii(directory[0]);
  return !(directory.size() >= 3 && letter >= 'a' && letter <= 'z' && directory[1] == ':' &&
           isSeparator(directory[2]));
}

// The typed input as the console's readers see it: CR LF as LF.
std::string asRead(std::string_view typed) {
  std::string text;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] != '\r' || i + 1 == typed.size() || typed[i + 1] != '\n') text += typed[i];
  }
  return text;
}

// A typed line as it is stored: without its double quotes, then without spaces and tabs at
// either end, every space as "*".
std::string storedForm(std::string line) {
  line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  std::replace(line.begin(), line.end(), ' ', '*');
  return line;
}

// True when `stored` is the stored form of some stretch of `read`: its bytes in order, double
// quotes between them skipped, a "*" standing for a typed "*" or, inside, a space.
bool storedFromStretch(std::string_view stored, std::string_view read) {
  if (stored.empty()) return true;
  for (std::size_t start = 0; start < read.size(); ++start) {
    std::size_t i = 0;
    for (std::size_t at = start; i < stored.size() && at < read.size(); ++at) {
      const char ch = read[at];
      if (ch == '"' && i > 0) continue;
      const bool inside = i > 0 && i + 1 < stored.size();
      if (ch != stored[i] && !(inside && ch == ' ' && stored[i] == '*')) break;
      ++i;
    }
    if (i == stored.size()) return true;
  }
  return false;
}

// Reads a script text piece by piece; every check failure aborts.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view text) : rest_(text) {}

  void expect(std::string_view literal) {
    check(rest_.substr(0, literal.size()) == literal, "script text differs from its pattern");
    rest_.remove_prefix(literal.size());
  }
  // Everything up to the next double quote, which stays.
  std::string_view field() {
    const std::size_t quote = rest_.find('"');
    check(quote != std::string_view::npos, "script field is not closed by a double quote");
    const std::string_view taken = rest_.substr(0, quote);
    rest_.remove_prefix(quote);
    return taken;
  }
  bool atEnd() const { return rest_.empty(); }
  void expectEnd() const { check(rest_.empty(), "script text goes on past its end"); }

 private:
  std::string_view rest_;
};

// What the compiler read of a compile step found: the path read and whether it is q3map2.
struct CompilerKind {
  std::string path;
  bool q3map2 = false;
};

// The script text as written, with the directory and the map name taken apart from it.
class ScriptChecker {
 public:
  // `typed`: the input as the map prompt can read it, when its text can be matched byte for
  // byte, else null.
  explicit ScriptChecker(const std::string* typed) : typed_(typed) {}

  // `kind`: for a compile script, what its step's compiler read found; null for runmap.bat.
  // Gives the path that may be looked up after the script exited with a code: a compile script's
  // map file, runmap.bat's game; "%" undoubled.
  std::string checkScript(const std::string& name, const std::string& text,
                          const CompilerKind* kind) {
    if (name == "runmap.bat") {
      ScriptReader reader(text);
      reader.expect(kLaunchStart);
      const std::string_view game = reader.field();
      checkDirectory(withoutSuffix(game, kGamePath));
      reader.expect(kLaunchMiddle);
      checkMapName(reader.field(), true);
      reader.expect("\"");
      reader.expectEnd();
      return *undoubled(game);
    }
    const bool bsp = name == "zelkcbsp.bat";
    check(bsp || name == "zelkcfastvis.bat" || name == "zelkcvis.bat" || name == "zelkclight.bat",
          "a script with an unknown name");
    check(kind != nullptr, "a compile script written outside a compile step");
    // One quoted argument after another, the first right at the start of the BSP script.
    ScriptReader reader(text);
    reader.expect(bsp ? "\"" : " \"");
    std::vector<std::string_view> arguments;
    for (;;) {
      arguments.push_back(reader.field());
      reader.expect("\"");
      if (reader.atEnd()) break;
      reader.expect(" \"");
    }
    // q3map2 finds the game and the mod only where it is told.
    const std::size_t told = kind->q3map2 ? 4 : 0;
    check(arguments.size() >= 2 + told, "a compile script without the compiler or the map");
    const std::string_view program = arguments.front();
    const std::string_view directory = withoutSuffix(program, kToolPath);
    checkDirectory(directory);
    check(undoubled(program) == kind->path, "a compile script runs another compiler than was read");
    if (kind->q3map2) {
      check(arguments[1] == "-fs_basepath" && arguments[3] == "-fs_game" &&
                arguments[4] == "korvadune",
            "q3map2 is not told the game folder and the mod first");
      checkGameFolder(arguments[2], directory);
    }
    const std::vector<std::string_view> switches(
        arguments.begin() + static_cast<std::ptrdiff_t>(1 + told), arguments.end() - 1);
    check(hasSwitchesOf(name, kind->q3map2, switches),
          "a compile script's switches are not those of its stage for its compiler's kind");
    const std::string_view mapPath = arguments.back();
    check(mapPath.substr(0, directory.size()) == directory, "the map is in another directory");
    ScriptReader inDirectory(mapPath.substr(directory.size()));
    inDirectory.expect(kMapsPath);
    checkMapName(mapPath.substr(directory.size() + kMapsPath.size()), false);
    return *undoubled(mapPath);
  }

 private:
  // q3map2 merges a texture's triangles into surfaces only with -meta, and takes id's -extra as
  // -super 2; id's q3map would refuse both. Light alone or with more samples, as the preset asks.
  static bool hasSwitchesOf(std::string_view name, bool q3map2,
                            const std::vector<std::string_view>& switches) {
    using Switches = std::vector<std::string_view>;
    if (name == "zelkcbsp.bat") return switches == (q3map2 ? Switches{"-meta"} : Switches{});
    if (name == "zelkcfastvis.bat") return switches == Switches{"-vis", "-fast"};
    if (name == "zelkcvis.bat") return switches == Switches{"-vis"};
    const Switches more = q3map2 ? Switches{"-light", "-super", "2"} : Switches{"-light", "-extra"};
    return switches == Switches{"-light"} || switches == more;
  }

  static std::string_view withoutSuffix(std::string_view path, std::string_view program) {
    check(path.size() >= program.size() && path.substr(path.size() - program.size()) == program,
          "program path does not end in the program");
    return path.substr(0, path.size() - program.size());
  }

  static void checkDirectory(std::string_view escaped) {
    check(escaped.empty() || (escaped.back() != '\\' && escaped.back() != '/'),
          "the directory and a path in it joined by more than one separator");
    const std::optional<std::string> directory = undoubled(escaped);
    check(directory.has_value(), "a lone % in the directory of a script");
    check(directory->size() <= GameDirStore::kMaxStored, "directory longer than 255 characters");
  }

  // The game folder as q3map2 is told it: the directory of the compiler, which has no trailing
  // separator, and for a root ("" or a drive) the backslash that keeps it one. A trailing
  // backslash is doubled, or it would escape the closing quote.
  static void checkGameFolder(std::string_view escaped, std::string_view directory) {
    const std::size_t last = escaped.find_last_not_of('\\');
    const std::size_t trailing = escaped.size() - (last == npos ? 0 : last + 1);
    check(trailing % 2 == 0, "a trailing backslash of the game folder is not doubled");
    const std::optional<std::string> folder =
        undoubled(escaped.substr(0, escaped.size() - trailing / 2));
    check(folder.has_value(), "a lone % in the game folder");
    std::string expected = *undoubled(directory);
    if (expected.empty() || expected.back() == ':') expected += '\\';
    check(*folder == expected, "the game folder told to q3map2 is not the compiler's directory");
  }

  // `launch`: runmap.bat names the map's stem, a compile script the map file.
  void checkMapName(std::string_view escaped, bool launch) const {
    const std::optional<std::string> map = undoubled(escaped);
    check(map.has_value(), "a lone % in the map name of a script");
    check(map->size() <= MainFlow::kMaxMapName + (launch ? 0 : kMapExtension.size()),
          "map name longer than 255 characters");
    check(!hasWhitespace(*map), "map name with whitespace in a script");
    // Without an extension of its own the compiler would cut one off a dot elsewhere in the path.
    check(launch || endsInMapExtension(*map), "a map file that does not end in .map");
    if (typed_ == nullptr) return;
    if (launch) {
      // The typed name less its ".map", or a typed name without one.
      const std::string& stem = *map;
      const auto less = [&stem](std::string_view tail) {
        return tail.empty() ? !endsInMapExtension(stem) : isMapExtension(tail);
      };
      check(typedAsWordEnd(*typed_, stem, less),
            "+devmap names no typed map name less its .map, nor one without .map");
      return;
    }
    // Typed with its ".map", or typed without one and given ".map".
    const auto whole = [](std::string_view tail) { return tail.empty(); };
    const bool asTyped = typedAsWordEnd(*typed_, *map, whole);
    const std::string_view bare =
        std::string_view(*map).substr(0, map->size() - kMapExtension.size());
    const bool extended = endsWith(*map, kMapExtension) && !endsInMapExtension(bare) &&
                          typedAsWordEnd(*typed_, bare, whole);
    check(asTyped || extended,
          "the map file is no typed name, with .map added when it had none and only then");
  }

  static constexpr std::size_t npos = std::string_view::npos;
  const std::string* typed_;
};

// A script host that only records, checking each script as it is written, and lets the writes
// and runs that the input picks fail; a run that fails may also be one that Ctrl+C ended. The
// input also picks which compilers read are q3map2 and what the lookups find. It hears from the
// settings file what the dialogue stores and what the store reads back.
class CheckingScriptHost final : public ScriptHost {
 public:
  CheckingScriptHost(const std::string* typed, unsigned failures, std::size_t bound)
      : checker_(typed), failures_(failures), bound_(bound) {}

  // A typed directory, as stored: it is checked next, unless it is empty or relative.
  void directoryStored(std::string_view text) {
    checkNothingPending();
    check(!stepBegun_, "a directory typed after the first compile");
    const std::string directory = decoded(std::string(text));
    directorySet_ = directorySet_ || !directory.empty();
    if (!directory.empty() && !isRelative(directory)) pendingCheck_ = compilerIn(directory);
  }
  // The settings file read back: on a later run its first word is checked next, unless it is
  // empty or relative. The store reads the file once, and later takes its further words.
  void settingsRead(const std::string& content, bool laterRun) {
    checkNothingPending();
    check(!settingsRead_, "the settings file read back twice");
    settingsRead_ = true;
    const std::string directory = firstStoredWord(content);
    if (laterRun && !directory.empty() && !isRelative(directory)) {
      pendingCheck_ = compilerIn(directory);
    }
    // A word cut to nothing at a zero byte sets no directory.
    const std::string_view words = std::string_view(content).substr(0, content.find('\x1a'));
    for (std::size_t i = 0; i < words.size() && !directorySet_; ++i) {
      directorySet_ = !isWhitespace(static_cast<unsigned char>(words[i])) && words[i] != '\0' &&
                      (i == 0 || isWhitespace(static_cast<unsigned char>(words[i - 1])));
    }
  }
  // A directory is checked right after it was stored or read back, and the BSP script is
  // written right after the compiler was read, before anything else.
  void checkNothingPending() const {
    check(!pendingCheck_, "a typed directory or the one read back on a later run went unchecked");
    check(!compilerRead_, "the compiler read other than right before a compile step's scripts");
  }

  int writeScript(const std::string& name, const std::string& text) override {
    std::optional<CompilerKind> read = std::exchange(compilerRead_, std::nullopt);
    checkNothingPending();
    const bool fails = count();
    check(!inStep_, "a script written while scripts run");
    // The BSP script is written first: a new compile step starts afresh, once the compiler was
    // read for it.
    if (name == "zelkcbsp.bat") {
      check(read.has_value(), "a compile step's scripts written without reading the compiler");
      step_ = std::move(read);
      stepMaps_.clear();
    } else {
      check(!read, "the compiler read, then other than the BSP script written");
    }
    const std::string named =
        checker_.checkScript(name, text, name == "runmap.bat" || !step_ ? nullptr : &*step_);
    if (name == "runmap.bat") {
      launchRefused_ = fails;
      game_ = named;
    } else {
      if (name == "zelkcbsp.bat") {
        compileRefused_ = moreStages_ = false;
        // The map compiler writes what it makes beside the map, by the map file less ".map".
        leakFile_ = named.substr(0, named.size() - kMapExtension.size()) + ".lin";
      }
      stepMaps_.emplace_back(name, named);
      moreStages_ = moreStages_ || name != "zelkcbsp.bat";
      compileRefused_ = compileRefused_ || fails;
      anyCompileFailed_ = anyCompileFailed_ || fails;
    }
    constexpr int kErrors[] = {EACCES, ENOSPC, EISDIR};
    return fails ? kErrors[calls_ % std::size(kErrors)] : 0;
  }
  RunOutcome runCommand(const std::string& name) override {
    checkNothingPending();
    const bool fails = count();
    check(name == "zelkcbsp.bat" || name == "zelkcfastvis.bat" || name == "zelkcvis.bat" ||
              name == "zelkclight.bat" || name == "runmap.bat",
          "ran a command that is no script of the tool");
    check(inStep_, "a script ran outside a step, where Ctrl+C would end the tool");
    const bool launch = name == "runmap.bat";
    check(!(launch ? launchRefused_ : compileRefused_), "ran a script that could not be written");
    // After a failed compile script only the launch or the next compile step may run.
    check(!compileStopped_ || launch || name == "zelkcbsp.bat",
          "a preset went on after a script failed");
    RunOutcome outcome;
    if (fails) {
      constexpr RunOutcome kEndings[] = {{RunOutcome::Ending::kExited, 1},
                                         {RunOutcome::Ending::kSignalled, 9},
                                         {RunOutcome::Ending::kNoInterpreter, 0},
                                         {RunOutcome::Ending::kExited, 0},
                                         {RunOutcome::Ending::kSignalled, 2}};
      outcome = kEndings[calls_ % std::size(kEndings)];
      // The endings that Ctrl+C leaves.
      keyNoted_ = keyNoted_ || outcome.succeeded() || outcome.code == 2;
    }
    compileStopped_ = !launch && (!outcome.succeeded() || keyNoted_);
    if (compileStopped_) anyCompileFailed_ = true;
    // What the tool may look up now: the leak after a BSP run that succeeded; after an exit code
    // that no key explains, what the script needed.
    next_ = Next::kNothing;
    if (keyNoted_) return outcome;
    if (outcome.ending == RunOutcome::Ending::kExited && outcome.code != 0) {
      if (launch) {
        next_ = Next::kGame;
        nextPath_ = game_;
        thenPath_ = compilerIn(game_.substr(0, game_.size() - kGamePath.size()));
      } else {
        const auto script =
            std::find_if(stepMaps_.begin(), stepMaps_.end(),
                         [&name](const auto& written) { return written.first == name; });
        check(step_ && script != stepMaps_.end(), "ran a compile script its step did not write");
        next_ = Next::kStageCompiler;
        nextPath_ = step_->path;
        thenPath_ = script->second;
      }
    } else if (outcome.succeeded() && name == "zelkcbsp.bat") {
      next_ = Next::kLeak;
      nextPath_ = leakFile_;
    }
    return outcome;
  }
  void beginStep() override {
    checkNothingPending();
    check(!inStep_, "a step begun twice");
    inStep_ = true;
    stepBegun_ = true;
    keyNoted_ = false;
    next_ = Next::kNothing;
  }
  void endStep() override {
    check(inStep_, "a step ended that was not begun");
    inStep_ = false;
    next_ = Next::kNothing;
  }
  bool interrupted() const override { return keyNoted_; }
  // Asked for the map compiler right after a directory was typed and stored or read back on a
  // later run, and for what a run lets the tool learn (see Next); nowhere else.
  PathState lookUp(const std::string& path) override {
    check(!compilerRead_, "a path looked up between the compiler's read and the scripts");
    if (pendingCheck_) {
      check(path == *pendingCheck_,
            "a typed directory or the one read back checked elsewhere than at its compiler");
      pendingCheck_.reset();
      return count() ? PathState::kMissing : PathState::kFile;
    }
    check(inStep_ && next_ != Next::kNothing,
          "a path looked up where the tool can learn nothing from it: not right after a "
          "directory was typed or read back, a BSP run, or a run that exited with a code, or "
          "once more");
    const Next now = std::exchange(next_, Next::kNothing);
    const bool answer = count();
    switch (now) {
      case Next::kLeak: {
        check(path == nextPath_, "a leak file looked for other than the map file's stem and .lin");
        // With vis to follow, the preset stops there and the compile fails.
        compileStopped_ = answer;
        anyCompileFailed_ = anyCompileFailed_ || (answer && moreStages_);
        return answer ? PathState::kFile : PathState::kMissing;
      }
      case Next::kStageCompiler:
        check(path == nextPath_,
              "after a failed stage, another compiler looked for than its step's scripts run");
        // Only a compiler that is there can have failed on the map.
        if (!answer) {
          next_ = Next::kStageMap;
          nextPath_ = thenPath_;
        }
        break;
      case Next::kStageMap:
        check(path == nextPath_, "after a failed stage, a map looked for other than its script's");
        break;
      case Next::kGame:
        check(path == nextPath_,
              "after runmap.bat, a game looked for other than the one it starts");
        // Without a directory there is no folder for the compiler to tell of.
        if (answer && directorySet_) {
          next_ = Next::kGameCompiler;
          nextPath_ = thenPath_;
        }
        break;
      case Next::kGameCompiler:
        check(path == nextPath_,
              "after a missing game, a compiler looked for other than the one beside it");
        break;
      case Next::kNothing:
        break;
    }
    return answer ? PathState::kMissing : PathState::kFile;
  }
  std::optional<FolderId> folderId(const std::string& /*path*/) override {
    checkNothingPending();
    return std::nullopt;
  }
  // Asked only for q3map2's mark in the map compiler, right before a compile step's scripts are
  // written, which the next write checks; the input picks the answer.
  bool fileHolds(const std::string& path, std::string_view text) override {
    checkNothingPending();
    check(!inStep_, "the compiler read while scripts run");
    check(text == "-fs_basepath", "the compiler read for other than q3map2's mark");
    check(endsWith(path, kToolPath), "a file other than the map compiler read");
    compilerRead_ = CompilerKind{path, count()};
    return compilerRead_->q3map2;
  }

  bool anyCompileFailed() const { return anyCompileFailed_; }
  bool inStep() const { return inStep_; }

 private:
  static constexpr unsigned kFailureBits = 5;

  // What a lookup may be for, at most once each, the next one set by the answer.
  enum class Next { kNothing, kLeak, kStageCompiler, kStageMap, kGame, kGameCompiler };

  // Counts one write or run; true when the input makes it fail.
  bool count() {
    check(++calls_ <= bound_, "too many scripts: endless loop?");
    return (failures_ >> (calls_ % kFailureBits) & 1U) != 0;
  }

  ScriptChecker checker_;
  unsigned failures_;
  std::size_t bound_;
  std::size_t calls_ = 0;
  bool inStep_ = false;
  bool stepBegun_ = false;  // directories are typed only before the first compile
  bool settingsRead_ = false;
  bool directorySet_ = false;                 // a directory, not empty, was typed or read back
  std::optional<std::string> pendingCheck_;   // the compiler path that must be looked up next
  std::optional<CompilerKind> compilerRead_;  // read, its step's BSP script not yet written
  std::optional<CompilerKind> step_;          // read for the last compile step
  std::vector<std::pair<std::string, std::string>> stepMaps_;  // its scripts and their maps
  std::string leakFile_;  // the last BSP script's map, as a leak file
  std::string game_;      // the game the last runmap.bat starts
  Next next_ = Next::kNothing;
  std::string nextPath_;  // the path of the lookup allowed next
  std::string thenPath_;  // the one that may follow it, as the answer decides
  bool keyNoted_ = false;
  bool compileRefused_ = false;
  bool moreStages_ = false;  // the compile step wrote scripts besides the BSP one
  bool launchRefused_ = false;
  bool compileStopped_ = false;
  bool anyCompileFailed_ = false;
};

// The settings file on disk, telling the host what the dialogue stores and what is read back,
// and checking each directory stored against what was typed.
class WatchedSettingsFile final : public SettingsFile {
 public:
  // `typed`: the input as the console reads it, when its text can be matched byte for byte,
  // else null.
  WatchedSettingsFile(SettingsFile& file, CheckingScriptHost& host, const std::string* typed)
      : file_(file), host_(host), typed_(typed) {}

  bool createExclusive() override {
    firstRun_ = file_.createExclusive();
    return firstRun_;
  }
  int openReader() override { return file_.openReader(); }
  std::string readRest(std::size_t limit) override {
    std::string text = file_.readRest(limit);
    host_.settingsRead(text, !firstRun_);
    return text;
  }
  int replace(std::string_view text) override {
    checkStored(text);
    host_.directoryStored(text);
    return file_.replace(text);
  }

 private:
  // A pasted path's quotes and the blanks around it name no folder; a "*" may still be typed.
  void checkStored(std::string_view text) {
    check(text.size() <= kMaxTypedDirectory, "stored directory longer than 249 bytes");
    for (const char ch : {' ', '\n', '"', '\0'}) {
      check(text.find(ch) == std::string_view::npos,
            "stored directory holds a space, a line feed, a double quote or a zero byte");
    }
    check(text.empty() || (text.front() != '\t' && text.back() != '\t'),
          "stored directory starts or ends with a tab");
    const bool first = firstRun_ && !storedBefore_;
    storedBefore_ = true;
    if (typed_ == nullptr) return;
    if (first) {
      // The first run's question is the input's first line, read whole up to 249 bytes.
      std::string line = typed_->substr(0, std::min(typed_->find('\n'), kMaxTypedDirectory));
      line = line.substr(0, line.find('\0'));
      check(text == storedForm(line),
            "the first run's typed line is not stored less its quotes and outer blanks, spaces "
            "as *");
    }
    check(storedFromStretch(text, *typed_),
          "a stored directory is no typed text less its quotes and outer blanks, spaces as *");
  }

  SettingsFile& file_;
  CheckingScriptHost& host_;
  const std::string* typed_;
  bool firstRun_ = false;
  bool storedBefore_ = false;
};

// The settings file by its full name in a folder of this process's own, so that libFuzzer's
// relative paths keep working.
std::string settingsPath;  // set once, before the first run
std::array<char, 64> folder{};

void removeSettings() {
  if (std::remove(settingsPath.c_str()) != 0) rmdir(settingsPath.c_str());
}

void prepareSettings(const Case& c) {
  removeSettings();
  if (c.settings == Settings::kDirectory) {
    check(mkdir(settingsPath.c_str(), 0700) == 0, "cannot make the settings folder");
  } else if (c.settings == Settings::kFile) {
    std::ofstream file(settingsPath, std::ios::binary);
    file << c.content;
    check(static_cast<bool>(file), "cannot write the settings file");
  }
}

std::optional<std::string> settingsContent() {
  struct stat info {};
  if (stat(settingsPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream file(settingsPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void leaveFolder() {
  removeSettings();
  rmdir(folder.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::snprintf(folder.data(), folder.size(), "/tmp/vmc-dialogue-fuzz-XXXXXX");
  check(mkdtemp(folder.data()) != nullptr, "cannot make a temporary folder");
  settingsPath = std::string(folder.data()) + "/" + GameDirStore::kFileName;
  std::atexit(leaveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Case c = parse(data, size);
  prepareSettings(c);
  const std::size_t length = c.input.size() + 1;
  {
    BoundedInput in(c.input, c.interactive, kFetchesPerByte * length + 16);
    BoundedOutput out(kOutputPerByte * length + kFixedAllowance);
    BoundedOutput err(kFixedAllowance);
    Console console(in, out);
    // A typed line with 0x1A in it loses its rest, so only a stream keeps words whole; a stream
    // ends at one.
    const std::string typed = c.input.substr(0, c.input.find('\x1a'));
    CheckingScriptHost host(c.interactive ? nullptr : &typed, c.failures,
                            kScriptCallsPerByte * length + 16);
    DiskSettingsFile disk(settingsPath);
    const std::string read = asRead(typed);
    WatchedSettingsFile settings(disk, host, c.interactive ? nullptr : &read);
    MainFlow flow(console, err, settings, host);
    const int status = flow.run();
    host.checkNothingPending();
    check(status == 0 || status == 1, "an exit status other than 0 and 1");
    check(!host.anyCompileFailed() || status == 1, "a failed compile left the run successful");
    check(!host.inStep(), "a step left open");
  }

  // The file keeps its starting bytes or holds a directory as the dialogue stores it.
  const std::optional<std::string> stored = settingsContent();
  if (c.settings == Settings::kDirectory) {
    check(!stored.has_value(), "the settings folder was replaced");
  } else if (stored && !(c.settings == Settings::kFile && *stored == c.content)) {
    check(stored->size() <= kMaxTypedDirectory, "stored directory longer than 249 bytes");
    check(stored->find(' ') == std::string::npos, "stored directory holds a space");
    check(stored->find('\n') == std::string::npos, "stored directory holds a line feed");
    check(stored->find('"') == std::string::npos, "stored directory holds a double quote");
  }
  return 0;
}
