#pragma once

#include <cstdint>
#include <string>

// What became of one run of the command interpreter.
struct RunOutcome {
  enum class Ending { kExited, kSignalled, kNoInterpreter };

  Ending ending = Ending::kExited;
  std::int32_t code = 0;  // the exit code, or the number of the signal

  bool succeeded() const { return ending == Ending::kExited && code == 0; }
};

// Where the scripts live and run: files of the working directory and the command interpreter.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Creates or empties the file, writes `text` with each line feed stored as CR LF and closes
  // it. Failures are not reported; the text is then lost.
  virtual void writeScript(const std::string& name, const std::string& text) = 0;
  // Hands the bare file name as the whole command line to the command interpreter and waits
  // until it has ended.
  virtual RunOutcome runCommand(const std::string& name) = 0;
};

// The working directory and the system's command interpreter.
class SystemScriptHost final : public ScriptHost {
 public:
  void writeScript(const std::string& name, const std::string& text) override;
  RunOutcome runCommand(const std::string& name) override;
};
