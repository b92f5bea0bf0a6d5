#!/bin/sh
# Builds the libFuzzer targets with clang in their own build tree and runs each of them in turn.
#
#   fuzz/run-fuzzers.sh [seconds-per-target] [target...]
#
# Seconds default to 600; targets default to every *Fuzzer.cpp in this folder. The seed corpora in
# fuzz/corpus/ are only read: new inputs go to <build>/fuzz-corpus/<target>/, findings to
# <build>/fuzz-findings/. The build tree is build-fuzz beside this folder, or $QUORVANE_FUZZ_BUILD.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${QUORVANE_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-600}
[ $# -gt 0 ] && shift

if [ $# -gt 0 ]; then
    targets="$*"
else
    targets=$(for source in "$here"/*Fuzzer.cpp; do basename "$source" .cpp; done)
fi

# Seeds and dictionary of each target: the bin readers share the packed-bin seeds.
seeds_of() {
    case "$1" in
        PackedBinFuzzer|BinMetaDataFuzzer) echo bin ;;
        SetupReaderFuzzer) echo setup ;;
        LayoutReaderFuzzer) echo layout ;;
        *) echo "$1" ;;
    esac
}

launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $launcher \
      -DQUORVANE_FUZZERS=ON -DQUORVANE_PLUGIN=OFF -DQUORVANE_BENCHMARKS=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets

status=0
for target in $targets; do
    kind=$(seeds_of "$target")
    corpus="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings/$target"
    mkdir -p "$corpus" "$findings"
    dict=""
    [ -f "$here/$kind.dict" ] && dict="-dict=$here/$kind.dict"
    seeds=""
    [ -d "$here/corpus/$kind" ] && seeds="$here/corpus/$kind"
    echo "== $target: $seconds s"
    # shellcheck disable=SC2086
    nice -n 10 "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=512 \
        -print_final_stats=1 -artifact_prefix="$findings/" $dict "$corpus" $seeds || status=1
done
exit $status
