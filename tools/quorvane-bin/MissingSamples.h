#pragma once

#include "bins/SampleBin.h"
#include "definitions/PatchBank.h"

// The samples that a setup's sounds name but a bin does not hold, in order of first mention. check
// reports them; pack refuses a folder that has any.
namespace MissingSamples
{
juce::StringArray find (const PatchBank& bank, const SampleBin& bin);
}
