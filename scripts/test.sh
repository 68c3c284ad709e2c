#!/usr/bin/env bash
# Installs what is missing, builds everything (the benchmarks too, which it does not run)
# with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test: the unit
# tests, the demonstration, the formatting check and the Windows builds with their Wine
# run (`ctest -LE windows` in build-test leaves those out of a quick run). Nothing is
# optimised, which costs the test run no measurable time and spares the build minutes,
# and the debug information is kept to what the sanitizers' reports need (functions and
# lines).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O0" \
    -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
    -DROOMWEB_SANITIZE=ON -DROOMWEB_WERROR=ON -DROOMWEB_TESTS=ON -DROOMWEB_BENCH=ON
cmake --build build-test
cd build-test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
