#!/usr/bin/env bash
# Cross-compiles the Windows executable with MinGW-w64 and runs its tests, the end-to-end ones
# under Wine; installs what is missing first. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
# wine64 runs the 64-bit .exe; g++ builds the same sources for this machine to compare with;
# python3-pefile reads the .exe's resources; strip-nondeterminism normalises the zip; zlib for
# both builds, the .exe's linked in.
bash dev/install-packages.sh cmake make g++ python3 g++-mingw-w64-x86-64 wine wine64 \
  python3-pefile strip-nondeterminism zlib1g-dev libz-mingw-w64-dev
cmake --preset windows
cmake --build --preset windows -j"$(nproc)"
ctest --preset windows "$@"
