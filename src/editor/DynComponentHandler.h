#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The children a panel created at run time, each with its component id. Removal by id prefix deletes
// them, the last registered first, so that controls go before the tabbed area whose pages hold them.
// Message thread only.
class DynComponentHandler
{
public:
    DynComponentHandler() = default;
    virtual ~DynComponentHandler() { removeDynComponents ({}); }

    // Takes ownership of child, gives it the id and adds it to parent (keeping its visibility).
    template <typename ComponentType>
    ComponentType* registerDynComponent (juce::Component& parent, std::unique_ptr<ComponentType> child, const juce::String& id)
    {
        auto* raw = child.get();
        raw->setComponentID (id);
        parent.addChildComponent (raw);
        children.push_back (std::move (child));
        return raw;
    }

    // The first registered child with exactly this id, or null.
    juce::Component* findDynComponent (const juce::String& id) const
    {
        for (auto& child : children)
            if (child->getComponentID() == id)
                return child.get();
        return nullptr;
    }

    // Deletes the first registered child with exactly this id; false when there is none.
    bool removeDynComponent (const juce::String& id)
    {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i]->getComponentID() == id)
            {
                children.erase (children.begin() + (std::ptrdiff_t) i);
                return true;
            }
        return false;
    }

    // Deletes every child whose id starts with the prefix (all of them for an empty prefix).
    void removeDynComponents (const juce::String& prefix)
    {
        for (auto i = children.size(); i-- > 0;)
            if (children[i]->getComponentID().startsWith (prefix))
                children.erase (children.begin() + (std::ptrdiff_t) i);
    }

    size_t getNumDynComponents() const { return children.size(); }

private:
    std::vector<std::unique_ptr<juce::Component>> children;

    JUCE_DECLARE_NON_COPYABLE (DynComponentHandler)
};
