#pragma once

#include "editor/patterns/PatternLevelListboxModel.h"

#include <atomic>

// The variant list: the selected part's variants. A variant row drags out the variant's notes laid
// out in the host's metre.
class PatternVariantListboxModel : public PatternLevelListboxModel<3>
{
public:
    PatternVariantListboxModel (ActionBroadcasterHandler* handler, const std::atomic<double>& numerator,
                                const std::atomic<double>& denominator)
        : PatternLevelListboxModel (handler), hostNumerator (numerator), hostDenominator (denominator)
    {
        drawsDragRows = true;
    }

    std::unique_ptr<MidiSequenceFactoryBase> createFactory (int row) const override
    {
        auto* variant = nodeAt (row);
        if (variant == nullptr)
            return nullptr;
        return std::make_unique<VariantMidiSequenceFactory> (*variant, hostNumerator.load(), hostDenominator.load());
    }

private:
    // The time signature the host reported last.
    const std::atomic<double>& hostNumerator;
    const std::atomic<double>& hostDenominator;
};
