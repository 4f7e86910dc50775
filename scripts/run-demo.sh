#!/usr/bin/env bash
# Builds the project and runs the main job: exports the demo composition through the host
# stand-in into out/demo.swf, with its report out/demoR.htm and out/Plyrix.js beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p out
build/bin/tessary export examples/demo/demo.json -o out/demo.swf
echo "wrote out/demo.swf, out/demoR.htm and out/Plyrix.js"
