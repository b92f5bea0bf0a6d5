// The LV2 entry point of the plug-in: JUCE's LV2 descriptor with its state restore guarded.
//
// JUCE's wrapper decodes a stored state by allocating the size written in front of it, unchecked: a
// damaged project with a negative size (or one of 2^31 or more) makes it throw std::bad_alloc out of
// the host's restore call, which kills the host. The wrapper is JUCE's code, so the build renames
// JUCE's entry point (see CMakeLists.txt) and this file exports the real one: the same descriptor,
// except that restore hands JUCE a retrieve function that withholds a state text whose size cannot be
// right, and that no exception leaves restore. A withheld state restores nothing and restore reports
// failure to the host; the plug-in keeps what it had.

#include "processor/LV2StateText.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <mutex>

#undef lv2_descriptor  // from here on the name is ours; JUCE's descriptor is quorvane_juce_lv2_descriptor

namespace
{
const LV2_Descriptor& juceDescriptor()
{
    return *quorvane_juce_lv2_descriptor (0);
}

const LV2_State_Interface* juceStateInterface()
{
    return static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

// The host's URID map of every live instance, to name the key and type of the state text in restore.
std::mutex instanceMapsLock;
std::map<LV2_Handle, const LV2_URID_Map*> instanceMaps;

const LV2_URID_Map* mapOf (LV2_Handle instance)
{
    const std::lock_guard<std::mutex> lock (instanceMapsLock);
    auto found = instanceMaps.find (instance);
    return found != instanceMaps.end() ? found->second : nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundlePath, const LV2_Feature* const* features)
{
    auto* instance = juceDescriptor().instantiate (&juceDescriptor(), rate, bundlePath, features);
    if (instance == nullptr || features == nullptr)
        return instance;
    for (auto* const* feature = features; *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
        {
            const std::lock_guard<std::mutex> lock (instanceMapsLock);
            instanceMaps[instance] = static_cast<const LV2_URID_Map*> ((*feature)->data);
        }
    return instance;
}

void cleanup (LV2_Handle instance)
{
    {
        const std::lock_guard<std::mutex> lock (instanceMapsLock);
        instanceMaps.erase (instance);
    }
    juceDescriptor().cleanup (instance);
}

// The host's retrieve function, with the state text checked before JUCE sees it.
struct CheckedRetrieve
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
    LV2_URID stateKey;
    LV2_URID stringType;
    bool withheld = false;

    static const void* call (LV2_State_Handle self, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& checked = *static_cast<CheckedRetrieve*> (self);
        const void* data = checked.retrieve (checked.handle, key, size, type, flags);
        if (data != nullptr && key == checked.stateKey && *type == checked.stringType
            && ! LV2StateText::declaresPlausibleSize (static_cast<const char*> (data), *size))
        {
            checked.withheld = true;
            return nullptr;
        }
        return data;
    }
};

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                          uint32_t flags, const LV2_Feature* const* features)
{
    auto* map = mapOf (instance);
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    CheckedRetrieve checked { retrieve, handle, map->map (map->handle, JucePlugin_LV2URI ":StateString"),
                              map->map (map->handle, LV2_ATOM__String) };
    try
    {
        const auto status = juceStateInterface()->restore (instance, CheckedRetrieve::call, &checked, flags, features);
        return checked.withheld ? LV2_STATE_ERR_UNKNOWN : status;
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

const void* extensionData (const char* uri)
{
    const void* data = juceDescriptor().extension_data (uri);
    if (data == nullptr || std::strcmp (uri, LV2_STATE__interface) != 0)
        return data;
    static const LV2_State_Interface guarded { juceStateInterface()->save, restore };
    return &guarded;
}
}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (quorvane_juce_lv2_descriptor (index) == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor = [] {
        auto guarded = juceDescriptor();
        guarded.instantiate = instantiate;
        guarded.cleanup = cleanup;
        guarded.extension_data = extensionData;
        return guarded;
    }();
    return &descriptor;
}
