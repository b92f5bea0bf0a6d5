#include "processor/PluginProcessor.h"

// The entry point every plug-in wrapper calls to create the processor. Hosts keep the plug-in's
// standard error in their log (JUCE's LV2 wrapper does not hand the host's log feature on), so the
// messages the processor collects go there.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new SimpleSamplerComponentAudioProcessor();
    processor->logMessagesTo (MessageLog::writeToStandardError);
    return processor;
}
