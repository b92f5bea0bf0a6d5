#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "patterns/PatternDefinition.h"

#include <atomic>

// The variant list: the selected part's variants. A variant row drags out the variant's notes laid
// out in the host's metre.
class PatternVariantListboxModel : public PatternListboxModel
{
public:
    PatternVariantListboxModel (ActionBroadcasterHandler* handler, const std::atomic<double>& numerator,
                                const std::atomic<double>& denominator)
        : PatternListboxModel (handler, 35, 31), hostNumerator (numerator), hostDenominator (denominator)
    {
        drawsDragRows = true;
    }

    // The part whose variants are the rows, or null for an empty list.
    PatternPartDefinition* source = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) source->variants.size(); }

    juce::String getRowText (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->variants.size())
            return {};
        return source->variants[(size_t) row].name;
    }

    std::unique_ptr<MidiSequenceFactoryBase> createFactory (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->variants.size())
            return nullptr;
        return std::make_unique<VariantMidiSequenceFactory> (source->variants[(size_t) row], hostNumerator.load(),
                                                             hostDenominator.load());
    }

private:
    // The time signature the host reported last.
    const std::atomic<double>& hostNumerator;
    const std::atomic<double>& hostDenominator;
};
