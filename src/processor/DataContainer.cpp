#include "DataContainer.h"

// The destructor lives here so that the owning pointers can delete types that are only declared in
// the header.
#include "bins/SampleBin.h"
#include "patterns/PatternPlayData.h"
#include "ui/UIConfiguration.h"

DataContainer::DataContainer() = default;

DataContainer::~DataContainer() = default;
