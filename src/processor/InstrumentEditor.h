#pragma once

// What the processor asks of its editor around an instrument or patch change. The editor library
// implements it; the processor reaches it through its active editor, so the engine never depends on
// the editor's classes. Message thread only.
class InstrumentEditor
{
public:
    virtual ~InstrumentEditor() = default;

    // Removes every control built from the current layout: the layouts and their look-and-feels may
    // be freed next.
    virtual void reset() = 0;

    // Rebuilds the instrument page from the current instrument and patch.
    virtual void createDynamicUI() = 0;
};
