#!/usr/bin/env bash
# Builds the tool (installing a compiler and CMake when missing) and starts it in the current folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/dev/install-packages.sh" cmake g++ make zlib1g-dev
(cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
exec "$repo/build/release/vantorm-map-compiler" "$@"
