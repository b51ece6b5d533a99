// Runs the whole dialogue in memory over the fuzzer's bytes, with the settings file on disk in a
// temporary folder, and checks that every run ends within a bound set by the input's length,
// that every script written quotes the map name and directory safely and joins them by one
// backslash, that a compile script names the map file as typed when the name ends in ".map" (any
// case) and with ".map" added when it does not, and runmap.bat the map file less its ".map" with
// every backslash a slash (the game takes a backslash in a map's name for a separator of its
// server info), as does the leak file looked up with its backslashes, that a script that cannot
// be written is not run, that a script that fails or is interrupted stops its preset and the
// run's success, as does a leak found after the BSP script when vis is to follow.
//
// Scripts and maps are held against the other runs of the tool. A compile step holds the map
// file that its scripts compile first, then every script of its preset, in the preset's order,
// before it reads the compiler or writes a script, and lets each script go once its stage has
// ended and the map only after them; every hold is let go by the end of its step. A launch holds
// runmap.bat before it writes it, until the game has ended. The input makes some holds fail: a
// script in use by another run is never written while that run may hold it, and a map or a
// script in use in a compile step stops the preset (reading, writing and running nothing, and
// failing the run); one in a launch keeps runmap.bat from being written or run. A script or map
// the system cannot hold is used as if held.
//
// Presets 4 and 5, the final ones, look for the bot area compiler right before the map's hold:
// tools\bspc.exe beside the map compiler, then, when that is no file, tools\mbspc.exe; no other
// preset does. Where one was found, zelkcaas.bat is held, written and run after zelkclight.bat,
// and runs it with "-bsp2aas" on the .bsp that the BSP script makes; its stage succeeds only when
// the .aas then is no older than the .bsp. A compile that completed otherwise compares the two,
// and with the .aas older and no bot area compiler looked for in its step, looks for one as a
// final preset does. The first script a step wrote while none failed is asked its time, until
// one is told; the input picks the times.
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
// of a later run, unless that directory is empty or relative, and then, when it is missing,
// q3map2.exe beside it; after a compile script that exited with a code, its step's compiler and
// then, when that is missing, q3map2.exe beside it, else the map file the script named; after a
// compile that did not complete, between the writing of runmap.bat and its run, the .bsp that the
// game will look for, and when it is there its time; after runmap.bat exited with a code, the
// game it starts and then, when that is missing and a directory was ever set, the compiler
// beside it.
//
// A directory the dialogue stores is typed text less its double quotes and the spaces and tabs
// at either end, every space as "*": at a first run with the input as a stream, exactly its first
// line; else some stretch of the typed input. A settings file that a dialogue wrote holds one
// word of at most 249 bytes and no double quote.
//
// A run started with arguments reads them as the tool does and, for a map or a refusal, runs the
// flow that compiles a map given on the command line: the map is looked up as given, then its full
// path asked for, then the maps folder of that path entered, at most once and before anything is
// held or written; the scripts then name the game directory above the path's last korvadune\maps
// and the map's parts below it joined by backslashes. The exit status is 2 exactly when the command
// line or the map is refused, with one line on standard error and nothing looked up, held,
// written or run; a map taken ends in ".map" (any case) and is an argument that is no option
// before "--". Else it is 0 after a compile that completed and 1 after one that failed. --no-run
// starts no game, and --run starts it exactly when the compile completed and the game can load
// the map's name. Command lines with --pack are only read: packing is driven elsewhere.
//
// Input layout: byte 0 picks how the run starts (bits 0 and 1: without a settings file, with one
// of some content, with a folder in its place, or with arguments), how the input arrives (bit 2:
// typed at a console, else as a stream) and which holds, script writes, runs and lookups fail and
// which compiler reads find q3map2 (bits 3 to 7). For a settings file two bytes give its length
// and the content follows; for arguments two bytes give a length likewise and as many bytes
// follow, split at each zero byte: the working folder that relative paths are completed in, then
// the arguments. The rest is the typed input.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/console_streams.h"
#include "fakes/fake_game_files.h"
#include "fakes/fake_streams.h"
#include "flow/command_line.h"
#include "flow/given_map_flow.h"
#include "flow/main_flow.h"
#include "scripts/script_host.h"
#include "settings/game_dir_store.h"
#include "settings/settings_file.h"

namespace {

constexpr std::size_t kMaxSettingsBytes = 600;
constexpr std::size_t kMaxCommandLineBytes = 600;
constexpr std::size_t kMaxTypedDirectory = 249;
// Per input byte and fixed parts of the bounds; a correct run stays far below them.
constexpr std::size_t kFetchesPerByte = 2;
constexpr std::size_t kOutputPerByte = 1024;
constexpr std::size_t kScriptCallsPerByte = 8;
constexpr std::size_t kFixedAllowance = 16384;
// A map given with --preset and --run is compiled and started with nothing typed.
constexpr std::size_t kCommandLineScriptCalls = 64;

constexpr std::string_view kToolPath = "\\tools\\q3map.exe";
constexpr std::string_view kQ3map2Path = "\\tools\\q3map2.exe";
// The bot area compiler, by its own name and then by its fork's.
constexpr std::string_view kBspcPath = "\\tools\\bspc.exe";
constexpr std::string_view kMbspcPath = "\\tools\\mbspc.exe";
constexpr std::string_view kBotScript = "zelkcaas.bat";
constexpr std::string_view kMapExtension = ".map";
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kMapsPath = "\\korvadune\\maps\\";
constexpr std::string_view kGamePath = "\\quake3.exe";
constexpr std::string_view kBspExtension = ".bsp";
constexpr std::string_view kAasExtension = ".aas";
constexpr std::string_view kModFolder = "korvadune";
constexpr std::string_view kMapsFolder = "maps";
constexpr std::string_view kProgramLead = "vantorm-map-compiler: ";
constexpr std::string_view kPressEnter = "Press Enter to close this window.";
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
  bool commandLine = false;  // started with arguments, without the settings file
  bool interactive = false;
  unsigned failures = 0;  // run n fails when bit n % 5 is set
  std::string content;
  std::string workingFolder;
  std::vector<Argument> arguments;
  std::string input;
};

// Two bytes of length, at most `max` less one, and as many of the bytes that follow as there are.
std::string lengthAndBytes(const std::uint8_t* data, std::size_t size, std::size_t& at,
                           std::size_t max) {
  std::size_t length = 0;
  if (at < size) length = data[at++];
  if (at < size) length |= static_cast<std::size_t>(data[at++]) << 8U;
  length = std::min(length % max, size - at);
  std::string bytes(reinterpret_cast<const char*>(data) + at, length);
  at += length;
  return bytes;
}

Case parse(const std::uint8_t* data, std::size_t size) {
  Case c;
  std::size_t at = 0;
  const unsigned mode = at < size ? data[at++] : 0U;
  switch (mode % 4) {
    case 0:
      c.settings = Settings::kMissing;
      break;
    case 1:
      c.settings = Settings::kFile;
      break;
    case 2:
      c.settings = Settings::kDirectory;
      break;
    default:
      c.commandLine = true;
      break;
  }
  c.interactive = (mode & 4U) != 0;
  c.failures = mode >> 3U;
  if (c.settings == Settings::kFile) c.content = lengthAndBytes(data, size, at, kMaxSettingsBytes);
  if (c.commandLine) {
    // As the system hands them over, no argument holds a zero byte.
    std::vector<std::string> pieces(1);
    for (const char ch : lengthAndBytes(data, size, at, kMaxCommandLineBytes)) {
      if (ch == '\0') {
        pieces.emplace_back();
      } else {
        pieces.back() += ch;
      }
    }
    c.workingFolder = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i) c.arguments.push_back({pieces[i]});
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

// Counts what is written; keeps its text when asked to, for standard error's few lines.
class BoundedOutput final : public OutputStream {
 public:
  explicit BoundedOutput(std::size_t bound, bool keep = false) : bound_(bound), keep_(keep) {}
  bool write(const char* data, std::size_t size) override {
    written_ += size;
    check(written_ <= bound_, "too much output: endless loop?");
    if (keep_) text_.append(data, size);
    return true;
  }
  std::size_t written() const { return written_; }
  const std::string& text() const { return text_; }

 private:
  std::size_t written_ = 0;
  std::size_t bound_;
  bool keep_;
  std::string text_;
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

std::string withoutTrailingSeparators(std::string_view path) {
  const std::size_t last = path.find_last_not_of(kSeparators);
  return std::string(path.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// The map compiler's path in `directory`, joined by one backslash.
std::string compilerIn(const std::string& directory) {
  return withoutTrailingSeparators(directory) + std::string(kToolPath);
}

// q3map2.exe by its own name, beside the map compiler of `directory`.
std::string q3map2In(const std::string& directory) {
  return withoutTrailingSeparators(directory) + std::string(kQ3map2Path);
}

// As the game is given a map's name.
std::string slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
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

// `part` is `lower`, a lower-case ASCII word, in any case.
bool isNamed(std::string_view part, std::string_view lower) {
  return part.size() == lower.size() &&
         std::equal(part.begin(), part.end(), lower.begin(),
                    [](char ch, char low) { return lowerAscii(ch) == low; });
}

// Where a map given on the command line lies, by its full path.
struct GivenMap {
  std::string gameDir;     // the folder above korvadune, less trailing separators
  std::string mapsFolder;  // the full path up to that maps folder's own name
  std::string mapName;     // the parts below it, joined by single backslashes
};

// The map below the last folder "maps" whose parent is "korvadune", both in any case, with at
// least one part below; nothing when the path has no such folder.
std::optional<GivenMap> givenMapIn(std::string_view full) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at < full.size();) {
    const std::size_t end = std::min(full.find_first_of(kSeparators, at), full.size());
    if (end > at) parts.push_back(full.substr(at, end - at));
    at = end + 1;
  }
  const auto offset = [full](std::string_view part) {
    return static_cast<std::size_t>(part.data() - full.data());
  };
  for (std::size_t maps = parts.size() < 3 ? 0 : parts.size() - 2; maps >= 1; --maps) {
    if (!isNamed(parts[maps], kMapsFolder) || !isNamed(parts[maps - 1], kModFolder)) continue;
    GivenMap given;
    given.gameDir = withoutTrailingSeparators(full.substr(0, offset(parts[maps - 1])));
    given.mapsFolder = full.substr(0, offset(parts[maps]) + parts[maps].size());
    for (std::size_t part = maps + 1; part < parts.size(); ++part) {
      if (part > maps + 1) given.mapName += '\\';
      given.mapName += parts[part];
    }
    return given;
  }
  return std::nullopt;
}

bool hasWhitespace(std::string_view text) {
  for (const char ch : text) {
    if (isWhitespace(static_cast<unsigned char>(ch))) return true;
  }
  return false;
}

// The game ends a map's name at a byte above 0x7F, and its server info refuses a ";".
bool isLoadable(std::string_view mapName) {
  return std::none_of(mapName.begin(), mapName.end(),
                      [](char ch) { return ch == ';' || static_cast<unsigned char>(ch) > 0x7F; });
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
  explicit ScriptChecker(const std::string* typed)
      : typed_(typed), slashedTyped_(typed == nullptr ? std::string() : slashed(*typed)) {}

  // From now on the scripts name this map, given on the command line, and its game directory.
  void expectGivenMap(const GivenMap& given) { given_ = given; }
  // The map that the last runmap.bat names, "%" undoubled.
  const std::string& launchedMap() const { return launchedMap_; }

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
    // The first argument stands right at the start of the BSP script.
    const std::vector<std::string_view> arguments = quotedArguments(text, bsp ? "\"" : " \"");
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

  // zelkcaas.bat runs `program`, the bot area compiler found, on `bsp`, the .bsp that the BSP
  // script of its step makes, with the switches that give bots every area of a merged map.
  void checkBotScript(const std::string& text, const std::string& program,
                      const std::string& bsp) const {
    const std::vector<std::string_view> arguments = quotedArguments(text, " \"");
    check(arguments.size() == 5 && arguments[1] == "-bsp2aas" &&
              arguments[3] == "-forcesidesvisible" && arguments[4] == "-optimize",
          "zelkcaas.bat without -bsp2aas before the .bsp and -forcesidesvisible -optimize after");
    const bool fork = endsWith(arguments[0], kMbspcPath);
    checkDirectory(withoutSuffix(arguments[0], fork ? kMbspcPath : kBspcPath));
    check(undoubled(arguments[0]) == program,
          "zelkcaas.bat runs another bot area compiler than the one found");
    check(undoubled(arguments[2]) == bsp,
          "zelkcaas.bat is given another .bsp than the one its step's BSP script makes");
  }

 private:
  // One double-quoted argument after another, the first after `lead`, one space between them.
  static std::vector<std::string_view> quotedArguments(std::string_view text,
                                                       std::string_view lead) {
    ScriptReader reader(text);
    reader.expect(lead);
    std::vector<std::string_view> arguments;
    for (;;) {
      arguments.push_back(reader.field());
      reader.expect("\"");
      if (reader.atEnd()) break;
      reader.expect(" \"");
    }
    return arguments;
  }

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

  void checkDirectory(std::string_view escaped) const {
    check(escaped.empty() || (escaped.back() != '\\' && escaped.back() != '/'),
          "the directory and a path in it joined by more than one separator");
    const std::optional<std::string> directory = undoubled(escaped);
    check(directory.has_value(), "a lone % in the directory of a script");
    if (given_) {
      check(*directory == given_->gameDir,
            "a script names another directory than the one above the given map's "
            "korvadune\\maps");
      return;
    }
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
  void checkMapName(std::string_view escaped, bool launch) {
    const std::optional<std::string> map = undoubled(escaped);
    check(map.has_value(), "a lone % in the map name of a script");
    // Without an extension of its own the compiler would cut one off a dot elsewhere in the path.
    check(launch || endsInMapExtension(*map), "a map file that does not end in .map");
    if (launch) {
      check(map->find('\\') == std::string::npos, "+devmap names the map with a backslash");
      launchedMap_ = *map;
    }
    if (given_) {
      const std::string& name = given_->mapName;
      const std::string file = endsInMapExtension(name) ? name : name + std::string(kMapExtension);
      check(*map == (launch ? slashed(file.substr(0, file.size() - kMapExtension.size())) : file),
            "a script names other than the given map below korvadune\\maps, its parts joined by "
            "backslashes, with .map added when it had none, as a stem with / for \\ for the game");
      return;
    }
    check(map->size() <= MainFlow::kMaxMapName + (launch ? 0 : kMapExtension.size()),
          "map name longer than 255 characters");
    check(!hasWhitespace(*map), "map name with whitespace in a script");
    if (typed_ == nullptr) return;
    if (launch) {
      // The typed name less its ".map", or a typed name without one, every "\" a "/".
      const std::string& stem = *map;
      const auto less = [&stem](std::string_view tail) {
        return tail.empty() ? !endsInMapExtension(stem) : isMapExtension(tail);
      };
      check(typedAsWordEnd(slashedTyped_, stem, less),
            "+devmap names no typed map name less its .map, nor one without .map, with / for \\");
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
  std::string slashedTyped_;  // the typed input, every "\" a "/"
  std::optional<GivenMap> given_;
  std::string launchedMap_;
};

// A script host that only records, checking each script as it is written, and lets the holds,
// writes and runs that the input picks fail; a run that fails may also be one that Ctrl+C ended.
// The input also picks which compilers read are q3map2 and what the lookups find. It hears from
// the settings file what the dialogue stores and what the store reads back; from the command
// line's flow it is told the map given.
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
    if (!directory.empty() && !isRelative(directory)) expectCheck(directory);
  }
  // The settings file read back: on a later run its first word is checked next, unless it is
  // empty or relative. The store reads the file once, and later takes its further words.
  void settingsRead(const std::string& content, bool laterRun) {
    checkNothingPending();
    check(!settingsRead_, "the settings file read back twice");
    settingsRead_ = true;
    const std::string directory = firstStoredWord(content);
    if (laterRun && !directory.empty() && !isRelative(directory)) expectCheck(directory);
    // A word cut to nothing at a zero byte sets no directory.
    const std::string_view words = std::string_view(content).substr(0, content.find('\x1a'));
    for (std::size_t i = 0; i < words.size() && !directorySet_; ++i) {
      directorySet_ = !isWhitespace(static_cast<unsigned char>(words[i])) && words[i] != '\0' &&
                      (i == 0 || isWhitespace(static_cast<unsigned char>(words[i - 1])));
    }
  }
  // The command line names `map`, whose full path, when relative, is completed with
  // `workingFolder`; or, with `refused`, it was refused before any map was asked about.
  void expectGivenMap(const std::string& map, const std::string& workingFolder, bool refused,
                      RunChoice run) {
    givenMap_ = map;
    workingFolder_ = workingFolder;
    entry_ = refused ? Entry::kRefused : Entry::kLookUp;
    runChoice_ = run;
  }
  // A directory is checked right after it was stored or read back, and the BSP script is
  // written right after the compiler was read, before anything else.
  void checkNothingPending() const {
    check(due_.empty(),
          "a modification time or a bot area compiler's lookup due was not asked for next");
    check(!botLooked_, "the bot area compiler looked up other than right before a map's hold");
    check(!pendingCheck_, "a typed directory or the one read back on a later run went unchecked");
    check(!compilerRead_, "the compiler read other than right before a compile step's scripts");
  }
  // What must have happened once the run has ended.
  void checkEnd() const {
    checkNothingPending();
    check(!inStep_, "a step left open");
    check(liveHolds_ == 0, "a hold kept past the end of its step");
    check(!pendingBsp_,
          "runmap.bat written after a compile that did not complete, and no .bsp "
          "looked up before the game ran");
  }

  ScriptClaim holdScript(const std::string& name) override {
    checkNothingPending();
    checkEntered();
    check(!inStep_, "a script held while scripts run");
    // A hold that fails is in use by another run, or one the system cannot make.
    const bool fails = count();
    const bool inUse = fails && calls_ % 2 == 0;
    const bool launch = name == "runmap.bat";
    if (launch) {
      // A launch starts: the compile step before has let go of everything.
      check(liveHolds_ == 0, "a hold kept past the end of its step");
      check(runChoice_ != RunChoice::kNoRun, "the game started after --no-run");
      check(runChoice_ != RunChoice::kRun || compileCompleted(),
            "the game started after --run though the compile did not complete");
      check(runChoice_ != RunChoice::kRun || isLoadable(located_->mapName),
            "the game started after --run on a map whose name it cannot load");
      launchCompileCompleted_ = compileCompleted();
      launchClaim_.reset();
      launchWritten_ = launchRefused_ = false;
      launched_ = launchStep_ = true;
    } else {
      check(compiled_ && !launchStep_ && mapClaim_ && !stepInUse_ && !stepClosed_,
            "a script held outside a compile step's first holds: before the map was held, after "
            "the compiler read, a write, or a script or the map in use");
      check(isHeld(*mapClaim_), "a compile script held after the map was let go");
      // A preset's scripts: BSP, then fast vis or vis, then light after vis, then the bots' after
      // light where a bot area compiler was found.
      bool fits = false;
      switch (claims_.size()) {
        case 0:
          fits = name == "zelkcbsp.bat";
          break;
        case 1:
          fits = name == "zelkcfastvis.bat" || name == "zelkcvis.bat";
          break;
        case 2:
          fits = name == "zelkclight.bat" && claims_[1].name == "zelkcvis.bat";
          break;
        case 3:
          fits = name == kBotScript && stepBot_ && stepBot_->found;
          break;
        default:
          break;
      }
      check(fits,
            "scripts held other than as a preset's, in its order, or zelkcaas.bat held "
            "without a bot area compiler found");
    }
    if (inUse) {
      heldElsewhere_.insert(name);
      if (!launch) {
        // The preset stops, and the run fails.
        stepInUse_ = true;
        anyCompileFailed_ = true;
      }
      return {nullptr, true};
    }
    heldElsewhere_.erase(name);
    Claim claim{name, std::nullopt, {}, false};
    ScriptClaim result;
    if (!fails) {
      claim.hold = live_.size();
      live_.push_back(true);
      ++liveHolds_;
      result.hold = std::make_unique<Hold>(*this, *claim.hold);
    }
    if (launch) {
      launchClaim_ = std::move(claim);
    } else {
      claims_.push_back(std::move(claim));
    }
    return result;
  }
  // A compile step starts here, once the bot area compiler was looked up for a final preset: the
  // map file below the game's korvadune\maps is held before any script, until the step ends. In
  // use by another run, it stops the preset and fails the run.
  ScriptClaim holdMap(const std::string& path) override {
    check(due_.empty() && !pendingCheck_ && !compilerRead_ && !pendingBsp_,
          "the map held while a lookup, a time or a compiler read was due");
    checkEntered();
    check(!inStep_, "the map held while scripts run");
    check(liveHolds_ == 0, "a hold kept past the end of its step");
    if (located_) {
      check(path == located_->gameDir + std::string(kMapsPath) + located_->mapName,
            "another map held than the one given, below its game's korvadune\\maps");
    }
    claims_.clear();
    stepInUse_ = stepClosed_ = compileRefused_ = compileStopped_ = leakStopped_ = false;
    firstWriteTaken_ = launchStep_ = false;
    written_ = ranOk_ = 0;
    step_.reset();
    stemPath_.reset();
    mapClaim_.reset();
    stepBot_ = std::exchange(botLooked_, std::nullopt);
    stepBegun_ = compiled_ = true;
    heldMap_ = path;
    const bool fails = count();
    if (fails && calls_ % 2 == 0) {
      stepInUse_ = true;
      anyCompileFailed_ = true;
      return {nullptr, true};
    }
    mapClaim_ = Claim{path, std::nullopt, {}, false};
    ScriptClaim result;
    if (!fails) {
      mapClaim_->hold = live_.size();
      live_.push_back(true);
      ++liveHolds_;
      result.hold = std::make_unique<Hold>(*this, *mapClaim_->hold);
    }
    return result;
  }
  int writeScript(const std::string& name, const std::string& text) override {
    std::optional<CompilerKind> read = std::exchange(compilerRead_, std::nullopt);
    checkNothingPending();
    checkEntered();
    const bool fails = count();
    check(!inStep_, "a script written while scripts run");
    check(heldElsewhere_.count(name) == 0, "a script written while another run may hold it");
    if (name == "runmap.bat") {
      check(!read, "the compiler read, then other than the BSP script written");
      check(launchClaim_ && !launchWritten_, "runmap.bat written without holding it first");
      check(isHeld(*launchClaim_), "runmap.bat written after its hold was let go");
      launchWritten_ = true;
      launchRefused_ = fails;
      game_ = checker_.checkScript(name, text, nullptr);
      // The game finds an older .bsp or none: said before it starts.
      if (!fails && !launchCompileCompleted_) pendingBsp_ = true;
      return fails ? writeError() : 0;
    }
    // The scripts are written in the order held, the BSP script first: a new compile step starts
    // afresh, once the compiler was read for it.
    check(compiled_ && !stepInUse_ && written_ < claims_.size() && claims_[written_].name == name,
          "a compile script written that its step did not hold first, or out of the order held");
    Claim& claim = claims_[written_++];
    check(isHeld(claim) && isHeld(*mapClaim_),
          "a compile script written after its hold or the map's was let go");
    if (written_ == 1) {
      check(read.has_value(), "a compile step's scripts written without reading the compiler");
      step_ = std::move(read);
    } else {
      check(!read, "the compiler read, then other than the BSP script written");
    }
    if (name == kBotScript) {
      checkBotScript(text);
    } else {
      claim.map = checker_.checkScript(name, text, &*step_);
    }
    if (written_ == 1) {
      check(claim.map == heldMap_, "the scripts compile another map than the one held");
      // The map compiler writes what it makes beside the map, by the map file less ".map".
      stemPath_ = claim.map.substr(0, claim.map.size() - kMapExtension.size());
    }
    // What the step writes is dated from its first script written, while none failed before.
    if (!fails && !compileRefused_ && !firstWriteTaken_) due_.push_back({Due::kFirstWrite, name});
    if (!fails) writtenAt_[name] = static_cast<std::int64_t>(calls_);
    compileRefused_ = compileRefused_ || fails;
    anyCompileFailed_ = anyCompileFailed_ || fails;
    return fails ? writeError() : 0;
  }
  RunOutcome runCommand(const std::string& name) override {
    checkNothingPending();
    checkEntered();
    const bool fails = count();
    check(inStep_, "a script ran outside a step, where Ctrl+C would end the tool");
    const bool launch = name == "runmap.bat";
    if (launch) {
      check(launchWritten_ && !launchRefused_, "ran a script that could not be written");
      check(isHeld(*launchClaim_), "runmap.bat run after its hold was let go");
      check(!pendingBsp_,
            "runmap.bat run before the .bsp was looked up after a compile that "
            "did not complete");
    } else {
      check(compiled_ && !stepInUse_ && written_ == claims_.size(),
            "a compile script run before every script its step held was written");
      check(!compileRefused_, "ran a script that could not be written");
      // After a failed compile script only the launch or the next compile step may run.
      check(!compileStopped_, "a preset went on after a script failed");
      const auto next = std::find_if(claims_.begin(), claims_.end(),
                                     [](const Claim& claim) { return !claim.ran; });
      check(next != claims_.end() && next->name == name,
            "ran a command that is no script of the tool, or a compile script out of its step's "
            "order");
      check(isHeld(*next) && isHeld(*mapClaim_),
            "a compile script run after its hold or the map's was let go");
      for (auto before = claims_.begin(); before != next; ++before) {
        check(!isLive(*before), "a stage's script still held after the stage ended");
      }
      next->ran = true;
      thenPath_ = next->map;
    }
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
    const bool bots = name == kBotScript;
    if (!launch) {
      compileStopped_ = !outcome.succeeded() || keyNoted_;
      if (compileStopped_) anyCompileFailed_ = true;
      if (!compileStopped_ && !bots) ++ranOk_;
      // What a stage that succeeded makes, beside the map.
      if (outcome.succeeded()) {
        const std::string_view made = bots ? kAasExtension : kBspExtension;
        writtenAt_[*stemPath_ + std::string(made)] = static_cast<std::int64_t>(calls_);
      }
      // The bot area compiler ends with 0 even where it wrote nothing: only the times tell.
      if (!compileStopped_ && bots) {
        due_.push_back({Due::kFreshAas, *stemPath_ + std::string(kAasExtension)});
        due_.push_back({Due::kFreshBsp, *stemPath_ + std::string(kBspExtension)});
      }
    }
    // What the tool may look up now: the leak after a BSP run that succeeded; after an exit code
    // that no key explains, what the script needed, which for the bots' stage is nothing.
    next_ = Next::kNothing;
    if (keyNoted_) return outcome;
    if (outcome.ending == RunOutcome::Ending::kExited && outcome.code != 0) {
      if (bots) return outcome;
      if (launch) {
        next_ = Next::kGame;
        nextPath_ = game_;
        thenPath_ = compilerIn(gameDirOf(game_));
      } else {
        next_ = Next::kStageCompiler;
        nextPath_ = step_->path;
      }
    } else if (outcome.succeeded() && name == "zelkcbsp.bat") {
      next_ = Next::kLeak;
      nextPath_ = *stemPath_ + ".lin";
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
    // The line after a failed stage says the first thing the system can tell.
    check(next_ != Next::kStageMap && next_ != Next::kStageQ3map2,
          "after a failed stage, the map or, with no compiler, q3map2.exe beside it not looked up");
    check(due_.empty(), "the bots' stage ended and the .aas and .bsp not compared by their times");
    inStep_ = false;
    next_ = Next::kNothing;
    // A compile that completed without making the .aas looks whether the one there is older
    // than the new .bsp.
    if (!launchStep_ && compileCompleted() && claims_.back().name != kBotScript) {
      due_.push_back({Due::kStaleAas, *stemPath_ + std::string(kAasExtension)});
      due_.push_back({Due::kStaleBsp, *stemPath_ + std::string(kBspExtension)});
    }
  }
  bool interrupted() const override { return keyNoted_; }
  // Asked for the given map first; for the map compiler right after a directory was typed and
  // stored or read back on a later run, and for q3map2.exe beside it when it is missing; for the
  // .bsp after runmap.bat was written; for the bot area compiler before a compile step's holds
  // and after a compile without it that found the .aas older than the .bsp; and for what a run
  // lets the tool learn (see Next); nowhere else.
  PathState lookUp(const std::string& path) override {
    check(!compilerRead_, "a path looked up between the compiler's read and the scripts");
    if (!due_.empty()) {
      const Due due = due_.front();
      due_.pop_front();
      check(due.path == path && (due.what == Due::kStaleBspc || due.what == Due::kStaleMbspc),
            "a stale .aas found and the bot area compiler not looked up, or not as bspc.exe "
            "then mbspc.exe beside the map compiler, or something else asked for first");
      const bool missing = count();
      if (missing && due.what == Due::kStaleBspc) {
        due_.push_back({Due::kStaleMbspc, gameDirOf(path, kBspcPath) + std::string(kMbspcPath)});
      }
      return missing ? PathState::kMissing : PathState::kFile;
    }
    if (entry_ != Entry::kNotGiven && entry_ != Entry::kEntered) {
      check(entry_ == Entry::kLookUp && path == givenMap_,
            "a path looked up before the given map, or the map looked up other than as given, "
            "or twice, or after a refusal");
      const bool missing = count();
      entry_ = missing ? Entry::kRefused : Entry::kFullPath;
      return missing ? PathState::kMissing : PathState::kFile;
    }
    if (pendingCheck_) {
      check(path == *pendingCheck_,
            "a typed directory or the one read back checked elsewhere than at its compiler, and "
            "then at q3map2.exe beside it when that is missing");
      const bool missing = count();
      pendingCheck_ = missing ? std::exchange(thenCheck_, std::nullopt) : std::nullopt;
      thenCheck_.reset();
      return missing ? PathState::kMissing : PathState::kFile;
    }
    if (pendingBsp_) {
      check(isBspLookedFor(path),
            "after runmap.bat was written, a path looked up other than the .bsp that the game "
            "will look for");
      pendingBsp_ = false;
      if (count()) return PathState::kMissing;
      // Whether this compile wrote it: the game starts on it either way.
      due_.push_back({Due::kLaunchBsp, path});
      return PathState::kFile;
    }
    if (!inStep_ && lookUpBots(path))
      return botLooked_->found ? PathState::kFile : PathState::kMissing;
    check(inStep_ && next_ != Next::kNothing,
          "a path looked up where the tool can learn nothing from it: not right after a "
          "directory was typed or read back, a BSP run, a run that exited with a code, or "
          "runmap.bat written after a compile that did not complete, or once more");
    const Next now = std::exchange(next_, Next::kNothing);
    const bool answer = count();
    switch (now) {
      case Next::kLeak: {
        check(path == nextPath_, "a leak file looked for other than the map file's stem and .lin");
        // With vis to follow, the preset stops there and the compile fails.
        compileStopped_ = answer;
        leakStopped_ = answer && claims_.size() > 1;
        anyCompileFailed_ = anyCompileFailed_ || leakStopped_;
        return answer ? PathState::kFile : PathState::kMissing;
      }
      case Next::kStageCompiler: {
        check(path == nextPath_,
              "after a failed stage, another compiler looked for than its step's scripts run");
        // Only a compiler that is there can have failed on the map; one that is missing may
        // stand beside it by q3map2's own name.
        next_ = answer ? Next::kStageQ3map2 : Next::kStageMap;
        nextPath_ =
            answer ? gameDirOf(step_->path, kToolPath) + std::string(kQ3map2Path) : thenPath_;
        break;
      }
      case Next::kStageMap:
        check(path == nextPath_, "after a failed stage, a map looked for other than its script's");
        break;
      case Next::kStageQ3map2:
        check(path == nextPath_,
              "after a failed stage with no compiler, other than q3map2.exe beside it looked for");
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
  // Asked for the first script a compile step wrote while none failed, until one is told; for
  // the .aas and then the .bsp after the bots' stage succeeded, and likewise after a compile
  // that completed without it; for the .bsp the launch after a compile that did not complete
  // found. A file has the time of the call that wrote it in this run, else one long ago; the
  // input makes some times unknown, or later than any call, as another program's write.
  std::optional<std::int64_t> modifiedTime(const std::string& path) override {
    checkEntered();
    check(!due_.empty() && due_.front().path == path && due_.front().what <= Due::kLaunchBsp,
          "a modification time asked for other than a compile's first script written, the .aas "
          "then the .bsp after a compile, or the .bsp the launch found, or once more");
    const Due due = due_.front();
    due_.pop_front();
    const bool fails = count();
    std::optional<std::int64_t> time;
    if (!fails) {
      const auto written = writtenAt_.find(path);
      time = written == writtenAt_.end() ? kLongAgo : written->second;
    } else if (calls_ % 2 != 0) {
      time = kLater;
    }
    switch (due.what) {
      case Due::kFirstWrite:
        firstWriteTaken_ = time.has_value();
        break;
      case Due::kFreshAas:
      case Due::kStaleAas:
        aasTime_ = time;
        break;
      case Due::kFreshBsp:
        // An .aas older than the .bsp, or either not told, was not made by this compile.
        if (aasTime_ && time && *aasTime_ >= *time) {
          ++ranOk_;
        } else {
          compileStopped_ = anyCompileFailed_ = true;
        }
        break;
      case Due::kStaleBsp:
        // A final compile's step has already looked for a bot area compiler.
        if (aasTime_ && time && *aasTime_ < *time && claims_.size() < 3) {
          due_.push_back(
              {Due::kStaleBspc, gameDirOf(step_->path, kToolPath) + std::string(kBspcPath)});
        }
        break;
      default:
        break;
    }
    return time;
  }
  std::optional<FolderId> folderId(const std::string& /*path*/) override {
    checkNothingPending();
    checkEntered();
    return std::nullopt;
  }
  // The given map's full path, asked for once it was found a file: as given when it starts at a
  // root, else in the working folder.
  std::optional<std::string> fullPath(const std::string& path) override {
    check(entry_ == Entry::kFullPath && path == givenMap_,
          "a full path asked for other than the given map's, before it was looked up, or twice");
    if (count()) {
      entry_ = Entry::kRefused;
      return std::nullopt;
    }
    const bool rooted = !path.empty() && !isRelative(path);
    const std::string full = rooted ? path : workingFolder_ + "\\" + path;
    located_ = givenMapIn(full);
    entry_ = located_ ? Entry::kEnter : Entry::kRefused;
    return full;
  }
  // The given map's maps folder, entered once its full path was known.
  bool enterFolder(const std::string& path) override {
    check(entry_ == Entry::kEnter && path == located_->mapsFolder,
          "a folder entered other than the maps folder of the given map's full path, before that "
          "was asked for, or twice");
    if (count()) {
      entry_ = Entry::kRefused;
      return false;
    }
    entry_ = Entry::kEntered;
    checker_.expectGivenMap(*located_);
    directorySet_ = !located_->gameDir.empty();
    return true;
  }
  // Asked only for q3map2's mark in the map compiler, once the compile step's scripts are held
  // and right before they are written, which the next write checks; the input picks the answer.
  bool fileHolds(const std::string& path, std::string_view text) override {
    checkNothingPending();
    checkEntered();
    check(!inStep_, "the compiler read while scripts run");
    check(text == "-fs_basepath", "the compiler read for other than q3map2's mark");
    check(endsWith(path, kToolPath), "a file other than the map compiler read");
    check(compiled_ && !launchStep_ && !claims_.empty() && !stepInUse_ && !stepClosed_,
          "the compiler read before its step's scripts were held, after one was in use, or twice");
    check(isHeld(*mapClaim_), "the compiler read after the map was let go");
    // Light makes a compile final, and only a final one makes the bots' file.
    const bool final = claims_.size() >= 3;
    check(final == stepBot_.has_value(),
          "the bot area compiler looked up before the holds of other than a final compile, or "
          "not before those of a final one");
    check(!stepBot_ || stepBot_->found.has_value() == (claims_.size() == 4),
          "a final compile with a bot area compiler found that does not hold zelkcaas.bat");
    check(!stepBot_ || stepBot_->dir == gameDirOf(path, kToolPath),
          "the bot area compiler looked up in another tools folder than the map compiler");
    stepClosed_ = true;
    compilerRead_ = CompilerKind{path, count()};
    return compilerRead_->q3map2;
  }

  bool anyCompileFailed() const { return anyCompileFailed_; }
  // The last compile step held, wrote and ran every script of its preset, which did not stop.
  bool compileCompleted() const {
    return compiled_ && !stepInUse_ && !compileRefused_ && !leakStopped_ && !claims_.empty() &&
           ranOk_ == claims_.size();
  }
  bool launched() const { return launched_; }
  // The command line or the map given on it was refused.
  bool givenMapRefused() const { return entry_ == Entry::kRefused; }
  // The given map's name below its korvadune\maps, once its folder was entered.
  const std::string& givenMapName() const { return located_->mapName; }

 private:
  static constexpr unsigned kFailureBits = 5;

  // What a lookup may be for, at most once each, the next one set by the answer.
  enum class Next {
    kNothing,
    kLeak,
    kStageCompiler,
    kStageMap,
    kStageQ3map2,
    kGame,
    kGameCompiler
  };
  // How far a map given on the command line has come; kNotGiven in the dialogue.
  enum class Entry { kNotGiven, kLookUp, kFullPath, kEnter, kEntered, kRefused };

  // What the tool must ask for next, in this order, before anything else.
  struct Due {
    enum What {
      // Modification times.
      kFirstWrite,
      kFreshAas,
      kFreshBsp,
      kStaleAas,
      kStaleBsp,
      kLaunchBsp,
      // Lookups.
      kStaleBspc,
      kStaleMbspc
    };
    What what;
    std::string path;
  };
  // The bot area compiler as looked up before a compile step's holds.
  struct BotLookup {
    std::string dir;                   // the game directory whose tools folder was looked in
    std::optional<std::string> found;  // the path that is a file
    bool forked = false;               // mbspc.exe looked for after bspc.exe
  };
  static constexpr std::int64_t kLongAgo = 0;
  static constexpr std::int64_t kLater = std::int64_t{1} << 40;

  // A script this run tried to hold and another run did not.
  struct Claim {
    std::string name;
    std::optional<std::size_t> hold;  // its hold by number; nothing when the system had none
    std::string map;                  // for a compile script written, the map it names
    bool ran;
  };

  // Tells the host when the flow lets go of it.
  class Hold final : public ScriptHold {
   public:
    Hold(CheckingScriptHost& host, std::size_t number) : host_(host), number_(number) {}
    ~Hold() override { host_.release(number_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    CheckingScriptHost& host_;
    std::size_t number_;
  };

  void release(std::size_t number) {
    check(live_[number], "a hold let go twice");
    if (mapClaim_ && mapClaim_->hold == number) {
      check(std::none_of(claims_.begin(), claims_.end(),
                         [this](const Claim& claim) { return isLive(claim); }),
            "the map let go before its step's scripts");
    }
    live_[number] = false;
    --liveHolds_;
  }
  bool isLive(const Claim& claim) const { return claim.hold && live_[*claim.hold]; }
  // Usable: held, or the system could not hold it.
  bool isHeld(const Claim& claim) const { return !claim.hold || live_[*claim.hold]; }

  // Before the map given on the command line has its folder, or after it was refused, nothing
  // is held, read, written or run.
  void checkEntered() const {
    check(entry_ == Entry::kNotGiven || entry_ == Entry::kEntered,
          "the host used before the given map's folder was entered, or after a refusal");
  }
  void expectCheck(const std::string& directory) {
    pendingCheck_ = compilerIn(directory);
    thenCheck_ = q3map2In(directory);
  }

  // The directory of a program's path that the scripts name.
  static std::string gameDirOf(const std::string& path, std::string_view program = kGamePath) {
    return path.substr(0, path.size() - program.size());
  }
  // The .bsp beside the map that runmap.bat names: the stem of the map the compile step wrote,
  // as that had it; without one, a stem that the game's name is with / for \.
  bool isBspLookedFor(const std::string& path) const {
    if (stemPath_) return path == *stemPath_ + std::string(kBspExtension);
    const std::string maps = gameDirOf(game_) + std::string(kMapsPath);
    if (path.compare(0, maps.size(), maps) != 0 || !endsWith(path, kBspExtension) ||
        path.size() < maps.size() + kBspExtension.size()) {
      return false;
    }
    const std::string stem =
        path.substr(maps.size(), path.size() - maps.size() - kBspExtension.size());
    return slashed(stem) == checker_.launchedMap();
  }

  // Before a compile step's holds, a final preset looks for bspc.exe and then, when that is no
  // file, mbspc.exe beside it; which preset it is shows only at the holds. False for another
  // path.
  bool lookUpBots(const std::string& path) {
    if (!botLooked_) {
      if (!endsWith(path, kBspcPath)) return false;
      botLooked_ = BotLookup{gameDirOf(path, kBspcPath), std::nullopt, false};
    } else {
      check(!botLooked_->found && !botLooked_->forked &&
                path == botLooked_->dir + std::string(kMbspcPath),
            "after bspc.exe, other than mbspc.exe beside it looked up before the map's hold, or "
            "when bspc.exe was found");
      botLooked_->forked = true;
    }
    if (!count()) botLooked_->found = path;
    return true;
  }
  void checkBotScript(const std::string& text) const {
    checker_.checkBotScript(text, *stepBot_->found, *stemPath_ + std::string(kBspExtension));
  }

  int writeError() const {
    constexpr int kErrors[] = {EACCES, ENOSPC, EISDIR};
    return kErrors[calls_ % std::size(kErrors)];
  }

  // Counts one hold, write, run or lookup; true when the input makes it fail.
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
  std::optional<std::string> pendingCheck_;   // the path that must be looked up next
  std::optional<std::string> thenCheck_;      // the one that must follow when that is missing
  std::optional<CompilerKind> compilerRead_;  // read, its step's BSP script not yet written
  std::optional<CompilerKind> step_;          // read for the last compile step
  std::string game_;                          // the game the last runmap.bat starts
  Next next_ = Next::kNothing;
  std::string nextPath_;  // the path of the lookup allowed next
  std::string thenPath_;  // the one that may follow it, as the answer decides
  bool keyNoted_ = false;
  bool anyCompileFailed_ = false;

  // Holds by number: true while held.
  std::vector<bool> live_;
  std::size_t liveHolds_ = 0;
  std::set<std::string> heldElsewhere_;  // scripts in use by another run when last tried

  // The last compile step.
  bool compiled_ = false;
  std::vector<Claim> claims_;            // its scripts, in its preset's order
  bool stepInUse_ = false;               // a script was in use: nothing is read, written or run
  bool stepClosed_ = false;              // the compiler was read: no more holds
  std::size_t written_ = 0;              // its scripts written so far
  std::size_t ranOk_ = 0;                // its scripts that ran and succeeded with no key noted
  std::optional<std::string> stemPath_;  // its map's path less ".map", once written
  bool compileRefused_ = false;
  bool compileStopped_ = false;
  bool leakStopped_ = false;

  std::optional<Claim> mapClaim_;        // its map, held or not held by the system
  std::string heldMap_;                  // the map file it tried to hold
  std::optional<BotLookup> stepBot_;     // the bot area compiler looked up before its holds
  bool firstWriteTaken_ = false;         // a time was told for a script it wrote
  std::optional<std::int64_t> aasTime_;  // the .aas's last told time
  std::deque<Due> due_;
  std::map<std::string, std::int64_t> writtenAt_;  // files by the call that wrote them
  std::optional<BotLookup> botLooked_;             // looked up, the next map not yet held

  // The last launch.
  bool launchStep_ = false;  // begun since the last compile step; the step is the launch's
  bool launched_ = false;
  std::optional<Claim> launchClaim_;
  bool launchWritten_ = false;
  bool launchRefused_ = false;
  bool launchCompileCompleted_ = false;  // the compile before it completed
  bool pendingBsp_ = false;              // the .bsp must be looked up before the game runs

  // A map given on the command line.
  Entry entry_ = Entry::kNotGiven;
  RunChoice runChoice_ = RunChoice::kAsk;
  std::string givenMap_;
  std::string workingFolder_;
  std::optional<GivenMap> located_;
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

bool isControl(char ch) {
  return static_cast<unsigned char>(ch) < 0x20 || ch == '\x7f';
}

// The command line read as the tool reads its own, and for a map or a refusal the flow that
// compiles a map given there.
void runCommandLine(const Case& c) {
  const CommandLine line = readCommandLine(c.arguments);
  // The dialogue and the answers to --help and --version take other ways.
  if (line.kind != CommandLine::Kind::kMap && line.kind != CommandLine::Kind::kRefused) return;
  const bool refusedLine = line.kind == CommandLine::Kind::kRefused;
  check(!line.pack || line.run == RunChoice::kAsk, "--pack taken with --run or --no-run");
  // Packing is driven elsewhere.
  if (line.pack && !refusedLine) return;
  if (!refusedLine) {
    // Options may stand on either side of the map, and "--" ends them.
    bool optionsEnded = false;
    bool named = false;
    for (const Argument& argument : c.arguments) {
      named = named || (argument.text == line.map && (optionsEnded || argument.text[0] != '-'));
      optionsEnded = optionsEnded || argument.text == "--";
    }
    check(named, "the map taken is no argument of the command line, or an option before --");
    check(endsInMapExtension(line.map), "a map taken whose name does not end in .map");
  }
  const std::size_t length = c.input.size() + 1;
  BoundedInput in(c.input, c.interactive, kFetchesPerByte * length + 16);
  BoundedOutput out(kOutputPerByte * length + kFixedAllowance);
  BoundedOutput err(kFixedAllowance, true);
  Console console(in, out);
  CheckingScriptHost host(nullptr, c.failures,
                          kScriptCallsPerByte * length + kCommandLineScriptCalls);
  host.expectGivenMap(line.map, c.workingFolder, refusedLine, line.run);
  // No game folders: the run note after a stop finds no .bsp elsewhere, which the host checks.
  FakeGameFiles files;
  GivenMapFlow flow(console, err, host, files);
  const int status = flow.run(line);
  host.checkEnd();
  if (host.givenMapRefused()) {
    check(status == 2, "a refused command line or map ended with an exit status other than 2");
    check(out.written() == 0, "a refusal printed on standard output");
    // One line, whatever the arguments hold, and in the tool's own window the wait for Enter.
    const std::string_view text = err.text();
    const std::size_t end = text.find("\r\n");
    check(text.substr(0, kProgramLead.size()) == kProgramLead && end != std::string_view::npos,
          "a refusal that is no line on standard error led by the program's name");
    check(std::none_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), isControl),
          "a refusal's line broken by a control character");
    const std::string_view after = text.substr(end + 2);
    check(after.empty() || (c.interactive && after == kPressEnter),
          "more than the refusal's line on standard error");
    return;
  }
  check(status == 0 || status == 1, "a given map's compile ended with a status other than 0 and 1");
  check(err.written() == 0, "standard error written though nothing was refused");
  check(!host.anyCompileFailed() || status == 1, "a failed compile left the run successful");
  check(!host.compileCompleted() || status == 0, "a completed compile failed the run");
  check(line.run != RunChoice::kRun || !host.compileCompleted() ||
            !isLoadable(host.givenMapName()) || host.launched(),
        "--run after a completed compile of a map the game can load started no game");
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
  if (c.commandLine) {
    runCommandLine(c);
    return 0;
  }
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
    FakeGameFiles files;
    MainFlow flow(console, err, settings, host, files);
    const int status = flow.run();
    host.checkEnd();
    check(status == 0 || status == 1, "an exit status other than 0 and 1");
    check(!host.anyCompileFailed() || status == 1, "a failed compile left the run successful");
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
