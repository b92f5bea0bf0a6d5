#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// Keeps the child components a panel created at run time, so that they can be removed again by id
// or by id prefix. The handler owns the registered children. Message thread only.
class DynComponentHandler
{
public:
    virtual ~DynComponentHandler() = default;

    // Sets the id when one is given, shows the child, adds it to the parent and registers the pair.
    void addComponent (juce::Component& parent, juce::Component* child, const juce::String& componentId = {});

    // Removes and deletes the first registered child with this id; false when there is none.
    bool removeComponent (const juce::String& componentId);

    // Removes and deletes every registered child whose id begins with the prefix, the last
    // registered first; returns how many.
    int removeComponents (const juce::String& idPrefix);

    // The first registered child with this id, or null.
    juce::Component* findComponent (const juce::String& componentId) const;

private:
    void removeAt (size_t index);

    std::vector<std::pair<juce::Component*, juce::Component*>> components;  // (parent, child)
};
