#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a number of
# executions, new inputs kept in build-fuzz/corpus/<target>, findings in
# build-fuzz/findings/. Prints each target's executions, coverage and time.
#   bash fuzz/run.sh [executions] [target...]      (default: 1000000, every target)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-1000000}
shift || true
bash scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROOMWEB_FUZZ=ON -DROOMWEB_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi
mkdir -p build-fuzz/findings
# Targets that start a QApplication meet the allocations that Qt's offscreen platform and
# the font libraries keep until the process ends, as the tests do.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
status=0
for t in "${targets[@]}"; do
    work=build-fuzz/corpus/$t
    log=build-fuzz/findings/$t.log
    mkdir -p "$work"
    start=$SECONDS
    # Inputs beyond 2 KiB add no structure to any of these readers, only time; an input
    # that runs longer than 10 s is a finding of its own.
    if build-fuzz/bin/fuzz_"$t" -runs="$runs" -max_len=2048 -timeout=10 \
        -artifact_prefix=build-fuzz/findings/"$t"- "$work" fuzz/corpus/"$t" >"$log" 2>&1; then
        result=ok
    else
        result="FINDING (see $log)"
        status=1
    fi
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    printf '%-18s %s, %s, %ss: %s\n' "$t" "${done_line:-no runs}" "${cov:-no coverage}" \
        "$((SECONDS - start))" "$result"
done
exit $status
