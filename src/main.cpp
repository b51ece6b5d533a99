#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_streams.h"
#include "flow/command_line.h"
#include "flow/given_map_flow.h"
#include "flow/main_flow.h"
#include "pack/game_files.h"
#include "scripts/script_host.h"
#include "settings/game_dir_store.h"
#include "settings/settings_file.h"

namespace {

int start(const std::vector<Argument>& arguments) {
  const CommandLine line = readCommandLine(arguments);
  if (line.kind == CommandLine::Kind::kAnswer) {
    // Answered before the console's streams exist, which may open the null device.
    DirectOutput out(DirectOutput::Stream::kOutput);
    writeTranslated(out, line.text);
    return 0;
  }
  StandardInput in;
  StandardOutput out;
  DirectOutput err(DirectOutput::Stream::kError);
  Console console(in, out);
  SystemScriptHost host;
  SystemGameFiles files;
  if (line.kind == CommandLine::Kind::kDialogue) {
    DiskSettingsFile settings(GameDirStore::kFileName);
    MainFlow flow(console, err, settings, host, files);
    return flow.run();
  }
  GivenMapFlow flow(console, err, host, files);
  return flow.run(line);
}

}  // namespace

#ifdef _WIN32
// Wide, so that a map's path keeps the letters that the ANSI code page lacks.
int wmain(int argc, wchar_t* argv[]) {
  return start(consoleArguments(argc, argv));
}
#else
int main(int argc, char* argv[]) {
  std::vector<Argument> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back({argv[i]});
  return start(arguments);
}
#endif
