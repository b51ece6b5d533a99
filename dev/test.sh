#!/usr/bin/env bash
# Installs what the tests need (when missing), builds, and runs every test: the Linux build, the
# Windows build under Wine, and the sanitizer, fuzzing and static-analysis runs.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything at once, so that the package lists are updated only once.
bash dev/install-packages.sh cmake g++ make libgtest-dev googletest python3 zlib1g-dev \
  g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 python3-pefile strip-nondeterminism strace \
  clang libclang-rt-dev clang-tidy
cmake --preset dev
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"
bash dev/test-windows.sh
bash dev/test-robustness.sh
