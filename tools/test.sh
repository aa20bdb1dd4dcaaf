#!/usr/bin/env bash
# Builds both flavours and the sanitizer build, and runs every test in each.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

jobs=${JOBS:-$(nproc)}
for preset in macos windows asan; do
    echo "=== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
