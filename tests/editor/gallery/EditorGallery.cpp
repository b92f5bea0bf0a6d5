// Writes the control gallery as a PNG: quorvane_editor_gallery [out.png]
#include "gallery/ControlGallery.h"

#include <iostream>

// The optional argument is the output path, resolved against the working directory.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "editor-gallery.png");

    juce::Image image;
    {
        // The gallery lives in its own scope, so it is destroyed, while JUCE is still initialised,
        // before the file is written.
        ControlGallery gallery;
        image = gallery.render();
    }

    // JUCE's FileOutputStream appends to an existing file, so any old image is deleted first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << out.getFullPathName() << "\n";
    return 0;
}
