#!/usr/bin/env bash
# Fuzzes the project loader with libFuzzer (Debian's clang) for a while.
# CI (scripts/test.sh) builds it and runs it for a few seconds, so that the target cannot rot.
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
  platform/tessary/model/media_probe.cpp tests/platform/support/media_files.cpp \
  $(pkg-config --cflags --libs sndfile) -o "$out/project_loader_fuzzer"
cp examples/demo/demo.json "$out/corpus/demo.json"
printf '{"project":"P","items":[{"id":"c","type":"composition","width":1,"height":1,"frame_rate":1,"duration":1,"layers":[]}]}' \
  > "$out/corpus/minimal.json"
# Footage of every kind from the fuzzer's media folder (see the target), and parameters nested
# 50000 deep (100 KB): inputs up to 128 KiB reach nesting far past the loader's limit.
printf '{"project":"P","items":[{"id":"i","type":"image","file":"media/a.png"},{"id":"j","type":"still_sequence","files":["media/b.jpg","media/huge.png"]},{"id":"s","type":"sound","file":"media/tone.wav"},{"id":"t","type":"sound","file":"media/slow.wav"},{"id":"a","type":"artwork","file":"media/art.drafton","width":4,"height":4},{"id":"f","type":"image","file":"media/folder"},{"id":"c","type":"composition","width":8,"height":8,"frame_rate":15,"duration":1,"layers":[{"source":"i"},{"source":"s","start":-1e9}]}]}' \
  > "$out/corpus/media.json"
{
  printf '{"project":"P","items":[{"id":"c","type":"composition","width":1,"height":1,"frame_rate":1,"duration":1,"layers":[{"type":"shape","effects":[{"match_name":"X","params":'
  printf '{"a":'
  head -c 50000 /dev/zero | tr '\0' '['
  head -c 50000 /dev/zero | tr '\0' ']'
  printf '}}]}]}]}'
} > "$out/corpus/deep.json"
cd "$out"
./project_loader_fuzzer -max_total_time="$seconds" -max_len=131072 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus
