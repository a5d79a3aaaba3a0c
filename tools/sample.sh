#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs a sample pricing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON
cmake --build build/release
if [ -f tests/cli/sample.in ]; then
  build/release/bin/quorvel-cli tests/cli/sample.in
else
  build/release/bin/quorvel-cli
fi
