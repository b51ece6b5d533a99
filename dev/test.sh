#!/usr/bin/env bash
# Installs what the tests need (when missing), builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash dev/install-packages.sh cmake g++ make libgtest-dev googletest python3
cmake --preset dev
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"
