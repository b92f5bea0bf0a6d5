#pragma once

#include "processor/PluginProcessor.h"

// What --list prints: the library's instruments, or one instrument's patches and the parameters that
// --set accepts, as text or as one JSON object.
namespace LibraryListing
{
// Message thread. Prints to standard output; returns the exit status (1 when the instrument
// cannot be loaded, after printing why).
int print (SimpleSamplerComponentAudioProcessor& processor, const juce::String& instrument, bool json);
}
