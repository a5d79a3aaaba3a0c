#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# -O1 with line tables keeps the sanitized build quick while reports still name
# functions and lines.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_TESTS=ON
start=$SECONDS
cmake --build build/test
echo "test.sh: build took $((SECONDS - start)) s"
cd build/test
start=$SECONDS
ctest --output-on-failure -j "$(nproc)"
echo "test.sh: tests took $((SECONDS - start)) s"
