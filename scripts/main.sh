#!/usr/bin/env bash
# Sets up and builds everything, then runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

artefacts=build/plugin/Quorvane_artefacts/Release
echo
echo "Built:"
echo "  VST3        $artefacts/VST3/Quorvane.vst3"
echo "  LV2         $artefacts/LV2/Quorvane.lv2"
echo "  Standalone  $artefacts/Standalone/Quorvane"
for tool in build/tools/*/quorvane-*; do
    [[ -x $tool ]] && echo "  tool        $tool"
done
exit 0
