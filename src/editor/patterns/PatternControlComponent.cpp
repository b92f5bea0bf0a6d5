#include "editor/patterns/PatternControlComponent.h"

#include "editor/UIControlsFactory.h"
#include "editor/patterns/DraggeableMidiSequenceLabel.h"
#include "editor/patterns/PatternButtonImages.h"
#include "patterns/PatternExchangeFile.h"
#include "patterns/PatternPlayData.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr int listY = 62;
constexpr int listWidth = 170;
constexpr int listHeight = 140;
constexpr int titleRowY = 20;
constexpr int buttonRowY = 42;
constexpr int noteRowY = 204;
constexpr int keyRowY = 279;
const juce::Rectangle<int> editorArea { 5, 335, 790, 181 };

// Note names with sharps; middle C (60) is "C3". Values outside the MIDI range show nothing.
juce::String noteName (int note)
{
    if (note < 0 || note > 127)
        return {};
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

const char* const levelNames[] = { "Genre", "Style", "Part", "Variant" };
const char* const nameEditorIds[] = { "DYN_GenreNameEd", "DYN_StyleNameEd", "DYN_PartNameEd", "DYN_VariantNameEd" };

// Holds the player out of the tree while the page changes its structure.
class TreeEdit
{
public:
    explicit TreeEdit (DataContainer& data)
    {
        if (auto* player = data.patternPlayData.get())
            edit.emplace (*player);
    }

private:
    std::optional<PatternPlayData::ScopedTreeEdit> edit;
};

}  // namespace

PatternControlComponent::PatternControlComponent (DataContainer& d, ActionBroadcasterHandler& b)
    : data (d), broadcasters (b), genreModel (&b), styleModel (&b), partModel (&b), variantModel (&b, d.hostTimeSigNumerator, d.hostTimeSigDenominator)
{
    setLookAndFeel (&lookAndFeel);
    for (int index : { transportStartedBroadcast, transportStoppedBroadcast, playbackChangedBroadcast, 12, 13, variantAppendedBroadcast, 15, 16 })
        if (auto* broadcaster = broadcasters.getBroadcaster (index))
            broadcaster->addChangeListener (this);
    for (int i = 0; i < numLevels; ++i)
        for (int index : { firstRenameBroadcast + i, firstSelectionBroadcast + i })
            if (auto* broadcaster = broadcasters.getBroadcaster (index))
                broadcaster->addChangeListener (this);
}

PatternControlComponent::~PatternControlComponent()
{
    for (int i = 0; i < ActionBroadcasterHandler::numSlots; ++i)
        if (auto* broadcaster = broadcasters.getBroadcaster (i))
            broadcaster->removeChangeListener (this);
    if (auto* patterns = tree(); patterns != nullptr && patterns->needsSaving())
        save();
    removeDynComponents ("DYN_");
    setLookAndFeel (nullptr);
}

//==============================================================================
void PatternControlComponent::createUIComponents()
{
    createColumn (genreLevel, 5, "Genre", "Gen");
    createColumn (styleLevel, 205, "Style", "Style");
    createColumn (partLevel, 405, "Part", "Part");
    createColumn (variantLevel, 605, "Variant", "Variant");
    addCaption (405, 226, 58, "DYN_ProbSumCaption", "Weights", juce::Justification::centredRight);

    using F = UIControlsFactory;
    columns[styleLevel].test = keep (F::createImageButton2Images (*this, this, 375, 182, 20, 20, "DYN_TestStyle", "Test play the style", nullptr, 0, nullptr, 0), "DYN_TestStyle");
    swapBarsButton = keep (F::createImageButton (*this, this, 575, 142, 20, 20, "DYN_SwapBars", "Swap 1st and 2nd bar", nullptr, 0), "DYN_SwapBars");
    nrBarsButton = keep (F::createImageButton2Images (*this, this, 575, 162, 20, 20, "DYN_NrBars", "Toggle part 1 or 2 bars", nullptr, 0, nullptr, 0), "DYN_NrBars");
    columns[partLevel].test = keep (F::createImageButton2Images (*this, this, 575, 182, 20, 20, "DYN_TestPart", "Test play the part", nullptr, 0, nullptr, 0), "DYN_TestPart");
    probSumLabel = keep (F::createLabel (*this, 465, 226, 60, 20, "DYN_ProbSumLb", {}), "DYN_ProbSumLb");
    midiButton = keep (F::createImageButton2Images (*this, this, 775, 162, 20, 20, "DYN_Midi", "Toggle variant between Step/Midi mode", nullptr, 0, nullptr, 0), "DYN_Midi");
    columns[variantLevel].test = keep (F::createImageButton2Images (*this, this, 775, 182, 20, 20, "DYN_TestVariant", "Test play the variant", nullptr, 0, nullptr, 0), "DYN_TestVariant");
    for (auto* toggle : { columns[styleLevel].test, nrBarsButton, columns[partLevel].test, midiButton, columns[variantLevel].test })
    {
        toggle->setClickingTogglesState (false);  // the toggles only change state by code
    }

    applyButtonImages();

    addCaption (5, keyRowY, 90, "DYN_ActNoteCaption", "Pattern key", juce::Justification::centredRight);
    addCaption (240, keyRowY, 78, "DYN_MuteNoteCaption", "Mute key", juce::Justification::centredRight);
    addCaption (460, keyRowY, 75, "DYN_StopNoteCaption", "Stop key", juce::Justification::centredRight);
    actNote = createNoteSlider (97, keyRowY, "DYN_ActNote", actNoteLabel, "DYN_ActNoteLb", 40);
    actNote->setTooltip ("Pattern key: hold it and press a genre, style or part key");
    // The mute and stop key labels drag out the clips that mute or stop the pattern.
    muteNoteLabel = keep (new DraggeableMidiSequenceLabel (&broadcasters, nullptr, -1, [this]() -> std::unique_ptr<MidiSequenceFactoryBase> { return tree() != nullptr ? std::make_unique<MuteMidiSequenceFactory> (*tree()) : nullptr; }),
                          "DYN_MuteKeyLb");
    muteNoteLabel->setBounds (420, keyRowY, 40, 20);
    muteNote = createNoteSlider (320, keyRowY, "DYN_MuteNote", muteNoteLabel, "DYN_MuteKeyLb", 40);
    muteNote->setTooltip ("Mute key: with the pattern key held, mutes the pattern");
    muteNoteLabel->setTooltip ("Drag the mute clip onto a track");
    stopNoteLabel = keep (new DraggeableMidiSequenceLabel (&broadcasters, nullptr, -1, [this]() -> std::unique_ptr<MidiSequenceFactoryBase> { return tree() != nullptr ? std::make_unique<StopMidiSequenceFactory> (*tree()) : nullptr; }),
                          "DYN_StopNoteLb");
    stopNoteLabel->setBounds (637, keyRowY, 40, 20);
    stopNote = createNoteSlider (537, keyRowY, "DYN_StopNote", stopNoteLabel, "DYN_StopNoteLb", 40);
    stopNote->setTooltip ("Stop key: with the pattern key held, stops the pattern");
    stopNoteLabel->setTooltip ("Drag the stop clip onto a track");
    saveButton = keep (F::createTextButton (*this, this, 705, keyRowY, 70, 25, "DYN_Save", "Save", "Save Patterns"), "DYN_Save");
}

void PatternControlComponent::applyButtonImages()
{
    using Symbol = PatternButtonImages::Symbol;
    auto apply = [] (juce::Button* button, Symbol symbol, bool isToggle = false) {
        if (auto* imageButton = dynamic_cast<juce::ImageButton*> (button))
            PatternButtonImages::apply (*imageButton, symbol, isToggle);
    };
    for (auto& column : columns)
    {
        apply (column.add, Symbol::add);
        apply (column.del, Symbol::remove);
        apply (column.copy, Symbol::copy);
        apply (column.paste, Symbol::paste);
        apply (column.importButton, Symbol::importFile);
        apply (column.exportButton, Symbol::exportFile);
        apply (column.up, Symbol::up);
        apply (column.down, Symbol::down);
        apply (column.test, Symbol::play, true);
    }
    apply (swapBarsButton, Symbol::swapBars);
    apply (nrBarsButton, Symbol::bars, true);
    apply (midiButton, Symbol::midi, true);
}

void PatternControlComponent::createColumn (Level level, int x, const juce::String& name, const juce::String& shortName)
{
    using F = UIControlsFactory;
    PatternListboxModel* models[] = { &genreModel, &styleModel, &partModel, &variantModel };
    auto& column = columns[(size_t) level];
    column.model = models[level];
    const auto listId = "DYN_" + juce::String (level == genreLevel ? "Gen" : name) + "List";
    column.list = keep (F::createListBox (*this, x, listY, listWidth, listHeight, listId, column.model), listId);
    column.model->list = column.list;
    const juce::String titles[] = { "Genres", "Styles", "Parts", "Variants" };
    auto* title = addCaption (x, titleRowY, listWidth, "DYN_" + shortName + "Title", titles[level], juce::Justification::centredLeft);
    title->setFont (title->getFont().withHeight (16.0f).boldened());

    auto button = [&] (int bx, int by, const juce::String& id, const juce::String& tooltip) { return keep (F::createImageButton (*this, this, bx, by, 20, 20, id, tooltip, nullptr, 0), id); };
    const int bx = x + 50;
    column.add = button (bx, buttonRowY, "DYN_Add" + shortName, "Add " + name);
    column.del = button (bx + 20, buttonRowY, "DYN_Del" + shortName, "Del " + name);
    column.copy = button (bx + 40, buttonRowY, "DYN_Copy" + shortName, "Copy " + name);
    column.paste = button (bx + 60, buttonRowY, "DYN_Paste" + shortName, "Paste " + name);
    column.importButton = button (bx + 80, buttonRowY, "DYN_Import" + shortName, "Import " + name);
    column.exportButton = button (bx + 100, buttonRowY, "DYN_Export" + shortName, "Export " + name);
    column.up = button (x + listWidth, listY, "DYN_" + shortName + "MoveUp", "Up");
    column.down = button (x + listWidth, listY + 20, "DYN_" + shortName + "MoveDown", "Down");

    if (level != variantLevel)
    {
        addCaption (x, noteRowY, 48, "DYN_" + shortName + "NoteCaption", "Key", juce::Justification::centredRight);
        column.note = createNoteSlider (bx, noteRowY, "DYN_" + shortName + "Note", column.noteLabel, "DYN_" + shortName + "NoteLb", 35);
        column.note->setTooltip (name + " key: selects the " + name.toLowerCase() + " while the pattern key is held");
    }
}

// A caption stays readable whatever is enabled: it names a list or a key and takes no input.
juce::Label* PatternControlComponent::addCaption (int x, int y, int width, const juce::String& id, const juce::String& text,
                                                  juce::Justification justification)
{
    auto* caption = keep (UIControlsFactory::createLabel (*this, x, y, width, 20, id, text), id);
    caption->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    caption->setColour (juce::Label::textColourId, juce::Colours::white);
    caption->setJustificationType (justification);
    caption->setBorderSize ({ 1, 2, 1, 2 });
    caption->setInterceptsMouseClicks (false, false);
    captions.push_back (caption);
    return caption;
}

juce::Slider* PatternControlComponent::createNoteSlider (int x, int y, const juce::String& id, juce::Label*& label,
                                                         const juce::String& labelId, int labelWidth)
{
    using F = UIControlsFactory;
    auto* slider = keep (F::createSlider (*this, this, x, y, 100, 20, id, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 127, 1), id);
    if (label == nullptr)
        label = keep (F::createLabel (*this, x + 100, y, labelWidth, 20, labelId, {}), labelId);
    return slider;
}

void PatternControlComponent::init()
{
    selection = { -1, -1, -1, -1 };
    refreshLists();
    if (tree() != nullptr)
        updateControls();
}

//==============================================================================
PatternsDefinition* PatternControlComponent::tree() const { return data.patterns.get(); }

PatternGenreDefinition* PatternControlComponent::selectedGenre() const
{
    auto* patterns = tree();
    const int g = selection[genreLevel];
    return patterns != nullptr && g >= 0 && g < (int) patterns->genres.size() ? &patterns->genres[(size_t) g] : nullptr;
}

PatternStyleDefinition* PatternControlComponent::selectedStyle() const
{
    auto* genre = selectedGenre();
    const int s = selection[styleLevel];
    return genre != nullptr && s >= 0 && s < (int) genre->styles.size() ? &genre->styles[(size_t) s] : nullptr;
}

PatternPartDefinition* PatternControlComponent::selectedPart() const
{
    auto* style = selectedStyle();
    const int p = selection[partLevel];
    return style != nullptr && p >= 0 && p < (int) style->parts.size() ? &style->parts[(size_t) p] : nullptr;
}

PatternVariantDefinition* PatternControlComponent::selectedVariant() const
{
    auto* part = selectedPart();
    const int v = selection[variantLevel];
    return part != nullptr && v >= 0 && v < (int) part->variants.size() ? &part->variants[(size_t) v] : nullptr;
}

bool PatternControlComponent::factoryGenre() const
{
    auto* genre = selectedGenre();
    return genre != nullptr && genre->fromMan;
}

// Number of entries in the list of a level, given the selection above it.
int PatternControlComponent::childCount (Level level) const
{
    switch (level)
    {
        case genreLevel: return tree() != nullptr ? (int) tree()->genres.size() : 0;
        case styleLevel: return selectedGenre() != nullptr ? (int) selectedGenre()->styles.size() : 0;
        case partLevel: return selectedStyle() != nullptr ? (int) selectedStyle()->parts.size() : 0;
        case variantLevel: return selectedPart() != nullptr ? (int) selectedPart()->variants.size() : 0;
        default: return 0;
    }
}

juce::String* PatternControlComponent::nameOf (Level level)
{
    switch (level)
    {
        case genreLevel: return selectedGenre() != nullptr ? &selectedGenre()->name : nullptr;
        case styleLevel: return selectedStyle() != nullptr ? &selectedStyle()->name : nullptr;
        case partLevel: return selectedPart() != nullptr ? &selectedPart()->name : nullptr;
        case variantLevel: return selectedVariant() != nullptr ? &selectedVariant()->name : nullptr;
        default: return nullptr;
    }
}

bool* PatternControlComponent::modifiedFlagOf (Level level)
{
    switch (level)
    {
        case genreLevel: return selectedGenre() != nullptr ? &selectedGenre()->modified : nullptr;
        case styleLevel: return selectedStyle() != nullptr ? &selectedStyle()->modified : nullptr;
        case partLevel: return selectedPart() != nullptr ? &selectedPart()->modified : nullptr;
        case variantLevel: return selectedVariant() != nullptr ? &selectedVariant()->modified : nullptr;
        default: return nullptr;
    }
}

//==============================================================================
void PatternControlComponent::selectGenre (int index)
{
    selection = { index < childCount (genreLevel) ? index : -1, -1, -1, -1 };
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::selectStyle (int index)
{
    selection[styleLevel] = index < childCount (styleLevel) ? index : -1;
    selection[partLevel] = selection[variantLevel] = -1;
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::selectPart (int index)
{
    selection[partLevel] = index < childCount (partLevel) ? index : -1;
    selection[variantLevel] = -1;
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::selectVariant (int index)
{
    selection[variantLevel] = index < childCount (variantLevel) ? index : -1;
    updateAfterGenStyPrtVarSelection();
}

// Points every list at the children of the selected node above it, since edits may have moved the
// nodes in memory, and shows the selection without broadcasting it again.
void PatternControlComponent::refreshLists()
{
    genreModel.source = tree();
    styleModel.source = selectedGenre();
    partModel.source = selectedStyle();
    partModel.genre = selectedGenre();
    partModel.patterns = tree();
    variantModel.source = selectedPart();
    for (auto* model : { (PatternListboxModel*) &styleModel, (PatternListboxModel*) &partModel, (PatternListboxModel*) &variantModel })
        model->fromMan = factoryGenre();

    for (int level = 0; level < numLevels; ++level)
        showSelection ((Level) level);
}

void PatternControlComponent::showSelection (Level level)
{
    auto& column = columns[(size_t) level];
    if (column.list == nullptr)
        return;
    column.model->quiet = true;
    column.list->updateContent();
    const int row = selection[(size_t) level];
    if (row >= 0)
    {
        column.list->selectRow (row, false, true);
        column.list->scrollToEnsureRowIsOnscreen (row);
    }
    else
    {
        column.list->deselectAllRows();
    }
    column.list->repaint();
    column.model->quiet = false;
}

void PatternControlComponent::updateAfterGenStyPrtVarSelection()
{
    // The step grid and MIDI editors take this slot; until they exist the panel stays empty.
    removeDynComponent ("DYN_EditorPanel");
    refreshLists();
    updateControls();
    repaint();
}

//==============================================================================
bool PatternControlComponent::isTesting() const
{
    for (auto& column : columns)
        if (column.test != nullptr && column.test->getToggleState())
            return true;
    return false;
}

void PatternControlComponent::updateControls()
{
    // Captions stay readable; the rename editor belongs to the rename that is under way.
    for (auto* child : getChildren())
        child->setEnabled (std::find (captions.begin(), captions.end(), child) != captions.end()
                           || (renameLevel >= 0 && child->getComponentID() == nameEditorIds[renameLevel]));
    setEnabled (! transportRunning);

    if (isTesting())
    {
        for (auto& column : columns)
            if (column.test != nullptr && column.test->getToggleState())
                column.test->setEnabled (true);
    }
    else
    {
        enableColumns();
    }
    refreshValues();
}

void PatternControlComponent::enableColumns()
{
    auto* patterns = tree();
    if (patterns == nullptr || columns[genreLevel].list == nullptr)
        return;
    const bool editable = ! factoryGenre();
    auto& genres = columns[genreLevel];
    genres.list->setEnabled (true);
    genres.add->setEnabled (true);
    genres.importButton->setEnabled (true);
    genres.paste->setEnabled (clipboard.kind == genreLevel);

    PatternGenreDefinition* genre = selectedGenre();
    const bool hasNode[] = { genre != nullptr, selectedStyle() != nullptr, selectedPart() != nullptr, selectedVariant() != nullptr };
    for (int level = 0; level < numLevels; ++level)
    {
        if (! hasNode[level])
            break;
        auto& column = columns[(size_t) level];
        for (auto* c : { column.copy, column.exportButton, column.up, column.down })
            c->setEnabled (true);
        for (juce::Component* c : { (juce::Component*) column.test, (juce::Component*) column.note, (juce::Component*) column.noteLabel })
            if (c != nullptr)
                c->setEnabled (true);
        column.del->setEnabled (level == genreLevel ? ! genre->fromMan : editable);
        if (level + 1 < numLevels)
        {
            auto& next = columns[(size_t) level + 1];
            next.list->setEnabled (true);
            next.add->setEnabled (editable);
            next.importButton->setEnabled (editable);
            next.paste->setEnabled (editable && clipboard.kind == level + 1);
        }
    }
    if (auto* part = selectedPart())
    {
        nrBarsButton->setEnabled (editable);
        swapBarsButton->setEnabled (editable && part->bars == 2);
    }
    midiButton->setEnabled (selectedVariant() != nullptr && editable);
    actNote->setEnabled (true);
    muteNote->setEnabled (true);
    stopNote->setEnabled (true);
    saveButton->setEnabled (patterns->needsSaving());
    probSumLabel->setEnabled (true);
    for (auto* label : { actNoteLabel, muteNoteLabel, stopNoteLabel })
        label->setEnabled (true);
}

void PatternControlComponent::refreshValues()
{
    auto* patterns = tree();
    if (patterns == nullptr || actNote == nullptr)
        return;
    auto show = [] (juce::Slider* slider, juce::Label* label, int value) {
        slider->setValue (juce::jlimit (0, 127, value), juce::dontSendNotification);
        label->setText (noteName (value), juce::dontSendNotification);
    };
    show (actNote, actNoteLabel, patterns->key);
    show (muteNote, muteNoteLabel, patterns->muteKey);
    show (stopNote, stopNoteLabel, patterns->stopKey);
    const int keys[] = { selectedGenre() != nullptr ? selectedGenre()->key : -1,
                         selectedStyle() != nullptr ? selectedStyle()->key : -1,
                         selectedPart() != nullptr ? selectedPart()->key : -1 };
    for (int level = 0; level < variantLevel; ++level)
        show (columns[(size_t) level].note, columns[(size_t) level].noteLabel, keys[level]);

    auto* part = selectedPart();
    nrBarsButton->setToggleState (part != nullptr && part->bars == 2, juce::dontSendNotification);
    midiButton->setToggleState (selectedVariant() != nullptr && selectedVariant()->midi, juce::dontSendNotification);

    juce::String sumText;
    juce::Colour sumColour = juce::Colours::transparentBlack;
    if (part != nullptr)
    {
        double sum = 0.0;
        for (auto& variant : part->variants)
            sum += variant.prob;
        sumText = juce::String (sum, 2);
        sumColour = std::abs (sum - 1.0) <= 0.001 ? juce::Colours::green : (sum < 1.0 ? juce::Colours::blue : juce::Colours::red);
    }
    probSumLabel->setText (sumText, juce::dontSendNotification);
    probSumLabel->setColour (juce::Label::backgroundColourId, sumColour);
}

//==============================================================================
void PatternControlComponent::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numLevels; ++i)
    {
        const auto level = (Level) i;
        auto& column = columns[(size_t) i];
        if (button == column.add)
            return addNode (level);
        if (button == column.del)
            return deleteNode (level);
        if (button == column.copy)
            return copyNode (level);
        if (button == column.paste)
            return pasteNode (level);
        if (button == column.up)
            return moveNode (level, -1);
        if (button == column.down)
            return moveNode (level, 1);
        if (button == column.importButton)
            return chooseImportFile (level);
        if (button == column.exportButton)
            return chooseExportFile (level);
        if (button == column.test && column.test != nullptr)
            return toggleTest (i);
    }
    if (button == nrBarsButton)
        return toggleBars();
    if (button == swapBarsButton)
        return swapBars();
    if (button == midiButton)
        return toggleMidi();
    if (button == saveButton)
        return save();
}

void PatternControlComponent::addNode (Level level)
{
    auto* patterns = tree();
    if (patterns == nullptr)
        return;
    {
        TreeEdit edit (data);
        switch (level)
        {
            case genreLevel:
            {
                PatternGenreDefinition genre;
                genre.name = "New";
                genre.fromMan = false;
                patterns->addGenre (genre);
                break;
            }
            case styleLevel:
            {
                auto* genre = selectedGenre();
                if (genre == nullptr || genre->fromMan)
                    return;
                genre->styles.emplace_back().name = "New";
                genre->modified = true;
                break;
            }
            case partLevel:
            {
                auto* style = selectedStyle();
                if (style == nullptr || factoryGenre())
                    return;
                style->parts.emplace_back().name = "New";
                style->modified = true;
                break;
            }
            case variantLevel:
            {
                auto* part = selectedPart();
                if (part == nullptr || factoryGenre())
                    return;
                auto& variant = part->variants.emplace_back();
                variant.name = "New";
                variant.midi = true;
                variant.beats = 8;
                variant.bars = part->bars;
                variant.sigNum = juce::roundToInt (data.hostTimeSigNumerator.load());
                variant.sigDenum = juce::roundToInt (data.hostTimeSigDenominator.load());
                variant.prob = part->variants.size() == 1 ? 1.0 : 0.0;
                part->modified = true;
                break;
            }
            default: return;
        }
    }
    selection[(size_t) level] = childCount (level) - 1;
    for (int lower = level + 1; lower < numLevels; ++lower)
        selection[(size_t) lower] = -1;
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::deleteNode (Level level)
{
    const int index = selection[(size_t) level];
    if (index < 0 || (level != genreLevel && factoryGenre()))
        return;
    {
        TreeEdit edit (data);
        switch (level)
        {
            case genreLevel:
                if (selectedGenre() == nullptr || selectedGenre()->fromMan)
                    return;
                tree()->genres.erase (tree()->genres.begin() + index);
                tree()->modified = true;
                break;
            case styleLevel:
                selectedGenre()->styles.erase (selectedGenre()->styles.begin() + index);
                selectedGenre()->modified = true;
                break;
            case partLevel:
                selectedStyle()->parts.erase (selectedStyle()->parts.begin() + index);
                selectedStyle()->modified = true;
                break;
            case variantLevel:
                selectedPart()->variants.erase (selectedPart()->variants.begin() + index);
                selectedPart()->modified = true;
                break;
            default: return;
        }
    }
    for (int lower = level; lower < numLevels; ++lower)
        selection[(size_t) lower] = -1;
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::copyNode (Level level)
{
    switch (level)
    {
        case genreLevel:
            if (auto* n = selectedGenre())
                clipboard.genre = *n;
            else
                return;
            break;
        case styleLevel:
            if (auto* n = selectedStyle())
                clipboard.style = *n;
            else
                return;
            break;
        case partLevel:
            if (auto* n = selectedPart())
                clipboard.part = *n;
            else
                return;
            break;
        case variantLevel:
            if (auto* n = selectedVariant())
                clipboard.variant = *n;
            else
                return;
            break;
        default: return;
    }
    clipboard.kind = level;
    updateControls();
}

void PatternControlComponent::pasteNode (Level level)
{
    if (clipboard.kind != level || tree() == nullptr || (level != genreLevel && factoryGenre()))
        return;
    auto renamed = [] (auto node) {
        node.name += "_copy";
        node.modified = true;
        return node;
    };
    {
        TreeEdit edit (data);
        switch (level)
        {
            case genreLevel: tree()->addGenre (renamed (clipboard.genre)); break;
            case styleLevel:
                if (selectedGenre() == nullptr)
                    return;
                selectedGenre()->styles.push_back (renamed (clipboard.style));
                selectedGenre()->modified = true;
                break;
            case partLevel:
                if (selectedStyle() == nullptr)
                    return;
                selectedStyle()->parts.push_back (renamed (clipboard.part));
                selectedStyle()->modified = true;
                break;
            case variantLevel:
            {
                auto* part = selectedPart();
                if (part == nullptr)
                    return;
                auto variant = renamed (clipboard.variant);
                if (variant.bars != part->bars && ! variant.midi)
                    variant.fitTracksToBars (part->bars);
                variant.bars = part->bars;
                part->variants.push_back (std::move (variant));
                part->modified = true;
                break;
            }
            default: return;
        }
    }
    selection[(size_t) level] = childCount (level) - 1;
    for (int lower = level + 1; lower < numLevels; ++lower)
        selection[(size_t) lower] = -1;
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::moveNode (Level level, int delta)
{
    const int index = selection[(size_t) level];
    const int other = index + delta;
    if (index < 0 || other < 0 || other >= childCount (level))
        return;
    {
        TreeEdit edit (data);
        switch (level)
        {
            case genreLevel: tree()->swapGenres (index, other); break;
            case styleLevel: selectedGenre()->swapStyles (index, other); break;
            case partLevel: selectedStyle()->swapParts (index, other); break;
            case variantLevel: selectedPart()->swapVariants (index, other); break;
            default: return;
        }
    }
    selection[(size_t) level] = other;
    updateAfterGenStyPrtVarSelection();
}

//==============================================================================
void PatternControlComponent::chooseImportFile (Level level)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Import from...", dialogFolder, "*.pxc");
    juce::Component::SafePointer<PatternControlComponent> page (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [page, level] (const juce::FileChooser& chooser) {
                                  if (page == nullptr)
                                      return;
                                  auto file = chooser.getResult();
                                  if (file != juce::File())
                                      page->dialogFolder = file.getParentDirectory();
                                  page->importFrom (level, file);
                              });
}

void PatternControlComponent::chooseExportFile (Level level)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Export to...", dialogFolder, "*.pxc");
    juce::Component::SafePointer<PatternControlComponent> page (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [page, level] (const juce::FileChooser& chooser) {
                                  if (page == nullptr)
                                      return;
                                  auto file = chooser.getResult();
                                  if (file != juce::File())
                                      page->dialogFolder = file.getParentDirectory();
                                  page->exportTo (level, file);
                              });
}

void PatternControlComponent::importFrom (Level level, const juce::File& file)
{
    if (tree() == nullptr)
        return;
    if (file == juce::File() || ! file.hasFileExtension (PatternExchangeFile::fileExtension))
    {
        // Only the style column tells the user that nothing was chosen.
        if (level == styleLevel)
            reportErrors ({ "Empty import path" });
        return;
    }
    if (level != genreLevel && factoryGenre())
        return;

    ErrorInfo errors;
    bool added = false;
    {
        TreeEdit edit (data);
        switch (level)
        {
            case genreLevel: added = PatternExchangeFile::importGenre (file, *tree(), errors); break;
            case styleLevel: added = selectedGenre() != nullptr && PatternExchangeFile::importStyle (file, *selectedGenre(), errors); break;
            case partLevel: added = selectedStyle() != nullptr && PatternExchangeFile::importPart (file, *selectedStyle(), errors); break;
            case variantLevel: added = selectedPart() != nullptr && PatternExchangeFile::importVariant (file, *selectedPart(), errors); break;
            default: break;
        }
    }
    if (errors.error)
        reportErrors (errors.messages);
    if (added)
    {
        selection[(size_t) level] = childCount (level) - 1;
        for (int lower = level + 1; lower < numLevels; ++lower)
            selection[(size_t) lower] = -1;
    }
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::exportTo (Level level, const juce::File& chosen)
{
    if (chosen == juce::File() || ! chosen.getParentDirectory().isDirectory())
        return;
    const auto file = chosen.hasFileExtension (PatternExchangeFile::fileExtension)
                          ? chosen
                          : juce::File (chosen.getFullPathName() + PatternExchangeFile::fileExtension);
    switch (level)
    {
        case genreLevel:
            if (auto* n = selectedGenre())
                PatternExchangeFile::exportGenre (*n, file);
            break;
        case styleLevel:
            if (auto* n = selectedStyle())
                PatternExchangeFile::exportStyle (*n, file);
            break;
        case partLevel:
            if (auto* n = selectedPart())
                PatternExchangeFile::exportPart (*n, file);
            break;
        case variantLevel:
            if (auto* n = selectedVariant())
                PatternExchangeFile::exportVariant (*n, file);
            break;
        default: break;
    }
}

void PatternControlComponent::reportErrors (const juce::StringArray& messages)
{
    if (auto* report = broadcasters.getBroadcaster (errorReportBroadcast))
    {
        report->firstInt = 1;
        report->error = true;
        report->messages = messages;
        report->sendChangeMessage();
    }
}

//==============================================================================
void PatternControlComponent::toggleBars()
{
    auto* part = selectedPart();
    if (part == nullptr || factoryGenre())
        return;
    const int bars = part->bars == 2 ? 1 : 2;
    {
        TreeEdit edit (data);
        for (auto& variant : part->variants)
            if (variant.bars != bars)
            {
                // Tracks grow with the variant so that every bar can be played and written.
                variant.fitTracksToBars (bars);
                variant.modified = true;
            }
        part->bars = bars;
        part->modified = true;
    }
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::swapBars()
{
    auto* part = selectedPart();
    if (part == nullptr || part->bars != 2 || factoryGenre())
        return;
    {
        TreeEdit edit (data);
        for (auto& variant : part->variants)
        {
            if (variant.bars != 2)
                continue;
            if (! variant.midi)
            {
                for (auto& track : variant.tracks)
                    track.swapBars();
            }
            else
            {
                // The second bar's events move to the front, the first bar's behind them.
                const double barLength = variant.beats;
                std::vector<PatternNoteEvent> swapped;
                for (auto& e : variant.events)
                    if (e.ppq >= barLength)
                        swapped.push_back ({ e.ppq - barLength, e.note, e.velocity, e.length });
                for (auto& e : variant.events)
                    if (e.ppq < barLength)
                        swapped.push_back ({ e.ppq + barLength, e.note, e.velocity, e.length });
                variant.events = std::move (swapped);
            }
            variant.modified = true;
        }
    }
    updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::toggleMidi()
{
    auto* variant = selectedVariant();
    if (variant == nullptr || factoryGenre() || variant->tracks.size() > 3)
        return;
    {
        // The player chooses between events and tracks by this flag.
        TreeEdit edit (data);
        variant->midi = ! variant->midi;
    }
    updateAfterGenStyPrtVarSelection();
}

// mode: 1 style, 2 part, 3 variant (the level of the toggle that was clicked).
void PatternControlComponent::toggleTest (int mode)
{
    auto* player = data.patternPlayData.get();
    auto* button = columns[(size_t) mode].test;
    const bool selectionPresent = selectedGenre() != nullptr && selectedStyle() != nullptr
                                  && (mode < partLevel || selectedPart() != nullptr)
                                  && (mode < variantLevel || selectedVariant() != nullptr);
    if (button->getToggleState() || ! selectionPresent || player == nullptr)
        return stopTest();

    button->setToggleState (true, juce::dontSendNotification);
    if (player->playState.load() == 0)
    {
        player->testMode = mode;
        player->genre = selectedGenre();
        player->style = selectedStyle();
        player->part = mode >= partLevel ? selectedPart() : nullptr;
        player->variant = mode == variantLevel ? selectedVariant() : nullptr;
        player->playState = 2;
    }
    updateControls();
}

void PatternControlComponent::stopTest()
{
    if (auto* player = data.patternPlayData.get())
    {
        player->playState = 0;
        player->muted = false;
        player->genre = nullptr;
        player->style = nullptr;
        player->part = nullptr;
        player->variant = nullptr;
    }
    releaseTestToggles();
}

void PatternControlComponent::releaseTestToggles()
{
    for (auto& column : columns)
        if (column.test != nullptr)
            column.test->setToggleState (false, juce::dontSendNotification);
    updateControls();
}

// The player stopped on its own (its pattern ended, a stop or part key, nothing to play): a test
// toggle that is still on would claim a test play that no longer runs, so it is released.
void PatternControlComponent::followPlayback()
{
    auto* player = data.patternPlayData.get();
    if (player != nullptr && isTesting() && player->playState.load() == 0)
        releaseTestToggles();
}

void PatternControlComponent::save()
{
    if (auto* patterns = tree())
    {
        TreeEdit edit (data);
        patterns->save();
    }
    updateControls();
}

void PatternControlComponent::setTransportRunning (bool running)
{
    transportRunning = running;
    if (running && isTesting())
        stopTest();
    setEnabled (! running);
}

//==============================================================================
void PatternControlComponent::sliderValueChanged (juce::Slider* slider)
{
    auto* patterns = tree();
    if (patterns == nullptr)
        return;
    const int value = (int) slider->getValue();
    auto setKey = [value] (int& key, bool* modified) {
        if (key == value)
            return;
        key = value;
        if (modified != nullptr)
            *modified = true;
    };

    // The player reads the keys while it handles key presses.
    std::optional<TreeEdit> edit;
    edit.emplace (data);
    if (slider == actNote)
        setKey (patterns->key, nullptr);
    else if (slider == muteNote)
        setKey (patterns->muteKey, nullptr);
    else if (slider == stopNote)
        setKey (patterns->stopKey, nullptr);
    else if (slider == columns[genreLevel].note && selectedGenre() != nullptr)
        setKey (selectedGenre()->key, &selectedGenre()->modified);
    else if (slider == columns[styleLevel].note && selectedStyle() != nullptr)
        setKey (selectedStyle()->key, &selectedStyle()->modified);
    else if (slider == columns[partLevel].note && selectedPart() != nullptr)
        setKey (selectedPart()->key, &selectedPart()->modified);
    else
        return;

    edit.reset();
    if (auto* keysChanged = broadcasters.getBroadcaster (keysChangedBroadcast))
        keysChanged->sendChangeMessage();
    refreshValues();
    if (! isTesting() && ! transportRunning)
        saveButton->setEnabled (patterns->needsSaving());
}

//==============================================================================
void PatternControlComponent::beginRename (Level level, int row)
{
    if (row < 0 || row >= childCount (level))
        return;
    // Renaming a row selects it, so that the name belongs to the selected node.
    if (selection[(size_t) level] != row)
    {
        const int levelIndex = level;
        if (levelIndex == genreLevel)
            selectGenre (row);
        else if (levelIndex == styleLevel)
            selectStyle (row);
        else if (levelIndex == partLevel)
            selectPart (row);
        else
            selectVariant (row);
    }
    auto* name = nameOf (level);
    auto* list = columns[(size_t) level].list;
    if (name == nullptr || list == nullptr)
        return;
    removeDynComponent (nameEditorIds[level]);
    auto* editor = keep (UIControlsFactory::createTextEditor (*this, this, 0, 0, 10, 10, nameEditorIds[level]), nameEditorIds[level]);
    editor->setBounds (list->getRowPosition (row, true).translated (list->getX(), list->getY()).withHeight (20));
    editor->setText (*name, false);
    editor->selectAll();
    editor->grabKeyboardFocus();
    renameLevel = level;
}

void PatternControlComponent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (renameLevel >= 0 && editor.getComponentID() == nameEditorIds[renameLevel])
    {
        auto* name = nameOf ((Level) renameLevel);
        const auto newName = editor.getText();
        if (name != nullptr && newName != *name)
        {
            *name = newName;
            *modifiedFlagOf ((Level) renameLevel) = true;
        }
    }
    endRename (editor);
}

void PatternControlComponent::textEditorEscapeKeyPressed (juce::TextEditor& editor) { endRename (editor); }

void PatternControlComponent::textEditorFocusLost (juce::TextEditor& editor)
{
    // Focus moves while the editor is being taken away, so the removal waits for the next message.
    juce::Component::SafePointer<juce::TextEditor> pending (&editor);
    juce::Component::SafePointer<PatternControlComponent> page (this);
    juce::MessageManager::callAsync ([page, pending] {
        if (page != nullptr && pending != nullptr)
            page->endRename (*pending);
    });
}

void PatternControlComponent::endRename (juce::TextEditor& editor)
{
    const auto id = editor.getComponentID();
    renameLevel = -1;
    removeDynComponent (id);
    refreshLists();
    updateControls();
}

//==============================================================================
void PatternControlComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* message = broadcasters.find (source);
    if (message == nullptr)
        return;
    const int type = message->messageType;
    const int row = message->firstInt;
    if (type >= firstSelectionBroadcast && type < firstSelectionBroadcast + numLevels)
    {
        const int level = type - firstSelectionBroadcast;
        if (row == selection[(size_t) level])
            return;
        if (level == genreLevel)
            selectGenre (row);
        else if (level == styleLevel)
            selectStyle (row);
        else if (level == partLevel)
            selectPart (row);
        else
            selectVariant (row);
    }
    else if (type >= firstRenameBroadcast && type < firstRenameBroadcast + numLevels)
    {
        beginRename ((Level) (type - firstRenameBroadcast), row);
    }
    else if (type == transportStartedBroadcast || type == transportStoppedBroadcast)
    {
        setTransportRunning (type == transportStartedBroadcast);
    }
    else if (type == variantAppendedBroadcast)
    {
        markVariantAppended();
    }
    else if (type == playbackChangedBroadcast)
    {
        followPlayback();
    }
    else
    {
        updateControls();
    }
}

// The variant editor appended a variant to the selected part: mark it and select it.
void PatternControlComponent::markVariantAppended()
{
    auto* part = selectedPart();
    if (part == nullptr || part->variants.empty())
        return;
    auto& variant = part->variants.back();
    variant.name += "*";
    variant.modified = true;
    selectVariant ((int) part->variants.size() - 1);
}

void PatternControlComponent::paint (juce::Graphics& g)
{
    if (selectedVariant() == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("No variant selected", editorArea, juce::Justification::centred);
    }
}
