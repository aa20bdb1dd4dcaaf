#!/usr/bin/env bash
# Builds the plug-in if needed and runs the runner on an example scene, writing the
# generated meshes as OBJ and the viewport as PNG into out/.
#   tools/run-example.sh [SCENE.json]
set -euo pipefail
cd "$(dirname "$0")/.."

scene="${1:-examples/quad_patch.json}"
name="$(basename "$scene" .json)"

tools/install-deps.sh
cmake --preset macos >/dev/null
cmake --build --preset macos -j "$(nproc)"

mkdir -p out
build/macos/host/corvella-host "$scene" --obj "out/$name.obj" --png "out/$name.png"
echo "Wrote out/$name.obj and out/$name.png"
