#!/usr/bin/env bash
# Builds the engine and every test program with a sanitizer and runs the whole test suite under it.
# Usage: scripts/sanitize.sh asan   (AddressSanitizer + UndefinedBehaviorSanitizer, into build-asan/)
#        scripts/sanitize.sh tsan   (ThreadSanitizer, into build-tsan/)
# Run scripts/setup.sh once before, for the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
    asan) option=QUORVANE_ASAN ;;
    tsan) option=QUORVANE_TSAN ;;
    *) echo "usage: scripts/sanitize.sh asan|tsan" >&2; exit 2 ;;
esac

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "build-$1" -DCMAKE_BUILD_TYPE=Release -D"$option"=ON -DQUORVANE_PLUGIN=OFF -DQUORVANE_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "build-$1" -j"$(nproc)"
ctest --test-dir "build-$1" --output-on-failure -j"$(nproc)"
