#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROOMWEB_TESTS=OFF -DROOMWEB_BENCH=ON
cmake --build build
QT_QPA_PLATFORM=offscreen build/bin/lumoclient
