#!/usr/bin/env bash
# Imports every drum kit of Debian's hydrogen-drumkits package with "quorvane-bin import", checks each
# bin (folder and packed form) with "quorvane-bin check", renders a short groove through each folder
# bin with quorvane-render, and prints the counts. Not part of the test command: the package is
# about 140 MB. Usage: scripts/import-hydrogen-kits.sh [build folder, default build]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kits=/usr/share/hydrogen/data/drumkits

if ! dpkg-query -W -f='${Status}' hydrogen-drumkits 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends hydrogen-drumkits >/dev/null
fi
[[ -d $build ]] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvane-bin quorvane-render >/dev/null || exit 1
tool=$build/tools/quorvane-bin/quorvane-bin
render=$build/tools/quorvane-render/quorvane-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
library=$work/library
mkdir -p "$library"

# A standard MIDI file of one bar of eighths, played twice: $1 on the beats, $2 on the off-beats and
# $3 on beats two and four.
vlq() {
    local value=$1 out
    out=$(printf '\\x%02x' $((value & 0x7f)))
    while ((value >>= 7)); do out=$(printf '\\x%02x' $(((value & 0x7f) | 0x80)))$out; done
    printf '%s' "$out"
}
groove() {
    local low=$1 high=$2 back=$3 data="" step key
    for step in $(seq 0 15); do
        if ((step % 2 == 0)); then key=$low; else key=$high; fi
        data+="$(vlq 0)\\x90$(printf '\\x%02x' "$key")\\x64"
        if ((step % 4 == 2)); then data+="$(vlq 0)\\x90$(printf '\\x%02x' "$back")\\x70"; fi
        data+="$(vlq 240)\\x80$(printf '\\x%02x' "$key")\\x00"
    done
    data+="\\x00\\xff\\x2f\\x00"
    local length=$(($(grep -o '\\x' <<<"$data" | wc -l)))
    printf "MThd\\x00\\x00\\x00\\x06\\x00\\x00\\x00\\x01\\x01\\xe0MTrk$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' \
        $((length >> 24 & 255)) $((length >> 16 & 255)) $((length >> 8 & 255)) $((length & 255)))$data"
}

found=0 imported=0 failed=0 checked=0 problems=0 rendered=0 silent=0 packed=0
declare -A dropped
for kit in "$kits"/*/; do
    [[ -f $kit/drumkit.xml ]] || continue
    ((found++))
    name=$(basename "$kit")
    song=$(find "$kit" -maxdepth 1 -name '*.h2song' | head -n 1)
    patterns=()
    [[ -n $song ]] && patterns=(--patterns "$song")

    if ! output=$("$tool" import "$kit" "$library" --name "$name" "${patterns[@]}" 2>&1); then
        ((failed++))
        echo "FAILED $name:"; sed 's/^/    /' <<<"$output"
        continue
    fi
    ((imported++))
    while IFS= read -r line; do
        [[ $line =~ ^dropped:\ (.*)\ \(([0-9]+)\)$ ]] && dropped[${BASH_REMATCH[1]}]=$((${dropped[${BASH_REMATCH[1]}]:-0} + BASH_REMATCH[2]))
    done <<<"$output"

    "$tool" import "$kit" "$library" --name "$name" --packed "${patterns[@]}" >/dev/null 2>&1 && ((packed++))
    for bin in "$library/BIN_$name" "$library/$name.bin"; do
        [[ -e $bin ]] || continue
        if report=$("$tool" check "$bin"); then ((checked++)); else
            ((problems++)); echo "CHECK $bin:"; sed 's/^/    /' <<<"$report"
        fi
    done

    mapfile -t keys < <("$tool" import "$kit" "$library" --name "$name" --force --dry-run | sed -n 's/^  keys\? \([0-9]*\).*/\1/p')
    groove "${keys[0]}" "${keys[1]:-${keys[0]}}" "${keys[2]:-${keys[0]}}" >"$work/groove.mid"
    if summary=$("$render" --bins "$library" --instrument "*$name" --midi "$work/groove.mid" --out "$work/$name.wav" \
        --tail 1 2>"$work/render.log"); then
        ((rendered++))
        # The renderer reports the peak level, e.g. "peak -2.8 dBFS"; below -60 dBFS counts as silent.
        peak=$(sed -n 's/.*peak \(-\?[0-9.inf]*\) dBFS.*/\1/p' <<<"$summary")
        if [[ -z $peak || $peak == *inf* ]] || (($(printf '%.0f' "$peak") < -60)); then
            ((silent++)); echo "SILENT $name: $summary"
        fi
    else
        echo "RENDER FAILED $name:"; sed 's/^/    /' "$work/render.log"
    fi
done

echo
echo "kits found: $found, imported: $imported, failed: $failed, packed: $packed"
echo "bins checked clean: $checked, with messages: $problems"
echo "grooves rendered: $rendered, silent: $silent"
echo "dropped features (summed over all kits):"
for feature in "${!dropped[@]}"; do echo "    $feature: ${dropped[$feature]}"; done | sort
((failed == 0 && problems == 0 && silent == 0 && rendered == imported))
