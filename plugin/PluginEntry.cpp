#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

// The entry point every plug-in wrapper calls to create the processor, with its editor. Hosts keep the
// plug-in's standard error in their log (JUCE's LV2 wrapper does not hand the host's log feature on), so
// the messages the processor collects go there too.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new SimpleSamplerComponentAudioProcessor();
    processor->logMessagesTo (MessageLog::writeToStandardError);
    processor->setEditorFactory ([] (SimpleSamplerComponentAudioProcessor& owner) -> juce::AudioProcessorEditor* { return new PluginEditor (owner, &owner.getDataContainer(), &owner.getBroadcasterHandler()); });
    return processor;
}
