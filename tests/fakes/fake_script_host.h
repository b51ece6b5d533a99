#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scripts/script_host.h"

// Keeps the scripts in memory and records every hold and its release, write, run, step, file read
// and path looked up, with the file's text at each run. A run succeeds unless `outcomes` names
// another ending for its script. A key is noted during the runs of the scripts in
// `interruptedDuring`, or whenever a hook sets `keyNoted`. Scripts in `heldElsewhere` are in use
// by another run; those in `unholdable` the system cannot hold; maps go there by their paths.
class FakeScriptHost final : public ScriptHost {
 public:
  struct Run {
    std::string name;
    std::string text;  // empty when the file did not exist
  };

  ScriptClaim holdScript(const std::string& name) override {
    events.push_back("hold " + name);
    if (heldElsewhere.count(name) != 0) return {nullptr, true};
    if (unholdable.count(name) != 0) return {};
    return {std::make_unique<Hold>(events, name), false};
  }

  ScriptClaim holdMap(const std::string& path) override {
    events.push_back("hold map " + path);
    if (heldElsewhere.count(path) != 0) return {nullptr, true};
    if (unholdable.count(path) != 0) return {};
    return {std::make_unique<Hold>(events, "map " + path), false};
  }

  int writeScript(const std::string& name, const std::string& text) override {
    events.push_back("write " + name);
    if (const auto error = unwritable.find(name); error != unwritable.end()) return error->second;
    files[name] = text;
    if (onWrite) onWrite(name);
    return 0;
  }
  RunOutcome runCommand(const std::string& name) override {
    events.push_back("run " + name);
    const auto found = files.find(name);
    runs.push_back({name, found == files.end() ? std::string() : found->second});
    if (interruptedDuring.count(name) != 0) keyNoted = true;
    if (onRun) onRun(name);
    const auto outcome = outcomes.find(name);
    return outcome == outcomes.end() ? RunOutcome{} : outcome->second;
  }
  void beginStep() override {
    events.emplace_back("begin step");
    keyNoted = false;
  }
  void endStep() override { events.emplace_back("end step"); }
  bool interrupted() const override { return keyNoted; }
  PathState lookUp(const std::string& path) override {
    lookedUp.push_back(path);
    if (onLookUp) onLookUp(path);
    const auto found = paths.find(path);
    return found == paths.end() ? PathState::kUnknown : found->second;
  }
  std::optional<FolderId> folderId(const std::string& path) override {
    const auto found = folders.find(path);
    if (found == folders.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::int64_t> modifiedTime(const std::string& path) override {
    const auto found = times.find(path);
    if (found == times.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> fullPath(const std::string& path) override {
    const auto found = fullPaths.find(path);
    if (found == fullPaths.end()) return path;
    return found->second;
  }
  bool enterFolder(const std::string& path) override {
    events.push_back("enter " + path);
    return refusedFolders.count(path) == 0;
  }
  bool fileHolds(const std::string& path, std::string_view text) override {
    events.push_back("read " + path);
    const auto found = programs.find(path);
    return found != programs.end() && found->second.find(text) != std::string::npos;
  }

  std::set<std::string> heldElsewhere;
  std::set<std::string> unholdable;
  std::map<std::string, std::string> files;  // text as written, line feeds not yet CR LF
  std::map<std::string, int> unwritable;     // the error number that writing each gives
  std::map<std::string, RunOutcome> outcomes;
  std::set<std::string> interruptedDuring;
  bool keyNoted = false;
  // What the system says of other paths, such as a leak file; it cannot tell of the rest.
  std::map<std::string, PathState> paths;
  std::map<std::string, FolderId> folders;    // folders by the paths that name them
  std::map<std::string, std::int64_t> times;  // modification times of regular files
  // Full paths by the paths given; a path not here is its own, and with nullopt has none.
  std::map<std::string, std::optional<std::string>> fullPaths;
  std::set<std::string> refusedFolders;         // folders that cannot be entered
  std::map<std::string, std::string> programs;  // the bytes of files read by their paths
  std::vector<std::string> events;
  std::vector<Run> runs;
  std::vector<std::string> lookedUp;
  std::function<void(const std::string&)> onRun;
  std::function<void(const std::string&)> onWrite;
  std::function<void(const std::string&)> onLookUp;

 private:
  // Notes its release in the events of the host that gave it.
  class Hold final : public ScriptHold {
   public:
    Hold(std::vector<std::string>& events, std::string name)
        : events_(events), name_(std::move(name)) {}
    ~Hold() override { events_.push_back("release " + name_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    std::vector<std::string>& events_;
    std::string name_;
  };
};
