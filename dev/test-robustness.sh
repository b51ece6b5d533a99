#!/usr/bin/env bash
# The robustness half of the test command: the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzzer for a short bounded time, and clang-tidy over src/.
# Installs what is missing first (Debian). Run from anywhere; fails on the first problem.
#
#   VMC_FUZZ_SECONDS  seconds per fuzzer (default 45)
#   VMC_FUZZ_RUNS     executions per fuzzer at most (default 20000000)
set -euo pipefail

cd "$(dirname "$0")/.."
fuzz_seconds="${VMC_FUZZ_SECONDS:-45}"
fuzz_runs="${VMC_FUZZ_RUNS:-20000000}"
jobs="$(nproc)"

# --- tools -------------------------------------------------------------------------------------
bash dev/install-packages.sh clang libclang-rt-dev cmake g++ make libgtest-dev googletest \
  python3 strace clang-tidy zlib1g-dev

started=$SECONDS

# --- sanitized test suite ----------------------------------------------------------------------
echo "== asan: configure, build, test"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# --- fuzzers -----------------------------------------------------------------------------------
echo "== fuzz: configure, build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

summary=()
for fuzzer in console_fuzzer dialogue_fuzzer pack_fuzzer; do
  seeds="fuzz/corpus/${fuzzer%_fuzzer}"
  grown="build/fuzz/seeds/${fuzzer%_fuzzer}"
  work="build/fuzz/corpus/${fuzzer%_fuzzer}"
  artifacts="build/fuzz/artifacts/"
  log="build/fuzz/${fuzzer}.log"
  mkdir -p "$work" "$artifacts"
  # The corpus grown over long runs, kept zipped beside the fuzzer once there is one.
  rm -rf "$grown"
  mkdir -p "$grown"
  if [[ -f "fuzz/${fuzzer}_seed_corpus.zip" ]]; then
    python3 -m zipfile -e "fuzz/${fuzzer}_seed_corpus.zip" "$grown"
  fi
  echo "== fuzz: $fuzzer for ${fuzz_seconds}s (log $log)"
  # New inputs go to the work corpus under build/; the checked-in seeds are only read.
  if ! "build/fuzz/fuzz/$fuzzer" -max_total_time="$fuzz_seconds" -runs="$fuzz_runs" \
      -max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$work" "$seeds" "$grown" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "== fuzz: $fuzzer FAILED; the input is under $artifacts"
    exit 1
  fi
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  summary+=("$fuzzer: ${executions:-?} executions, no failure")
done
printf '== fuzz: %s\n' "${summary[@]}"

# --- clang-tidy --------------------------------------------------------------------------------
echo "== clang-tidy over src/"
python3 - build/asan/compile_commands.json "$PWD" <<'EOF' >build/asan/tidy-files.txt
import json, os, sys
# Relative to the repository, so that a clone under some other "src" folder changes nothing.
files = sorted({e["file"] for e in json.load(open(sys.argv[1]))
                if os.path.relpath(e["file"], sys.argv[2]).startswith("src" + os.sep)
                and not e["file"].endswith("_test.cpp")})
print("\n".join(files))
EOF
xargs -P "$jobs" -n 1 clang-tidy -p build/asan --quiet --header-filter="^$PWD/src/" \
  <build/asan/tidy-files.txt
echo "== clang-tidy: $(wc -l <build/asan/tidy-files.txt) files clean"

echo "== robustness checks passed in $((SECONDS - started))s"
