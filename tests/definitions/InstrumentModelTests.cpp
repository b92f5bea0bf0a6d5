/*
 * Tests for the plain definition types behind a patch bank: lookups by name, the values a
 * default-constructed definition starts with, add methods that store copies in insertion order,
 * and key group membership.
 */
#include "definitions/PatchBank.h"

#include <gtest/gtest.h>

TEST (InstrumentModel, patchLookupByNameIsExactAndFindsTheFirst)
{
    // On an empty bank every lookup returns -1, the empty name included.
    PatchBank bank;
    EXPECT_EQ (bank.getPatchDefinitionNdxByName ("Piano"), -1);
    EXPECT_EQ (bank.getPatchDefinitionNdxByName (""), -1);

    // "Piano" appears at 0 and 2 and the empty name at 3, so lookup returns the first match,
    // compares case-sensitively and treats the empty name like any other.
    for (auto* name : { "Piano", "Strings", "Piano", "" })
    {
        PatchDefinition patch;
        patch.name = name;
        bank.patches.push_back (patch);
    }
    EXPECT_EQ (bank.getPatchDefinitionNdxByName ("Piano"), 0);
    EXPECT_EQ (bank.getPatchDefinitionNdxByName ("Strings"), 1);
    EXPECT_EQ (bank.getPatchDefinitionNdxByName ("piano"), -1);
    EXPECT_EQ (bank.getPatchDefinitionNdxByName (""), 3);
}

TEST (InstrumentModel, constructedPatchHasItsDocumentedDefaults)
{
    PatchDefinition patch;
    // Four layer gains of 0 dB by default, one per layer slot.
    EXPECT_EQ (patch.layerGainsDb, (std::vector<float> { 0, 0, 0, 0 }));
    EXPECT_EQ (patch.pressureController, 1);
    EXPECT_EQ (patch.pitchwheelRangeSt, 12);
    EXPECT_EQ (patch.veloSens, 1.0f);
    EXPECT_EQ (patch.version, "1.0");
    EXPECT_EQ (patch.rangeFromKey, -1);
    EXPECT_EQ (patch.keyswitchRangeTo, -1);
    EXPECT_EQ (patch.numVoices, 0);

    SoundDefinition sound;
    EXPECT_EQ (sound.soundId, -1);
    EXPECT_EQ (sound.noteRangeFrom, -1);
    EXPECT_EQ (sound.centerNote, -1);

    KeyswitchDefinition keyswitch;
    EXPECT_EQ (keyswitch.key, -1);
    EXPECT_EQ (keyswitch.parameter, -1);
}

TEST (InstrumentModel, soundGroupRefLoadsItsVariationAndUnloadsNothing)
{
    // A reference built from group and variation loads that variation and leaves the unload name
    // empty.
    SoundGroupRef ref ("Drums", "Dry");
    EXPECT_EQ (ref.groupName, "Drums");
    EXPECT_EQ (ref.variationName, "Dry");
    EXPECT_EQ (ref.unloadVariationName, "");
    EXPECT_EQ (ref.loadVariationName, "Dry");
}

TEST (InstrumentModel, addsCopyAndKeepInsertionOrder)
{
    VelocityLayerDefinition layer;
    layer.addLoopDefinition ("b", 1, 10, 20);
    layer.addLoopDefinition ("a", 2, 5, 6);
    ASSERT_EQ (layer.samples.size(), 2u);
    EXPECT_EQ (layer.samples[0].sample, "b");
    EXPECT_EQ (layer.samples[0].loopMode, SampleLoopDefinition::forward);
    EXPECT_EQ (layer.samples[1].loopEnd, 6);

    SoundDefinition sound;
    sound.addVelocityLayerDefinition (layer);
    // Clearing the source layer after adding it shows addVelocityLayerDefinition stored a copy.
    layer.samples.clear();  // the sound keeps its own copy
    EXPECT_EQ (sound.velocityLayers[0].samples.size(), 2u);

    SoundGroupVariation variation;
    variation.name = "Dry";
    variation.addVariationSound (sound);
    // Renaming the source sound after adding leaves the stored copy's empty name unchanged.
    sound.name = "changed later";
    EXPECT_EQ (variation.sounds[0].name, "");

    SoundGroup group;
    group.name = "Drums";
    group.addVariation (variation);
    SoundGroupVariation wet;
    wet.name = "Wet";
    group.addVariation (wet);
    EXPECT_EQ (group.variations[0].name, "Dry");
    EXPECT_EQ (group.findVariation ("Wet"), &group.variations[1]);
    EXPECT_EQ (group.findVariation ("Missing"), nullptr);

    PatchBank bank;
    bank.addSoundGroup (group);
    SoundGroup sameName;
    sameName.name = "Drums";
    bank.addSoundGroup (sameName);  // duplicates are kept; lookups find the first
    EXPECT_EQ (bank.soundGroups.size(), 2u);
    EXPECT_EQ (bank.findSoundGroup ("Drums"), &bank.soundGroups[0]);

    PatchDefinition patch;
    patch.addSoundGroupRef ({ "Drums", "Dry" });
    patch.addSoundGroupRef ({ "Drums", "Wet" });
    EXPECT_EQ (patch.soundGroupRefs[1].variationName, "Wet");
}

TEST (InstrumentModel, keyGroupUsesItsKeyListOrItsRange)
{
    KeyGroupDefinition ranged;
    ranged.rangeFromKey = 40;
    ranged.rangeToKey = 42;
    // The range is inclusive at both ends: 40..42 holds 40 and 42 but not 39 or 43.
    EXPECT_FALSE (ranged.containsKey (39));
    EXPECT_TRUE (ranged.containsKey (40));
    EXPECT_TRUE (ranged.containsKey (42));
    EXPECT_FALSE (ranged.containsKey (43));

    KeyGroupDefinition listed;
    // With useMidiNotes set only the listed notes count: 37 lies between 36 and 38 but is not
    // listed.
    listed.useMidiNotes = true;
    listed.midiNotes = { 36, 38 };
    EXPECT_TRUE (listed.containsKey (38));
    EXPECT_FALSE (listed.containsKey (37));
}
