// libFuzzer target: fuzzer bytes as a library folder (see FuzzFileTree.h for the layout: files,
// folders, links, among them links to "/" and "/usr/share", and named pipes), scanned the way the
// processor builds its instrument list. Any crash, sanitizer report, hang (a pipe opened, a link
// followed out of the library) or runaway allocation is a finding, and so is a listed instrument whose
// path is not inside the library.

#include "FuzzFileTree.h"

#include "bins/InstrumentLibrary.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getChildFile ("quorvane-fuzz-library-" + juce::String ((int) getpid()));
    fuzztree::build (library, data, size);

    InstrumentLibrary instruments;
    ErrorInfo errors;
    instruments.scanLibraryFolder (library, errors);
    for (auto& instrument : instruments.getInstruments())
        if (! juce::File (instrument.path).isAChildOf (library))
            __builtin_trap();
    return 0;
}
