#include "console/console.h"
#include "console/console_streams.h"
#include "flow/command_line.h"
#include "flow/main_flow.h"
#include "scripts/script_host.h"
#include "settings/game_dir_store.h"
#include "settings/settings_file.h"

int main(int argc, char* argv[]) {
  if (argc > 1) {
    // Answered before the console's streams exist, which may open the null device.
    DirectOutput out(DirectOutput::Stream::kOutput);
    DirectOutput err(DirectOutput::Stream::kError);
    return answerArguments(argc, argv, out, err);
  }
  StandardInput in;
  StandardOutput out;
  DirectOutput err(DirectOutput::Stream::kError);
  Console console(in, out);
  DiskSettingsFile settings(GameDirStore::kFileName);
  SystemScriptHost host;
  MainFlow flow(console, err, settings, host);
  return flow.run();
}
