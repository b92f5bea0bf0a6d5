#pragma once

#include "processor/PluginProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <memory>

namespace quorvane::test
{
// A processor whose library lives in a temporary folder, never in the real documents folder.
struct ProcessorFixture
{
    ProcessorFixture()
    {
        library.child ("Documents").createDirectory();
        processor = std::make_unique<SimpleSamplerComponentAudioProcessor> (
            InstrumentLibrary::Locations { library.child ("plugin"), library.child ("Documents"), {} });
    }

    TemporaryFolder library;
    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
};
}  // namespace quorvane::test
