#!/usr/bin/env bash
# Not a test: measures how the release build of the tool compares with a C program that only
# prints the first menu. Runs both many times, interleaved, and prints the median start-to-exit
# time ratio and the peak-memory (maximum resident set) ratio. Goal: at most 1.2 and 1.5.
#
#   VMC_BENCH_RUNS  runs of each program (default 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${VMC_BENCH_RUNS:-1000}"
bash dev/install-packages.sh cmake g++ make python3
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

out=build/benchmark
mkdir -p "$out"
gcc -O2 -o "$out/first_menu" -x c - <<'EOF'
#include <stdio.h>
int main(void) {
  fputs("Which action would you like to perform?\r\n1 - Compile a map\r\n2 - Change Q3A dir\r\n"
        "Which num?: ", stdout);
  return 0;
}
EOF
# Runs one program once and prints its start-to-exit nanoseconds and peak memory in KiB. Small
# and static on purpose: Linux counts the memory of the process that forks the measured one
# into its peak, so a Python parent would swamp the figures.
gcc -O2 -static -o "$out/measure" -x c - <<'EOF'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(argv[1], O_RDONLY), out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    execl(argv[2], argv[2], (char*)0);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  long long ns = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
  printf("%lld %ld\n", ns, usage.ru_maxrss);
  return 0;
}
EOF

python3 - "$runs" "$PWD/$out/measure" "$PWD/$out/first_menu" "$PWD/build/release/vantorm-map-compiler" <<'EOF'
import os, statistics, subprocess, sys, tempfile
runs, measure, menu, tool = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
with tempfile.TemporaryDirectory() as folder:
    # A later run: the settings file is there; compile menu, then 0 quits.
    with open(os.path.join(folder, "zelkdir.dat"), "wb") as f:
        f.write(b"C:\\Games\\Quake*III*Arena")
    typed = os.path.join(folder, "typed")
    with open(typed, "wb") as f:
        f.write(b"1\nmymap\n0\n")
    figures = {menu: [], tool: []}
    for i in range(runs + 20):
        for program in ((menu, tool) if i % 2 == 0 else (tool, menu)):
            done = subprocess.run([measure, typed, program], cwd=folder, check=True,
                                  capture_output=True, text=True)
            if i >= 20:  # the first runs warm the caches
                figures[program].append(tuple(int(x) for x in done.stdout.split()))
    if sorted(os.listdir(folder)) != ["typed", "zelkdir.dat"]:
        sys.exit("the session left files behind: %s" % os.listdir(folder))
time = {p: statistics.median(t for t, _ in f) for p, f in figures.items()}
memory = {p: statistics.median(m for _, m in f) for p, f in figures.items()}
print("runs of each:            %d" % runs)
print("median start to exit:    C menu %.0f us, tool %.0f us" % (time[menu] / 1e3, time[tool] / 1e3))
print("median peak memory:      C menu %d KiB, tool %d KiB" % (memory[menu], memory[tool]))
print("time ratio (goal <= 1.2):   %.2f" % (time[tool] / time[menu]))
print("memory ratio (goal <= 1.5): %.2f" % (memory[tool] / memory[menu]))
EOF
