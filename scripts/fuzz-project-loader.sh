#!/usr/bin/env bash
# Fuzzes the project loader with libFuzzer (Debian's clang) for a while; not part of the build or CI.
#   scripts/fuzz-project-loader.sh [SECONDS]   (default 300)
# The corpus grows in build-fuzz/corpus; a crash leaves its input in build-fuzz/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  tests/platform/fuzz/project_loader_fuzzer.cpp \
  platform/tessary/model/loader.cpp platform/tessary/model/json_reader.cpp \
  platform/tessary/model/value_readers.cpp platform/tessary/model/animated.cpp \
  platform/tessary/model/media_probe.cpp \
  $(pkg-config --cflags --libs sndfile) -o "$out/project_loader_fuzzer"
cp examples/demo/demo.json "$out/corpus/demo.json"
printf '{"project":"P","items":[{"id":"c","type":"composition","width":1,"height":1,"frame_rate":1,"duration":1,"layers":[]}]}' \
  > "$out/corpus/minimal.json"
cd "$out"
./project_loader_fuzzer -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus
