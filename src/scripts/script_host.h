#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What became of one run of the command interpreter.
struct RunOutcome {
  enum class Ending { kExited, kSignalled, kNoInterpreter };

  Ending ending = Ending::kExited;
  std::int32_t code = 0;  // the exit code, or the number of the signal

  bool succeeded() const { return ending == Ending::kExited && code == 0; }
};

// A folder as the file system knows it: two paths that name the same folder give equal ids.
struct FolderId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;

  bool operator==(const FolderId& other) const {
    return volume == other.volume && index == other.index;
  }
};

// What the system says of a path.
enum class PathState {
  kFile,
  // Nothing is there, or a folder stands where a program or a file would be.
  kMissing,
  // Anything else: no access, a link loop, a name too long. Nothing may be claimed of it.
  kUnknown,
};

// A script or a map held against the other runs of the tool: while this lives, none of them
// writes the script or compiles the map. The system lets go of it with the process, however that
// ends.
class ScriptHold {
 public:
  virtual ~ScriptHold() = default;
};

// The byte that a hold locks: far beyond the end of any script, so that the command interpreter,
// which reads a held script, never meets the lock.
constexpr std::uint64_t kHeldByte = std::uint64_t{1} << 62U;

// What came of trying to hold a script.
struct ScriptClaim {
  std::unique_ptr<ScriptHold> hold;  // null when the script is not held
  bool inUse = false;                // another run of the tool holds it
};

// Looks at the paths that the scripts name, as the interpreter reads them from a script: on
// Windows their bytes are in the console's code page.
class PathLookup {
 public:
  virtual ~PathLookup() = default;
  virtual PathState lookUp(const std::string& path) = 0;
};

// Where the scripts live and run: files of the working directory, the command interpreter, and
// the paths that the scripts name.
class ScriptHost : public PathLookup {
 public:
  // Holds the script `name` of the working directory, creating it empty when it is missing. Where
  // the system cannot hold it for another reason than another run's hold (a file system without
  // locks, a folder in its place), the claim holds nothing and is not in use.
  virtual ScriptClaim holdScript(const std::string& name) = 0;
  // Holds the map file at `path` in the same way, but only where it exists: nothing is created,
  // and a map editor may still save it meanwhile.
  virtual ScriptClaim holdMap(const std::string& path) = 0;
  // Creates or empties the file and writes `text` with each line feed stored as CR LF. 0 when the
  // open, every write and the close succeeded, else the system's error number.
  virtual int writeScript(const std::string& name, const std::string& text) = 0;
  // Hands the bare file name as the whole command line to the command interpreter and waits
  // until it has ended.
  virtual RunOutcome runCommand(const std::string& name) = 0;
  // From beginStep to endStep, Ctrl+C and Ctrl+Break reach the programs that run as usual but do
  // not end the tool; they are only noted, by the end of the run during which they came. A key
  // the tool was started to ignore stays ignored.
  virtual void beginStep() = 0;
  virtual void endStep() = 0;
  // True once such a key was noted since beginStep.
  virtual bool interrupted() const = 0;
  // The folder that `path` names; nothing when it is no folder or cannot be opened.
  virtual std::optional<FolderId> folderId(const std::string& path) = 0;
  // When the regular file at `path` was last written, on the clock of its file system, in units
  // that only compare with each other; nothing when it is no regular file or cannot be told.
  virtual std::optional<std::int64_t> modifiedTime(const std::string& path) = 0;
  // `path` from a root, as the system completes a path relative to the working directory, with
  // "." and ".." taken out by name. Nothing when the system cannot tell it, or (Windows) when a
  // letter of it has no place in the console's code page.
  virtual std::optional<std::string> fullPath(const std::string& path) = 0;
  // Makes the folder `path` the working directory; false when the system refuses.
  virtual bool enterFolder(const std::string& path) = 0;
  // True when `path` names a regular file whose bytes hold `text`. Nothing else is read: a
  // device or a pipe there is never waited on. A file that cannot be read holds nothing.
  virtual bool fileHolds(const std::string& path, std::string_view text) = 0;
};

// Keeps a step of the host open for its scope: from before the first script until after the
// last, so that a key that reaches the tool late does not end it either.
class ScriptStep {
 public:
  explicit ScriptStep(ScriptHost& host) : host_(host) { host_.beginStep(); }
  ~ScriptStep() { host_.endStep(); }
  ScriptStep(const ScriptStep&) = delete;
  ScriptStep& operator=(const ScriptStep&) = delete;

 private:
  ScriptHost& host_;
};

// The working directory, the system's command interpreter and its console.
class SystemScriptHost final : public ScriptHost {
 public:
  ScriptClaim holdScript(const std::string& name) override;
  ScriptClaim holdMap(const std::string& path) override;
  int writeScript(const std::string& name, const std::string& text) override;
  RunOutcome runCommand(const std::string& name) override;
  void beginStep() override;
  void endStep() override;
  bool interrupted() const override;
  PathState lookUp(const std::string& path) override;
  std::optional<FolderId> folderId(const std::string& path) override;
  std::optional<std::int64_t> modifiedTime(const std::string& path) override;
  std::optional<std::string> fullPath(const std::string& path) override;
  bool enterFolder(const std::string& path) override;
  bool fileHolds(const std::string& path, std::string_view text) override;
};
