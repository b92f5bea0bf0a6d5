// libFuzzer target: arbitrary bytes as an instrument's layout document, parsed and read into layouts,
// then every lookup exercised on what was read.

#include "ui/UIConfigurator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Bytes taken as UTF-8 without a check, as a packed bin's chapter text may arrive.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    ErrorInfo errors;
    auto root = UIConfigurator::parseLayoutDocument (text, errors);
    auto set = UIConfigurator::readUIConfigurations (root.get(), nullptr, errors);
    if (set == nullptr)
        return 0;

    for (auto& [name, layout] : set->getAll())
    {
        if (set->getUIConfiguration (name) != layout.get())
            __builtin_trap();
        for (auto& element : layout->elements)
            if (layout->getElementConfig (element.name) == nullptr)
                __builtin_trap();
        for (auto& tab : layout->tabs.names)
            layout->getDrawConfigsForTab (tab);
        for (auto& [lookAndFeelName, lookAndFeel] : layout->lookAndFeels)
            if (layout->getLookAndFeel (lookAndFeelName) != lookAndFeel.get())
                __builtin_trap();
    }
    return 0;
}
