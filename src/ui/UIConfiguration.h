#pragma once

// The editor layouts of an instrument, read from its layout document. The reader arrives with the
// instrument-documents work; until then the processor only holds the owning pointer.
class UIConfigurations
{
public:
    virtual ~UIConfigurations() = default;
};
