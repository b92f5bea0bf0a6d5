#pragma once

#include "bins/SampleBin.h"
#include "definitions/PatchBank.h"

// What the readers accept without a message but cannot be what the maker meant: a closing tag in
// meta.xml, setup.xml or ui.xml that does not match the open element (the parser guesses), an element or
// attribute name that the document's reader does not know (with the nearest known one), a patch of no
// voices, a range whose ends are the wrong way round, a setup without patches, samples in a folder that
// no sound uses, and a sample that the setup names which the folder holds only as WAV or FLAC. check
// prints them as warnings; under --strict they fail it.
namespace StrictWarnings
{
// Looks at the documents that content holds (any of them may be missing); binFile is the bin folder or
// packed bin.
juce::StringArray find (const PatchBank& bank, const SampleBin& content, const juce::File& binFile, bool isFolder);
}
