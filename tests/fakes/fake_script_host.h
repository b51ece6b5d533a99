#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scripts/script_host.h"

// Keeps the scripts in memory and records every run, with the file's text at that moment. A run
// succeeds unless `outcomes` names another ending for its script.
class FakeScriptHost final : public ScriptHost {
 public:
  struct Run {
    std::string name;
    std::string text;  // empty when the file did not exist
  };

  void writeScript(const std::string& name, const std::string& text) override {
    events.push_back("write " + name);
    if (unwritable.count(name) == 0) files[name] = text;
  }
  RunOutcome runCommand(const std::string& name) override {
    events.push_back("run " + name);
    const auto found = files.find(name);
    runs.push_back({name, found == files.end() ? std::string() : found->second});
    if (onRun) onRun(name);
    const auto outcome = outcomes.find(name);
    return outcome == outcomes.end() ? RunOutcome{} : outcome->second;
  }

  std::map<std::string, std::string> files;  // text as written, line feeds not yet CR LF
  std::set<std::string> unwritable;
  std::map<std::string, RunOutcome> outcomes;
  std::vector<std::string> events;
  std::vector<Run> runs;
  std::function<void(const std::string&)> onRun;
};
