/*
 * Builds the instrument page from the current patch's layout. createDynamicUIElements sizes the
 * panel, loads the background image and drawings, then adds the patch selector, the pattern line
 * when patterns exist, the About button, the tabs, the keyboard and the parameter controls, in
 * that order. Each layout-named control goes through placeOnLayout, which picks the background or
 * a tab page as parent, applies the element's bounds, look-and-feel and visibility, and registers
 * it as "DYN_" plus the element name. Every parameter control shares updateTimer. Combo changes
 * either send requests through the broadcasters or write an output bus parameter, and pattern
 * change messages refresh the key map or the pattern label.
 */
#include "InstrumentPanel.h"

#include "editor/DBParameterSlider.h"
#include "editor/ParameterChoiceComboBox.h"
#include "editor/ParameterFloatSlider.h"
#include "editor/ParameterIntComboBox.h"
#include "editor/ParameterIntSlider.h"
#include "editor/ParameterKeyRangeMidiKeyboardComponent.h"
#include "editor/ParameterToggleButton.h"
#include "editor/PrcParameterSlider.h"
#include "bins/SampleBin.h"
#include "patterns/PatternPlayData.h"
#include "ui/UIConfiguration.h"

#include <algorithm>
#include <functional>

namespace
{
constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
// The pattern line sits below the patch selector (y 1, height 23) and ends at 47, inside the
// 50-pixel strip that topStripHeight reserves when patterns exist.
constexpr int patternLineY = 27;
constexpr int patternLineHeight = 20;
// Background colour given to every instrument tab page in createInstrumentTabs.
constexpr juce::uint32 instrumentTabColour = 0x50101010;

// The number between a prefix and a marker in a control name, as in "CbKg12OutputBus"; -1 if none.
int numberBetween (const juce::String& name, const juce::String& prefix, const juce::String& marker)
{
    // Both checks are needed: without the marker, upToFirstOccurrenceOf would return the whole
    // rest of the name.
    if (! name.startsWith (prefix) || ! name.contains (marker))
        return -1;
    // For "CbKg12OutputBus" with prefix "CbKg" this takes "12OutputBus" and cuts at "OutputBus",
    // leaving "12", so the result is 12; "CbSg0Var" gives 0.
    auto digits = name.substring (prefix.length()).upToFirstOccurrenceOf (marker, false, false);
    // An empty digit run ("CbKgOutputBus") or any non-digit ("CbKgA1OutputBus") gives -1, so
    // callers treat only non-negative results as a match.
    return digits.containsOnly ("0123456789") && digits.isNotEmpty() ? digits.getIntValue() : -1;
}

// A negative value marks an unset coordinate or size; zero counts as set, so bounds are applied
// only when all four are non-negative.
bool allSet (int x, int y, int w, int h) { return x >= 0 && y >= 0 && w >= 0 && h >= 0; }
}  // namespace

InstrumentPanel::InstrumentPanel (DataContainer* dataContainer, ActionBroadcasterHandler* handler)
    : data (dataContainer), broadcasters (handler)
{
    updateTimer.followDisplayOf (*this);
    // A broadcaster that the handler does not have is skipped, so the panel then simply gets no
    // such messages.
    for (int index : { Broadcast::patternPlaybackChanged, Broadcast::patternKeysChanged })
        if (auto* broadcaster = broadcasters->getBroadcaster (index))
            broadcaster->addChangeListener (this);
}

InstrumentPanel::~InstrumentPanel()
{
    // Mirrors the constructor so that neither broadcaster keeps a pointer to this panel after it
    // is gone.
    for (int index : { Broadcast::patternPlaybackChanged, Broadcast::patternKeysChanged })
        if (auto* broadcaster = broadcasters->getBroadcaster (index))
            broadcaster->removeChangeListener (this);
    // The controls leave the update timer and the default look-and-feel, which are members, before
    // those go.
    removeDynComponents ({});
}

int InstrumentPanel::topStripHeight() const
{
    // 25 pixels hold the patch selector; with patterns the pattern line adds another 25.
    return data->patterns != nullptr ? 50 : 25;
}

UIConfiguration* InstrumentPanel::currentLayout() const
{
    if (data->currentPatch == nullptr || data->uiConfigurations == nullptr)
        return nullptr;
    // Layouts are looked up by the patch's UTF-8 name, so a patch whose name has no layout yields
    // whatever getUIConfiguration returns for a missing name.
    return data->uiConfigurations->getUIConfiguration (juce::String::fromUTF8 (data->currentPatch->name.c_str()));
}

void InstrumentPanel::resizeToOriginal()
{
    auto* layout = currentLayout();
    if (layout == nullptr)
        return;
    const int top = topStripHeight();
    // For an 800 x 500 layout with patterns, the panel becomes 800 x 550 and the background sits
    // at (0, 50, 800, 500).
    setSize (layout->width, layout->height + top);
    background.setBounds (0, top, layout->width, layout->height);
}

void InstrumentPanel::createDynamicUIElements()
{
    // Cleared first so that a patch without a layout, or whose image is missing, does not keep
    // showing the previous image.
    background.setImage ({});
    auto* layout = currentLayout();
    if (layout == nullptr)
        return;

    resizeToOriginal();
    // The background itself takes the drawings selected for an empty tab name; each tab page gets
    // its own tab's drawings in createInstrumentTabs.
    background.setDrawConfigs (layout->getDrawConfigsForTab ({}));
    if (auto* bin = data->sampleBin.get())
    {
        auto& images = bin->getImages();
        // The layout names its background image; it is looked up in the sample bin's image map,
        // and a missing name leaves the background without an image.
        auto found = images.find (layout->background);
        if (found != images.end())
            background.setImage (found->second, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop
                                                    | juce::RectanglePlacement::doNotResize);
    }

    createPatchSelector();
    addAndMakeVisible (background);

    // Matches topStripHeight, which reserves room for this line only when patterns exist.
    if (data->patterns != nullptr)
        createPatternLine (*layout);

    // The About button's layout entry only switches it on; its position is fixed at the right end
    // of the top strip, on the panel rather than the background.
    if (layout->getElementConfigIfVisible ("BuAbout") != nullptr)
    {
        auto button = std::make_unique<juce::TextButton> ("About");
        button->setBounds (layout->width - 70, 3, 70, 20);
        button->addListener (this);
        button->setVisible (true);
        registerDynComponent (*this, std::move (button), "DYN_AboutButton");
    }

    // Tabs must be created before the controls, because placeOnLayout finds tab pages through the
    // registered tabbed component and falls back to the background when it is absent.
    createInstrumentTabs (*layout);
    createKeyboard (*layout);
    createCatalogueControls (*layout);
    createLayerControls (*layout);
    createSoundGroupCombos (*layout);
    createKeyGroupControls (*layout);
    repaint();
}

void InstrumentPanel::createPatchSelector()
{
    auto combo = std::make_unique<juce::ComboBox> ("DYN_PatchCombo");
    combo->setBounds (0, 1, 250, 23);
    // Item ids are the patch index plus one, because a ComboBox item id of 0 is not allowed; patch
    // 0 is id 1.
    combo->setLookAndFeel (&defaultLookAndFeel);
    if (auto* bank = data->patchBank.get())
        for (size_t i = 0; i < bank->patches.size(); ++i)
            combo->addItem (juce::String::fromUTF8 (bank->patches[i].name.c_str()), (int) i + 1);
    // Restores the previous choice across rebuilds without notification, so rebuilding the page
    // does not send a new selectPatch request.
    if (selectedPatch > 0)
        combo->setSelectedId (selectedPatch, juce::dontSendNotification);
    combo->addListener (this);
    combo->setVisible (true);
    // Registered on the panel itself, in the top strip above the background.
    registerDynComponent (*this, std::move (combo), "DYN_PatchCombo");
}

void InstrumentPanel::createPatternLine (const UIConfiguration& layout)
{
    // Positions are measured from the layout width; for width 800 the name label spans 75 to 530,
    // Human% 540 to 600, its slider 600 to 670, the deviation label 670 to 730 and its slider 730
    // to 800.
    const int width = layout.width;
    auto addLabel = [this] (int x, int w, const juce::String& text, const juce::String& id) -> juce::Label& {
        auto label = std::make_unique<juce::Label> (id, text);
        label->setBounds (x, patternLineY, w, patternLineHeight);
        label->setVisible (true);
        // The returned reference stays valid because the handler owns the label until the "DYN_"
        // children are removed.
        return *registerDynComponent (*this, std::move (label), id);
    };

    addLabel (2, 68, "Pattern", "DYN_PatternLabel");
    auto& nameLabel = addLabel (75, width - 345, {}, "DYN_PatternNameLabel");
    nameLabel.setLookAndFeel (&defaultLookAndFeel);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::darkgrey);
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colours::darkgrey);
    addLabel (width - 260, 60, "Human%", "DYN_HumanAmountLabel");

    auto& p = data->parameters;
    addAndConfigureSlider (std::make_unique<PrcParameterSlider> (updateTimer, *p.humanAmount, false, juce::Slider::LinearHorizontal),
                           width - 200, "slHumanAmount", *this);
    addLabel (width - 130, 60, "Dev 1/4s", "DYN_HumanDevLabel");
    addAndConfigureSlider (std::make_unique<ParameterFloatSlider> (updateTimer, *p.humanDeviationPpq, " 1/4s", juce::Slider::LinearHorizontal, 1.0f),
                           width - 70, "slHumanDev", *this);
    // addAndConfigureSlider does not return the slider, so both are found again by their
    // registered "DYN_" ids to set the look-and-feel.
    for (auto id : { "DYN_slHumanAmount", "DYN_slHumanDev" })
        if (auto* slider = findDynComponent (id))
            slider->setLookAndFeel (&defaultLookAndFeel);
    // Fills the name label at once instead of waiting for the next playback change message.
    showPlayingPattern();
}

void InstrumentPanel::createInstrumentTabs (const UIConfiguration& layout)
{
    if (layout.tabs.names.isEmpty())
        return;
    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setLookAndFeel (&defaultLookAndFeel);
    tabs->setBounds (layout.tabs.x, layout.tabs.y, layout.tabs.w, layout.tabs.h);
    for (auto& name : layout.tabs.names)
    {
        // The tabbed component owns each page, since addTab is told to delete the content when it
        // is no longer needed.
        auto* page = new DrawableImageComponent();
        page->setDrawConfigs (layout.getDrawConfigsForTab (name));
        tabs->addTab (name, juce::Colour (instrumentTabColour), page, true);
    }
    tabs->getTabbedButtonBar().addChangeListener (this);
    tabs->setVisible (true);
    // Parented to the background, so the tab area's coordinates are those of the layout image.
    registerDynComponent (background, std::move (tabs), "DYN_instrumentTabbedComponent");
}

juce::Component& InstrumentPanel::findInstrumentTab (const UIConfiguration& layout, const juce::String& tabName)
{
    auto* tabs = dynamic_cast<juce::TabbedComponent*> (findDynComponent ("DYN_instrumentTabbedComponent"));
    // Page indexes match the layout's tab name order because createInstrumentTabs adds the pages
    // in that order; an unknown name or missing tabbed component gives the background.
    const int index = layout.tabs.names.indexOf (tabName);
    if (tabs != nullptr && index >= 0)
        if (auto* page = tabs->getTabContentComponent (index))
            return *page;
    return background;
}

void InstrumentPanel::createKeyboard (const UIConfiguration& layout)
{
    auto* element = layout.getElementConfigIfVisible ("CoMidiKeyboard");
    if (element == nullptr)
        return;
    auto& p = data->parameters;
    auto keyboard = std::make_unique<ParameterKeyRangeMidiKeyboardComponent> (
        data->keyboardState, juce::KeyboardComponentBase::horizontalKeyboard, updateTimer, *p.plRangeShift, *p.ksRangeShift);
    // Unlike placeOnLayout, the keyboard always sits on the background, and an explicit sizeX and
    // sizeY overrides the size while keeping the position.
    if (allSet (element->x, element->y, element->w, element->h))
        keyboard->setBounds (element->x, element->y, element->w, element->h);
    if (element->sizeX >= 0 && element->sizeY >= 0)
        keyboard->setSize (element->sizeX, element->sizeY);
    if (auto* lookAndFeel = layout.getLookAndFeel (element->lookAndFeel))
        keyboard->setLookAndFeel (lookAndFeel);
    keyboard->setVisible (element->visible);
    registerDynComponent (background, std::move (keyboard), "DYN_CoMidiKeyboard");
}

// Parent, bounds, look-and-feel and visibility of a control from the first element of its name.
juce::Component& InstrumentPanel::placeOnLayout (const UIConfiguration& layout, std::unique_ptr<juce::Component> control,
                                                 const juce::String& name)
{
    // Callers check that the element is visible before building the control, so a missing element
    // here only trips the debug assertion.
    auto* element = layout.getElementConfig (name);
    jassert (element != nullptr);
    // An element with a tab name goes onto that tab's page; all others go onto the background.
    auto& parent = element->tab.isNotEmpty() ? findInstrumentTab (layout, element->tab) : background;
    if (allSet (element->x, element->y, element->w, element->h))
        control->setBounds (element->x, element->y, element->w, element->h);
    if (auto* lookAndFeel = layout.getLookAndFeel (element->lookAndFeel))
        control->setLookAndFeel (lookAndFeel);
    control->setVisible (element->visible);
    return *registerDynComponent (parent, std::move (control), "DYN_" + name);
}

void InstrumentPanel::addAndConfSliderInsTab (const UIConfiguration& layout, std::unique_ptr<ParameterSlider> slider,
                                              const juce::String& name)
{
    // The text box is switched on or off from the element before placement, so it is set before
    // the slider is first laid out.
    slider->enableTextBox (layout.getElementConfig (name)->showTextBox);
    placeOnLayout (layout, std::move (slider), name);
}

void InstrumentPanel::addAndConfButtonInsTab (const UIConfiguration& layout, std::unique_ptr<juce::Button> button,
                                              const juce::String& name)
{
    // The element's param field doubles as the button caption; when empty the button keeps the
    // text it was created with.
    auto& caption = layout.getElementConfig (name)->param;
    if (caption.isNotEmpty())
        button->setButtonText (caption);
    placeOnLayout (layout, std::move (button), name);
}

void InstrumentPanel::addAndConfComboBoxInsTab (const UIConfiguration& layout, std::unique_ptr<juce::ComboBox> comboBox,
                                                const juce::String& name)
{
    // The name, not the "DYN_" id, is what comboBoxChanged parses to find the sound group or key
    // group number.
    comboBox->setName (name);
    auto& placed = placeOnLayout (layout, std::move (comboBox), name);
    auto* element = layout.getElementConfig (name);
    // Applied after placeOnLayout so an explicit size overrides the layout bounds while keeping
    // their position.
    if (element->sizeX >= 0 && element->sizeY >= 0)
        placed.setSize (element->sizeX, element->sizeY);
}

void InstrumentPanel::addAndConfigureSlider (std::unique_ptr<ParameterSlider> slider, int x, const juce::String& name,
                                             juce::Component& parent)
{
    // Pattern line sliders get a fixed 70 x 20 slot with no text box, independent of the layout.
    slider->enableTextBox (false);
    slider->setBounds (x, patternLineY, 70, patternLineHeight);
    slider->setVisible (true);
    registerDynComponent (parent, std::move (slider), "DYN_" + name);
}

void InstrumentPanel::createCatalogueControls (const UIConfiguration& layout)
{
    auto& p = data->parameters;
    auto& t = updateTimer;
    using Make = std::function<std::unique_ptr<ParameterSlider>()>;
    // Each entry pairs an element name with a factory, so a control is built only when its element
    // is visible.
    const std::pair<const char*, Make> sliders[] = {
        { "SlPlayRangeShift", [&] { return std::make_unique<ParameterIntSlider> (t, *p.plRangeShift, " st"); } },
        { "SlKeySwitchRangeShift", [&] { return std::make_unique<ParameterIntSlider> (t, *p.ksRangeShift, " st"); } },
    };
    const std::pair<const char*, Make> laterSliders[] = {
        { "SlGain", [&] { return std::make_unique<DBParameterSlider> (t, *p.gain); } },
        { "SlPan", [&] { return std::make_unique<PrcParameterSlider> (t, *p.pan, true, rotary); } },
        { "SlTune", [&] { return std::make_unique<ParameterFloatSlider> (t, *p.tune, " st", rotary, 1.0f); } },
        { "SlTuneSt", [&] { return std::make_unique<ParameterIntSlider> (t, *p.tuneSt, " st"); } },
        { "SlVelSens", [&] { return std::make_unique<ParameterFloatSlider> (t, *p.veloSens, "", rotary, 1.0f); } },
        { "SlVelCurve", [&] { return std::make_unique<ParameterFloatSlider> (t, *p.veloCurve, "", rotary, 1.0f); } },
    };
    // The parameter pointer is captured by value, because the returned factory is called after
    // timeSlider's own argument is gone; every time slider shares the " s" suffix and the same
    // settings.
    auto timeSlider = [&] (juce::AudioParameterFloat* parameter) -> Make { return [&t, parameter] { return std::make_unique<ParameterFloatSlider> (t, *parameter, " s", rotary, 0.25f); }; };
    const std::pair<const char*, Make> envelopeSliders[] = {
        { "SlEnvOffset", timeSlider (p.offsetT) },
        { "SlEnvAttack", timeSlider (p.attackT) },
        { "SlEnvHold", timeSlider (p.holdT) },
        { "SlEnvDecay", timeSlider (p.decayT) },
        { "SlEnvSustain", [&] { return std::make_unique<DBParameterSlider> (t, *p.sustainDb); } },
        { "SlEnvRelease", timeSlider (p.releaseT) },
    };
    const std::pair<const char*, Make> legatoSliders[] = {
        { "SlLegatoRelease", timeSlider (p.legatoReleaseT) },
        { "SlLegatoOffset", timeSlider (p.legatoOffsetT) },
        { "SlLegatoAttack", timeSlider (p.legatoAttackT) },
    };
    const std::pair<const char*, Make> pitchWheelSliders[] = {
        { "SlPitchWheelRange", [&] { return std::make_unique<ParameterIntSlider> (t, *p.pitchWheelRange, " st"); } },
        { "SlPitchWheelRelease", timeSlider (p.pitchWheelRetriggerReleaseT) },
        { "SlPitchWheelOffset", timeSlider (p.pitchWheelRetriggerOffsetT) },
        { "SlPitchWheelAttack", timeSlider (p.pitchWheelRetriggerAttackT) },
    };

    auto shown = [&layout] (const char* name) { return layout.getElementConfigIfVisible (name) != nullptr; };
    // Generic over the tables, which have different lengths.
    auto makeSliders = [&] (auto& table) {
        for (auto& [name, make] : table)
            if (shown (name))
                addAndConfSliderInsTab (layout, make(), name);
    };
    auto makeToggle = [&] (const char* name, juce::AudioParameterBool* parameter) {
        if (shown (name))
            addAndConfButtonInsTab (layout, std::make_unique<ParameterToggleButton> (t, *parameter), name);
    };
    auto makeChoice = [&] (const char* name, juce::AudioParameterChoice* parameter) {
        if (shown (name))
            addAndConfComboBoxInsTab (layout, std::make_unique<ParameterChoiceComboBox> (t, *parameter), name);
    };

    // In the catalogue's order, so that controls overlapping each other stack the same way every time.
    makeSliders (sliders);
    makeToggle ("BuMonoMode", p.monoMode);
    makeToggle ("BuDfd", p.dfd);
    // The sound set uses an integer combo rather than a choice combo, so it is not in the
    // makeChoice calls.
    if (shown ("CbSoundSet"))
        addAndConfComboBoxInsTab (layout, std::make_unique<ParameterIntComboBox> (t, *p.soundSet), "CbSoundSet");
    makeSliders (laterSliders);
    makeChoice ("CbPressureMode", p.pressureMode);
    makeChoice ("CbPressureController", p.pressureController);
    makeSliders (envelopeSliders);
    makeChoice ("CbLegatoMode", p.legatoMode);
    makeSliders (legatoSliders);
    makeChoice ("CbPitchWheelMode", p.pitchWheelMode);
    makeSliders (pitchWheelSliders);
}

void InstrumentPanel::createLayerControls (const UIConfiguration& layout)
{
    for (int k = 0; k < PluginParameters::numLayerGains; ++k)
    {
        // Names run "SlLayer0Gain", "SlLayer1Gain" and so on, with k also indexing the layer gain
        // parameter.
        auto name = "SlLayer" + juce::String (k) + "Gain";
        if (layout.getElementConfigIfVisible (name) != nullptr)
            addAndConfSliderInsTab (layout, std::make_unique<DBParameterSlider> (updateTimer, *data->parameters.layerGainDb[(size_t) k]), name);
    }
}

// The items of a variation combo are the variations of the group that the patch's k-th reference
// names: the same group that the variation request and the variation parameter k address.
void InstrumentPanel::createSoundGroupCombos (const UIConfiguration& layout)
{
    auto* bank = data->patchBank.get();
    auto* patch = data->currentPatch;
    for (int k = 0; k < PluginParameters::numSoundGroupVariations; ++k)
    {
        auto name = "CbSg" + juce::String (k) + "Var";
        if (layout.getElementConfigIfVisible (name) == nullptr)
            continue;
        auto combo = std::make_unique<juce::ComboBox>();
        const SoundGroup* group = nullptr;
        // A k beyond the patch's references, or a group the bank cannot find, still gets a combo,
        // only with no items.
        if (bank != nullptr && patch != nullptr && k < (int) patch->soundGroupRefs.size())
            group = bank->findSoundGroup (patch->soundGroupRefs[(size_t) k].groupName);
        if (group != nullptr)
            for (size_t v = 0; v < group->variations.size(); ++v)
                combo->addItem (group->variations[v].name, (int) v + 1);
        // The parameter value is used directly as the item id, and 0 leaves nothing selected.
        auto selected = roundedValue (*data->parameters.soundGroupVariation[(size_t) k]);
        if (selected > 0)
            combo->setSelectedId (selected, juce::dontSendNotification);
        combo->addListener (this);
        // Registered by its name "CbSg<k>Var", which comboBoxChanged parses back into k.
        addAndConfComboBoxInsTab (layout, std::move (combo), name);
    }
}

void InstrumentPanel::createKeyGroupControls (const UIConfiguration& layout)
{
    auto& p = data->parameters;
    auto& t = updateTimer;
    for (int k = 0; k < PluginParameters::numKeyGroups; ++k)
    {
        const auto i = (size_t) k;
        // Element names embed the group number, as in "SlKg3Pan" or "CbKg3OutputBus".
        const auto prefix = "Kg" + juce::String (k);
        auto shown = [&layout] (const juce::String& name) { return layout.getElementConfigIfVisible (name) != nullptr; };

        if (shown ("Bu" + prefix + "Mono"))
            addAndConfButtonInsTab (layout, std::make_unique<ParameterToggleButton> (t, *p.kgMono[i]), "Bu" + prefix + "Mono");
        if (shown ("Sl" + prefix + "GainDb"))
            addAndConfSliderInsTab (layout, std::make_unique<DBParameterSlider> (t, *p.kgGainDb[i]), "Sl" + prefix + "GainDb");
        if (shown ("Sl" + prefix + "Pan"))
            addAndConfSliderInsTab (layout, std::make_unique<PrcParameterSlider> (t, *p.kgPan[i], true, rotary), "Sl" + prefix + "Pan");
        if (shown ("Sl" + prefix + "TuneSt"))
            addAndConfSliderInsTab (layout, std::make_unique<ParameterIntSlider> (t, *p.kgTuneSt[i], " st"), "Sl" + prefix + "TuneSt");
        if (shown ("Sl" + prefix + "Tune"))
            addAndConfSliderInsTab (layout, std::make_unique<ParameterFloatSlider> (t, *p.kgTune[i], " st", rotary, 1.0f), "Sl" + prefix + "Tune");
        if (shown ("Sl" + prefix + "Bevel"))
            addAndConfSliderInsTab (layout, std::make_unique<ParameterFloatSlider> (t, *p.kgBevel[i], "", rotary, 1.0f), "Sl" + prefix + "Bevel");
        if (shown ("Cb" + prefix + "OutputBus"))
        {
            auto combo = std::make_unique<juce::ComboBox>();
            for (int bus = 1; bus <= PluginParameters::numOutputBuses; ++bus)
                combo->addItem (juce::String (bus), bus);
            // The parameter holds a zero-based bus and the items are one-based, so a value of 0
            // selects item "1".
            combo->setSelectedId (roundedValue (*p.kgOutputBus[i]) + 1, juce::dontSendNotification);
            combo->addListener (this);
            addAndConfComboBoxInsTab (layout, std::move (combo), "Cb" + prefix + "OutputBus");
        }
    }
}

void InstrumentPanel::comboBoxChanged (juce::ComboBox* comboBox)
{
    // The patch combo is recognised by its component id; the layout combos by their name.
    if (comboBox->getComponentID() == "DYN_PatchCombo")
    {
        // Kept so that createPatchSelector restores this choice after the page is rebuilt.
        selectedPatch = comboBox->getSelectedId();
        auto* request = broadcasters->getBroadcaster (Broadcast::selectPatch);
        request->firstInt = selectedPatch;
        request->sendChangeMessage();
        return;
    }

    const auto name = comboBox->getName();
    if (auto group = numberBetween (name, "CbSg", "Var"); group >= 0)
    {
        // An id below 1 means nothing is selected, so no request is sent.
        if (comboBox->getSelectedId() < 1)
            return;
        auto* request = broadcasters->getBroadcaster (Broadcast::selectVariation);
        // The request carries the sound group number k and the one-based variation id.
        request->firstInt = group;
        request->secondInt = comboBox->getSelectedId();
        request->sendChangeMessage();
    }
    else if (numberBetween (name, "CbKg", "OutputBus") >= 0)
    {
        applyOutputBusChoice (*comboBox);
    }
}

void InstrumentPanel::applyOutputBusChoice (juce::ComboBox& comboBox)
{
    const int k = numberBetween (comboBox.getName(), "CbKg", "OutputBus");
    // The caller already ensures k is at least 0; the upper bound keeps the parameter index in
    // range.
    if (k >= PluginParameters::numKeyGroups || comboBox.getSelectedId() < 1)
        return;
    auto& parameter = *data->parameters.kgOutputBus[(size_t) k];
    // Writes only when the choice differs from the parameter, so a combo set from the parameter
    // does not notify the host again; choosing item "3" stores bus 2.
    if (comboBox.getSelectedId() != roundedValue (parameter) + 1)
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) (comboBox.getSelectedId() - 1)));
}

void InstrumentPanel::buttonClicked (juce::Button* button)
{
    if (button->getComponentID() != "DYN_AboutButton" || data->patchBank == nullptr)
        return;
    // Shown asynchronously, so the click handler returns at once; without a patch bank nothing
    // opens.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "About",
                                            juce::String::fromUTF8 (data->patchBank->licenceText.c_str()), "OK");
}

void InstrumentPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Sources the handler cannot match are ignored.
    auto* message = broadcasters->find (source);
    if (message == nullptr)
        return;
    if (message->messageType == Broadcast::patternKeysChanged)
        rebuildKeyMap();
    else if (message->messageType == Broadcast::patternPlaybackChanged && data->currentPatch != nullptr)
        showPlayingPattern();
}

void InstrumentPanel::rebuildKeyMap()
{
    // Rebuilt in place, then reconnected so the keyboard recomputes its lowest mapped key from the
    // new contents.
    data->keyMap.build();
    if (auto* keyboard = dynamic_cast<KeyRangeMidiKeyboardComponent*> (findDynComponent ("DYN_CoMidiKeyboard")))
    {
        keyboard->connectKeyMap (&data->keyMap);
        keyboard->repaint();
    }
}

void InstrumentPanel::showPlayingPattern()
{
    auto* label = dynamic_cast<juce::Label*> (findDynComponent ("DYN_PatternNameLabel"));
    auto* player = data->patternPlayData.get();
    if (label == nullptr || player == nullptr)
        return;
    auto nameOf = [] (auto* definition) { return definition != nullptr ? definition->name : juce::String(); };
    // Each of the four is loaded once, and a null definition contributes an empty name.
    const juce::StringArray names { nameOf (player->genre.load()), nameOf (player->style.load()),
                                    nameOf (player->part.load()), nameOf (player->variant.load()) };
    // Nothing selected shows an empty line rather than bare separators.
    const bool anyName = std::any_of (names.begin(), names.end(), [] (auto& name) { return name.isNotEmpty(); });
    // Only all-empty names give an empty line; genre "Rock" and part "A" with nothing else give
    // "Rock /  / A / ".
    label->setText (anyName ? names.joinIntoString (" / ") : juce::String(), juce::dontSendNotification);
}
