#!/bin/sh
# Builds the libFuzzer target of the batch input with clang, in build/fuzz
# (not part of the default build), and runs it when asked:
#   fuzz/build.sh            build only
#   fuzz/build.sh run [secs] build, then fuzz for secs seconds (default 300)
# Crashing inputs found by a run belong in tests/frontend/session/fuzz_inputs/.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build/fuzz"
JOBS=${JOBS:-3}
# -O1 with line tables, as in the test configuration: quick to build, and
# reports still name functions and lines.
cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_SANITIZE=ON \
  -DQUORVEL_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
# Only the target: the framework and front-end sources, the vanilla options and libkova.
cmake --build "$OUT" -j"$JOBS" --target fuzz_batch
if [ "$1" = run ]; then
  mkdir -p "$OUT/corpus"
  cp "$ROOT"/fuzz/seeds/* "$OUT/corpus/" 2>/dev/null || true
  cd "$OUT" && bin/fuzz_batch -max_total_time="${2:-300}" -max_len=20000 -len_control=0 -artifact_prefix="$OUT/" corpus
fi
