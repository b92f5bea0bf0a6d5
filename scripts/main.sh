#!/usr/bin/env bash
# Sets up and builds everything, writes the demo instruments and renders the demo song through the
# melodic demo instrument into build/demo/demo-song.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

artefacts=build/plugin/Quorvane_artefacts/Release
demo=build/demo
rm -rf "$demo"
build/tools/quorvane-bin/quorvane-bin demo "$demo/bins" --song "$demo/demo-song.mid" >/dev/null
build/tools/quorvane-render/quorvane-render --bins "$demo/bins" --instrument "Demo Keys" \
    --midi "$demo/demo-song.mid" --out "$demo/demo-song.wav"

echo
echo "Plug-ins:   $artefacts/VST3/Quorvane.vst3  $artefacts/LV2/Quorvane.lv2  $artefacts/Standalone/Quorvane"
echo "Tools:      build/tools/quorvane-bin/quorvane-bin  build/tools/quorvane-render/quorvane-render"
echo "Demo song:  $(pwd)/$demo/demo-song.wav"
