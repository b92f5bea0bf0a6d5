/*
 * Checks the processor's 166 host parameters against a table written out here by hand: id, name,
 * kind, range and default in host order, plus list items, container pointers, change notifications
 * and the controller name list. documentedParameters builds the rows in the order a host sees
 * them, and kindOf maps JUCE parameter classes onto Kind so each parameter can be compared row by
 * row with getParameters().
 */
#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

using quorvane::test::ProcessorFixture;

namespace
{
// The parameter table as documented for hosts, written out independently of the code that creates it.
enum class Kind
{
    floating,
    integer,
    toggle,
    // Everything that is not a float, int or bool parameter falls into this kind, as kindOf shows.
    list
};

struct Row
{
    std::string id;
    std::string name;
    Kind kind;
    double min, max, def;  // for lists: 0, items - 1, default index
};

std::vector<Row> documentedParameters()
{
    // 10^1.2 is about 15.85, an amplitude ratio of +24 dB. The layer gains below run from 0.001
    // (-60 dB) to 10^0.6, about 3.98 (+12 dB).
    const double gainMax = std::pow (10.0, 1.2);
    std::vector<Row> rows {
        { "gain", "Gain", Kind::floating, 0, gainMax, 1 },
        { "pan", "Pan", Kind::floating, -1, 1, 0 },
        { "tuneSt", "TuneSt", Kind::integer, -24, 24, 0 },
        { "tune", "Tune", Kind::floating, -0.5, 0.5, 0 },
        { "veloSens", "VeloSens", Kind::floating, 0, 2, 1 },
        { "veloCurve", "VeloCurve", Kind::floating, 0, 2, 1 },
        { "bevel", "Bevel", Kind::floating, -1, 1, 0 },
        { "offsetT", "Offset", Kind::floating, 0, 20, 0 },
        { "attackT", "Attack", Kind::floating, 0, 20, 0 },
        { "holdT", "Hold", Kind::floating, 0, 20, 0 },
        { "decayT", "Decay", Kind::floating, 0, 20, 0 },
        { "sustainDb", "Sustain", Kind::floating, 0, 1, 1 },
        { "releaseT", "Release", Kind::floating, 0, 20, 0.1 },
    };
    // Four layer gains, each using its id as its name.
    for (int n = 0; n < 4; ++n)
    {
        auto id = "layer" + std::to_string (n) + "GainDb";
        rows.push_back ({ id, id, Kind::floating, 0.001, std::pow (10.0, 0.6), 1 });
    }
    // Sixteen sound-group variations, each an integer from 0 to 16.
    for (int i = 0; i < 16; ++i)
    {
        auto id = "sg" + std::to_string (i) + "Var";
        rows.push_back ({ id, id, Kind::integer, 0, 16, 0 });
    }
    // 16 key groups of 7 rows each make 112 rows. A group's seven parameters come together, all of
    // kg0 before kg1, matching the host order.
    for (int i = 0; i < 16; ++i)
    {
        auto kg = "kg" + std::to_string (i);
        rows.push_back ({ kg + "Mono", kg + "Mono", Kind::toggle, 0, 1, 0 });
        rows.push_back ({ kg + "GainDb", kg + "GainDb", Kind::floating, 0, gainMax, 1 });
        rows.push_back ({ kg + "Pan", kg + "Pan", Kind::floating, -1, 1, 0 });
        rows.push_back ({ kg + "TuneSt", kg + "TuneSt", Kind::integer, -24, 24, 0 });
        rows.push_back ({ kg + "Tune", kg + "Tune", Kind::floating, -0.5, 0.5, 0 });
        rows.push_back ({ kg + "Bevel", kg + "Bevel", Kind::floating, -1, 1, 0 });
        rows.push_back ({ kg + "OutputBus", kg + "OutputBus", Kind::integer, 0, 7, 0 });
    }
    // pressureController is a list of 128 items with default index 1, which the container test
    // below reads as "001-Modulation Wheel". Its name equals its id, unlike its neighbours.
    std::vector<Row> performance {
        { "pressureMode", "PressureMode", Kind::list, 0, 2, 0 },
        { "pressureController", "pressureController", Kind::list, 0, 127, 1 },
        { "pitchWheelMode", "PitchWheelMode", Kind::list, 0, 3, 0 },
        { "pitchWheelRange", "PitchWheelRange", Kind::integer, 2, 24, 12 },
        { "pitchWheelRetriggerReleaseT", "PitchWheelRetriggerReleaseT", Kind::floating, 0, 20, 0.005 },
        { "pitchWheelRetriggerOffsetT", "PitchWheelRetriggerOffsetT", Kind::floating, 0, 20, 0 },
        { "pitchWheelRetriggerAttackT", "PitchWheelRetriggerAttackT", Kind::floating, 0, 20, 0.005 },
        { "legatoMode", "LegatoMode", Kind::list, 0, 2, 0 },
        { "legatoReleaseT", "LegatoReleaseT", Kind::floating, 0, 20, 0.005 },
        { "legatoOffsetT", "LegatoOffsetT", Kind::floating, 0, 20, 0 },
        { "legatoAttackT", "LegatoAttackT", Kind::floating, 0, 20, 0.005 },
        { "ksRangeShift", "KeyswitchRangeShift", Kind::integer, -127, 127, 0 },
        { "plRangeShift", "PlayRangeShift", Kind::integer, -127, 127, 0 },
        { "monoMode", "MonoMode", Kind::toggle, 0, 1, 0 },
        { "soundSet", "SoundSet", Kind::integer, 0, 127, 0 },
        { "dfd", "DFD", Kind::toggle, 0, 1, 0 },
        { "dfdPreloadFrames", "DFDPreloadFrames", Kind::integer, 1024, 88200, 44100 },
        { "dfdLoadFrames", "DFDLoadFrames", Kind::integer, 1024, 44100, 22050 },
        { "dfdLoadAtFramesLeft", "DFDLoadAtFramesLeft", Kind::integer, 512, 44100, 11025 },
        { "humanAmount", "HumanAmount", Kind::floating, 0, 1, 0 },
        { "humanDeviationPpq", "HumanDeviationPpq", Kind::floating, -0.5, 0.5, 0 },
    };
    // The performance rows come last: 13 + 4 + 16 + 112 + 21 = 166.
    rows.insert (rows.end(), performance.begin(), performance.end());
    return rows;
}

// The checks run from float through int to bool, and any other parameter, such as a choice, counts
// as a list.
Kind kindOf (juce::AudioProcessorParameter* parameter)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        return Kind::floating;
    if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
        return Kind::integer;
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return Kind::toggle;
    return Kind::list;
}
}  // namespace

TEST (Parameters, matchTheDocumentedTableInHostOrder)
{
    ProcessorFixture fixture;
    auto& parameters = fixture.processor->getParameters();
    auto expected = documentedParameters();
    // Checks the table's own size first, so that a mistake in the table is not mistaken for a
    // mismatch in the processor.
    ASSERT_EQ (expected.size(), 166u);
    ASSERT_EQ (parameters.size(), 166);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto& row = expected[i];
        // The cast gives access to range and conversion. A null result means a parameter outside
        // the ranged family.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr) << row.id;
        SCOPED_TRACE (row.id);

        EXPECT_EQ (parameter->getParameterID().toStdString(), row.id);
        // Asking for up to 100 characters keeps long names such as PitchWheelRetriggerReleaseT
        // from being shortened.
        EXPECT_EQ (parameter->getName (100).toStdString(), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (kindOf (parameter), row.kind);

        auto& range = parameter->getNormalisableRange();
        EXPECT_NEAR (range.start, row.min, 1e-5);
        EXPECT_NEAR (range.end, row.max, 1e-5);
        // The default is checked twice: once converted from the normalised default, and once as
        // the current plain value, so a fresh processor must sit at its defaults.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.def, 1e-5);
        EXPECT_NEAR (plainValue (*parameter), row.def, 1e-5);
        if (row.kind == Kind::floating)
        {
            // Floating parameters must be continuous, with no step interval.
            EXPECT_EQ (range.interval, 0.0f);
        }
    }
}

TEST (Parameters, listItemsAndContainerPointers)
{
    ProcessorFixture fixture;
    auto& p = fixture.processor->getDataContainer().parameters;

    EXPECT_EQ (p.pressureMode->choices, (juce::StringArray { "Velocity", "Pressure Abs", "Pressure Rel" }));
    EXPECT_EQ (p.pitchWheelMode->choices, (juce::StringArray { "Off", "Continuous", "Semitones", "St Retrigger" }));
    EXPECT_EQ (p.legatoMode->choices, (juce::StringArray { "Off", "Simple", "Simple_HammerPull" }));
    EXPECT_EQ (p.pressureController->getCurrentChoiceName(), "001-Modulation Wheel");

    EXPECT_EQ (p.gain->getParameterID(), "gain");
    EXPECT_EQ (p.layerGainDb[3]->getParameterID(), "layer3GainDb");
    EXPECT_EQ (p.soundGroupVariation[15]->getParameterID(), "sg15Var");
    EXPECT_EQ (p.kgOutputBus[3]->getParameterID(), "kg3OutputBus");
    EXPECT_EQ (p.kgMono[15]->getParameterID(), "kg15Mono");
    EXPECT_EQ (p.humanDeviationPpq->getParameterID(), "humanDeviationPpq");
}

TEST (Parameters, parametersExistEvenWhenTheLibraryFolderCannotBeResolved)
{
    quorvane::test::TemporaryFolder root;
    // root holds no documents folder, so resolution fails at startup, yet all 166 parameters still
    // exist and the library stays empty.
    SimpleSamplerComponentAudioProcessor processor ({ root.child ("plugin"), root.child ("no-documents"), {} });

    EXPECT_TRUE (processor.getDataContainer().startupErrors.error);
    EXPECT_EQ (processor.getParameters().size(), 166);
    EXPECT_TRUE (processor.getDataContainer().instrumentLibrary.getInstruments().empty());
}

namespace
{
struct ParameterChangeCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};
}  // namespace

TEST (Parameters, engineWritesAreAnnouncedOnlyWhenTheValueChanges)
{
    ProcessorFixture fixture;
    auto& legatoMode = *fixture.processor->getDataContainer().parameters.legatoMode;
    ParameterChangeCounter counter;
    legatoMode.addListener (&counter);

    // 0 is legatoMode's default, so this write changes nothing and notifies no listener. Writing 2
    // notifies once, and writing 2 again notifies nothing.
    writeParameter (legatoMode, 0.0f);
    EXPECT_EQ (counter.changes, 0);

    writeParameter (legatoMode, 2.0f);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (legatoMode.getIndex(), 2);
    EXPECT_EQ (roundedValue (legatoMode), 2);

    writeParameter (legatoMode, 2.0f);
    EXPECT_EQ (counter.changes, 1);
    legatoMode.removeListener (&counter);
}

TEST (Parameters, controllerNamesAsPublished)
{
    // The array is indexed by controller number, 0 to 127.
    auto names = MidiControllers::getControllersStringArray();
    ASSERT_EQ (names.size(), 128);

    // Every entry starts with its number in three digits and a dash.
    for (int n = 0; n < 128; ++n)
        EXPECT_TRUE (names[n].startsWith (juce::String::formatted ("%03d-", n))) << names[n];

    // The spot checks sit at the edges of each block of controller names, for example 31 and 32,
    // 63 and 64, 120 and 121, so a shifted entry shows up.
    const std::pair<int, const char*> spotChecks[] = {
        { 0, "000-Bank Select" },
        { 1, "001-Modulation Wheel" },
        { 2, "002-Breath Contoller" },
        { 11, "011-0Ch" },
        { 16, "016-General Purpose" },
        { 20, "020-Undefined" },
        { 31, "031-Undefined" },
        { 32, "032-LSB for Controller 000" },
        { 63, "063-LSB for Controller 031" },
        { 64, "064-Damper Pedat (Sustain)" },
        { 69, "069-Hold 2" },
        { 70, "070-Sound Controller 1" },
        { 79, "079-Sound Controller 10" },
        { 84, "084-Portamento Control" },
        { 85, "085-Undefined" },
        { 90, "090-Undefined" },
        { 91, "091-Effects 1 Depth" },
        { 98, "098-Non-Registered Parameter Number LSB" },
        { 101, "101-Registered Parameter Number MSB" },
        { 102, "102-Undefined" },
        { 120, "120-Undefined" },
        { 121, "121-Reset All Controllers" },
        { 126, "126-Mono On (Poly Off)" },
        { 127, "127-Poly On (Mono Off)" },
    };
    for (auto& [number, text] : spotChecks)
        EXPECT_EQ (names[number], text);
}
