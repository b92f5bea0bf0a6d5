#pragma once

#include "common/PluginParameters.h"
#include "editor/DrawableImageComponent.h"
#include "editor/ParameterKeyRangeMidiKeyboardComponent.h"
#include "editor/QuorvaneLookAndFeel.h"
#include "editor/UIUpdateTimer.h"
#include "support/ParameterHost.h"
#include "ui/UIConfiguration.h"

#include <memory>
#include <vector>

// Every editor control in the default and in a coloured instrument look-and-feel, the pattern page's
// standard controls in their look-and-feel, every layout drawing and the key range keyboard with a key
// map, laid out on one page to be painted into an image. Message thread.
class ControlGallery : public juce::Component
{
public:
    ControlGallery();
    ~ControlGallery() override;

    void paint (juce::Graphics& g) override;

    // The whole page painted into a new image.
    juce::Image render();

    UIUpdateTimer& getTimer() { return timer; }
    PluginParameters& getParameters() { return parameters; }

    static constexpr int width = 1180;
    static constexpr int height = 760;

private:
    struct Caption
    {
        juce::Rectangle<int> area;
        juce::String text;
    };

    void addInstrumentRow (int top, juce::LookAndFeel& lookAndFeel, const juce::String& title);
    void addPatternRow (int top);
    void addDrawings (int top);
    void addKeyboard (int top);

    template <typename ComponentType>
    ComponentType* keep (std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds, const juce::String& caption);

    quorvane::test::ParameterHost host;
    PluginParameters parameters;
    UIUpdateTimer timer;
    UIConfiguration layout;  // owns the coloured look-and-feel, as a loaded layout does
    InstrumentLookAndFeel defaultLook;
    QuorvaneLookAndFeel patternLook;
    MidiKeyMap keyMap;
    juce::MidiKeyboardState keyboardState;
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<Caption> captions;
};
