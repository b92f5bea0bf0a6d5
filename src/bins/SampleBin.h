#pragma once

// A sample bin, packed or unpacked. Its reader arrives with the sample-bin work; until then the
// processor only holds the owning pointer.
class SampleBin
{
public:
    virtual ~SampleBin() = default;
};
