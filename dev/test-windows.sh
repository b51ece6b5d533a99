#!/usr/bin/env bash
# Cross-compiles the Windows executable with MinGW-w64 and runs its tests, the end-to-end ones
# under Wine. Installs the tools that are missing (Debian 12). Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=()
need() { command -v "$1" >/dev/null 2>&1 || packages+=("$2"); }
need cmake cmake
need make make
need g++ g++
need python3 python3
need x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
need wine wine
# The wine command alone cannot start 64-bit programs; the .exe and its tests are 64-bit.
[ -x /usr/lib/wine/wine64 ] || packages+=(wine64)

if ((${#packages[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${packages[@]}"
fi

cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
ctest --preset windows "$@"
