/*
 * Checks how InstrumentPanel builds its controls from a layout. PanelFixture fills a DataContainer
 * with parameters, a three-patch bank and one 600 x 300 layout, and sets up the broadcasters the
 * panel sends through. Each test edits the layout's elements or tabs and calls build, then finds
 * the controls by their "DYN_" id to check their bounds, parent, visibility and contents. The
 * combo tests also check what a selection sends: Heard records a broadcast once deliverPending
 * passes it on, and the bus combo writes straight into a parameter.
 */
#include "EditorTestSupport.h"

#include "editor/InstrumentPanel.h"
#include "editor/ParameterSlider.h"
#include "ui/UIConfiguration.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::ParameterHost;

// The -1 defaults and the empty tab mean that position, size and tab are left unspecified.
UIElementConfiguration element (const juce::String& name, bool visible, int x = -1, int y = -1, int w = -1, int h = -1,
                                const juce::String& tab = {})
{
    UIElementConfiguration e;
    e.name = name;
    e.visible = visible;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.tab = tab;
    return e;
}

// Shared data as the processor holds it after loading an instrument with three patches, with one
// layout (for the first patch, and so for every patch) that each test fills.
struct PanelFixture
{
    // The loop adds one broadcaster for each index from 0 up to and including
    // Broadcast::selectInstrument, hence the + 1.
    PanelFixture()
    {
        createPluginParameters (host, data.parameters);
        for (int i = 0; i < Broadcast::selectInstrument + 1; ++i)
            broadcasters.addBroadcaster (i);
        data.patchBank = std::make_unique<PatchBank>();
        for (auto name : { "One", "Two", "Three" })
        {
            PatchDefinition patch;
            patch.name = name;
            data.patchBank->patches.push_back (patch);
        }
        // currentPatch points into the vector, so the patch list must not grow after this, because
        // a reallocation would move the patches.
        data.currentPatch = &data.patchBank->patches[0];
        auto configuration = std::make_unique<UIConfiguration>();
        configuration->name = "One";
        configuration->width = 600;
        configuration->height = 300;
        // The raw pointer is taken before ownership moves into uiConfigurations. It stays valid
        // while data holds the configuration.
        layout = configuration.get();
        data.uiConfigurations = std::make_unique<UIConfigurations>();
        data.uiConfigurations->add (std::move (configuration));
    }

    InstrumentPanel& build()
    {
        // Each call replaces any earlier panel, which is destroyed when the unique_ptr is
        // reassigned.
        panel = std::make_unique<InstrumentPanel> (&data, &broadcasters);
        panel->createDynamicUIElements();
        return *panel;
    }

    juce::Component* find (const juce::String& id) const { return panel->findDynComponent (id); }

    ParameterHost host;
    DataContainer data;
    ActionBroadcasterHandler broadcasters;
    UIConfiguration* layout = nullptr;
    std::unique_ptr<InstrumentPanel> panel;
};

// Records firstInt and secondInt each time the broadcaster notifies, and detaches in its
// destructor.
struct Heard : juce::ChangeListener
{
    explicit Heard (ParameterChangeBroadcaster& b) : broadcaster (b) { b.addChangeListener (this); }
    ~Heard() override { broadcaster.removeChangeListener (this); }
    // The fields are read at callback time, so each pair is the broadcaster's state when the
    // change was delivered.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { values.push_back ({ broadcaster.firstInt, broadcaster.secondInt }); }
    ParameterChangeBroadcaster& broadcaster;
    std::vector<std::pair<int, int>> values;
};
}  // namespace

TEST (InstrumentPanel, aLayoutWithoutElementsShowsOnlyThePatchSelectorAboveTheBackground)
{
    PanelFixture fixture;
    auto& panel = fixture.build();

    // With no elements, the patch combo is the only dynamic component.
    EXPECT_EQ (panel.getNumDynComponents(), 1u);
    auto* patches = dynamic_cast<juce::ComboBox*> (fixture.find ("DYN_PatchCombo"));
    ASSERT_NE (patches, nullptr);
    EXPECT_EQ (patches->getBounds(), juce::Rectangle<int> (0, 1, 250, 23));
    EXPECT_EQ (patches->getNumItems(), 3);
    EXPECT_EQ (panel.getBounds().getWidth(), 600);
    // The panel height is the 300 px layout plus a 25 px top strip, and the background starts
    // below that strip at y 25.
    EXPECT_EQ (panel.getHeight(), 325);
    EXPECT_EQ (panel.getBackground().getBounds(), juce::Rectangle<int> (0, 25, 600, 300));
}

// Which element of a name decides: a visible one must exist for the control to be made, and the first
// one of the name places it and says whether it shows.
TEST (InstrumentPanel, elementsDecideWhetherWhereAndOnWhichTabAControlAppears)
{
    PanelFixture fixture;
    auto& layout = *fixture.layout;
    layout.tabs.names = { "Main", "Envelope" };
    layout.tabs.x = 10;
    layout.tabs.y = 10;
    layout.tabs.w = 400;
    layout.tabs.h = 200;
    // SlGain has only an invisible element, so it is not made. SlPan's first element is invisible
    // and places it, although a later element is visible. SlEnvDecay names a tab that does not
    // exist. SlNotInTheCatalogue is not a known control.
    layout.elements = { element ("SlGain", false, 5, 5, 50, 50),
                        element ("SlPan", false, 1, 2, 30, 40),
                        element ("SlPan", true, 100, 100, 60, 60),
                        element ("SlEnvAttack", true, 20, 30, 60, 60, "Envelope"),
                        element ("SlEnvDecay", true, 90, 30, 60, 60, "Nowhere"),
                        element ("SlNotInTheCatalogue", true, 0, 0, 10, 10) };
    fixture.build();

    EXPECT_EQ (fixture.find ("DYN_SlGain"), nullptr) << "no visible SlGain element";
    EXPECT_EQ (fixture.find ("DYN_SlNotInTheCatalogue"), nullptr);

    auto* pan = fixture.find ("DYN_SlPan");
    ASSERT_NE (pan, nullptr);
    EXPECT_EQ (pan->getBounds(), juce::Rectangle<int> (1, 2, 30, 40)) << "placed by the first element";
    EXPECT_FALSE (pan->isVisible());

    auto* tabs = dynamic_cast<juce::TabbedComponent*> (fixture.find ("DYN_instrumentTabbedComponent"));
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getBounds(), juce::Rectangle<int> (10, 10, 400, 200));
    ASSERT_NE (fixture.find ("DYN_SlEnvAttack"), nullptr);
    EXPECT_EQ (fixture.find ("DYN_SlEnvAttack")->getParentComponent(), tabs->getTabContentComponent (1));
    EXPECT_EQ (fixture.find ("DYN_SlEnvDecay")->getParentComponent(), &fixture.panel->getBackground()) << "unknown tab";

    // Removing the page's controls deletes the tab pages' controls before the tabs.
    fixture.panel->removeDynComponents ("DYN_");
    // After removal, the tab component and the tab pages' controls are gone as well.
    EXPECT_EQ (fixture.panel->getNumDynComponents(), 0u);
}

TEST (InstrumentPanel, thePatchSelectorSendsThePatchNumberAndShowsItAgainAfterTheRebuild)
{
    PanelFixture fixture;
    Heard heard (*fixture.broadcasters.getBroadcaster (Broadcast::selectPatch));
    fixture.build();

    // The synchronous notification runs the combo's handler at once, but the broadcast reaches
    // Heard only when deliverPending is called.
    dynamic_cast<juce::ComboBox*> (fixture.find ("DYN_PatchCombo"))->setSelectedId (3, juce::sendNotificationSync);
    fixture.broadcasters.getBroadcaster (Broadcast::selectPatch)->deliverPending();
    ASSERT_EQ (heard.values.size(), 1u);
    EXPECT_EQ (heard.values[0].first, 3);

    // After a rebuild the combo must show id 3 again, so the selection outlives
    // removeDynComponents.
    fixture.panel->removeDynComponents ("DYN_");
    fixture.panel->createDynamicUIElements();
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (fixture.find ("DYN_PatchCombo"))->getSelectedId(), 3);
}

TEST (InstrumentPanel, variationAndOutputBusCombosAskForAVariationAndSetTheBusParameter)
{
    PanelFixture fixture;
    auto& bank = *fixture.data.patchBank;
    SoundGroup group;
    group.name = "Strings";
    for (auto name : { "Soft", "Hard" })
    {
        SoundGroupVariation variation;
        variation.name = name;
        group.addVariation (variation);
    }
    bank.soundGroups.push_back (group);
    // The patch refers to group "Strings" with variation "Soft", which gives the first sound group
    // slot, Sg0, its variation list.
    fixture.data.currentPatch->soundGroupRefs.push_back (SoundGroupRef ("Strings", "Soft"));
    fixture.layout->elements = { element ("CbSg0Var", true, 0, 0, 100, 20), element ("CbKg2OutputBus", true, 0, 30, 60, 20) };
    Heard heard (*fixture.broadcasters.getBroadcaster (Broadcast::selectVariation));
    fixture.build();

    auto* variations = dynamic_cast<juce::ComboBox*> (fixture.find ("DYN_CbSg0Var"));
    ASSERT_NE (variations, nullptr);
    EXPECT_EQ (variations->getItemText (1), "Hard");
    variations->setSelectedId (2, juce::sendNotificationSync);
    fixture.broadcasters.getBroadcaster (Broadcast::selectVariation)->deliverPending();
    // The pair is sound group slot 0 and the combo id 2 that was chosen.
    EXPECT_EQ (heard.values, (std::vector<std::pair<int, int>> { { 0, 2 } }));

    auto* bus = dynamic_cast<juce::ComboBox*> (fixture.find ("DYN_CbKg2OutputBus"));
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->getSelectedId(), 1);
    bus->setSelectedId (5, juce::sendNotificationSync);
    // The combo id is the bus value plus one: id 1 is shown at first, and choosing id 5 stores 4.
    EXPECT_EQ (roundedValue (*fixture.data.parameters.kgOutputBus[2]), 4);
}

TEST (InstrumentPanel, withPatternsTheTopStripHoldsThePatternLineSizedToTheLayout)
{
    PanelFixture fixture;
    fixture.data.patterns = std::make_unique<PatternsDefinition>();
    auto& panel = fixture.build();

    // With patterns the top strip is 50 px, so the panel is 300 + 50 = 350 high and the background
    // starts at y 50.
    EXPECT_EQ (panel.getHeight(), 350);
    EXPECT_EQ (panel.getBackground().getY(), 50);
    ASSERT_NE (fixture.find ("DYN_PatternNameLabel"), nullptr);
    EXPECT_EQ (fixture.find ("DYN_PatternNameLabel")->getBounds(), juce::Rectangle<int> (75, 27, 255, 20));
    // The humanise slider ends at x 600, the layout's width, so the pattern line is sized to the
    // layout.
    EXPECT_EQ (fixture.find ("DYN_slHumanDev")->getBounds(), juce::Rectangle<int> (530, 27, 70, 20));
    EXPECT_EQ (fixture.find ("DYN_slHumanAmount")->getX(), 400);
    EXPECT_FALSE (dynamic_cast<ParameterSlider*> (fixture.find ("DYN_slHumanDev"))->isTextBoxEnabled());
}
