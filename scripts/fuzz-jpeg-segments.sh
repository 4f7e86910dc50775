#!/usr/bin/env bash
# Fuzzes the exporter's JPEG splitter with libFuzzer (Debian's clang).
# CI (scripts/test.sh) builds it and runs it for a few seconds, so that the target cannot rot.
#   scripts/fuzz-jpeg-segments.sh [SECONDS]   (default 300)
# The corpus grows in build-fuzz/jpeg-corpus; a crash leaves its input in build-fuzz/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
out=build-fuzz
mkdir -p "$out/jpeg-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  tests/plugin/fuzz/jpeg_segments_fuzzer.cpp plugin/raster/jpeg_segments.cpp -o "$out/jpeg_segments_fuzzer"
# A real JFIF file with its tables, as a seed.
printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xfe\x00\x04hi\xff\xdb\x00\x05\x00\x01\x02\xff\xc0\x00\x0b\x08\x00\x01\x00\x01\x01\x01\x11\x00\xff\xc4\x00\x04\x00\x07\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x12\xff\x00\xff\xd0\x34\xff\xd9' \
  > "$out/jpeg-corpus/seed.jpg"
cd "$out"
./jpeg_segments_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 jpeg-corpus
