// libFuzzer target: arbitrary bytes as an instrument's setup document, read the way an instrument load
// reads it. Any crash, sanitizer report, hang or runaway allocation is a finding.

#include "definitions/PatchBankConfigurator.h"
#include "definitions/XmlReading.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Bytes taken as UTF-8 without a check, as a packed bin's chapter text may arrive.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    // The reader also sees roots that are not "Instrument" when a caller hands it any parsed document.
    if (auto root = XmlReading::parseDocument (text))
    {
        PatchBank bank;
        ErrorInfo errors;
        PatchBankConfigurator::readPatchBank (root.get(), bank, errors);
        if (errors.messages.isEmpty() == errors.error)
            __builtin_trap();  // a message without the flag, or the flag without a message
    }
    return 0;
}
