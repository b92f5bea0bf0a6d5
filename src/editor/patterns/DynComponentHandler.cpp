/*
 * Registers run-time child components together with their parents, then finds or removes them by
 * component id or by id prefix. addComponent adds the child to its parent and records the (parent,
 * child) pair; each removal goes through removeAt, which unregisters, detaches and deletes the
 * child.
 */
#include "editor/patterns/DynComponentHandler.h"

void DynComponentHandler::addComponent (juce::Component& parent, juce::Component* child, const juce::String& componentId)
{
    // A null child is neither added nor registered.
    if (child == nullptr)
        return;
    if (componentId.isNotEmpty())
        child->setComponentID (componentId);
    child->setVisible (true);
    parent.addAndMakeVisible (child);
    // Duplicate ids are not rejected; lookups by id then match the earliest registered pair.
    components.emplace_back (&parent, child);
}

bool DynComponentHandler::removeComponent (const juce::String& componentId)
{
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].second->getComponentID() == componentId)
        {
            removeAt (i);
            return true;
        }
    return false;
}

int DynComponentHandler::removeComponents (const juce::String& idPrefix)
{
    int removed = 0;
    // Walking from the back keeps the indices still to be visited valid while entries are erased.
    for (size_t i = components.size(); i-- > 0;)
        if (components[i].second->getComponentID().startsWith (idPrefix))
        {
            removeAt (i);
            ++removed;
        }
    return removed;
}

juce::Component* DynComponentHandler::findComponent (const juce::String& componentId) const
{
    for (auto& [parent, child] : components)
        if (child->getComponentID() == componentId)
            return child;
    return nullptr;
}

void DynComponentHandler::removeAt (size_t index)
{
    // The pair is copied because erase invalidates the vector entry.
    auto [parent, child] = components[index];
    components.erase (components.begin() + (std::ptrdiff_t) index);
    // The child is detached from its parent before it is deleted.
    parent->removeChildComponent (child);
    delete child;
}
