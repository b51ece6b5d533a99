#pragma once

class OutputStream;

// Answers a command line of at least one argument, in place of the dialogue. --version prints
// the version and --help, -h or /? the usage, to `out`, and the exit code is 0; any other
// argument, or a second one, gets one line on `err` that names it, and 2. Printed line feeds go
// out as CR LF, as on the console. Touches nothing but the two streams.
int answerArguments(int argc, const char* const argv[], OutputStream& out, OutputStream& err);
