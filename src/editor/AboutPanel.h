#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "About" page: the plug-in's picture, its version with the build's date and time, the maker's
// notice and a link to the maker's website. Message thread only.
class AboutPanel : public juce::ImageComponent
{
public:
    static constexpr int width = 640;
    static constexpr int height = 480;

    AboutPanel();

    // The picture, drawn by code: a sound wave in rings over a dark gradient, with the name.
    static juce::Image drawPicture (int size);

    // "0.9.1", two blanks, the build date ("Nov 26 2021"), a blank and the build time ("17:01:54").
    static juce::String versionText();

    juce::Label& getVersionLabel() { return versionLabel; }

private:
    juce::Image picture;
    juce::ImageComponent pictureView;
    juce::Label versionLabel;
    juce::Label noticeLabel;
    juce::HyperlinkButton link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
