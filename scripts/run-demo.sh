#!/usr/bin/env bash
# Builds the project and runs the main job: writes the sample movie into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p out
build/bin/swf-sample out/sample.swf
echo "wrote out/sample.swf"
