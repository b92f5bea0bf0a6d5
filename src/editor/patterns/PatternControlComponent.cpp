/*
 * Runs the pattern page: four list columns for the genre, style, part and variant levels, each
 * with image buttons, key sliders and captions, a save button, and an editor panel for the
 * selected variant. The selection is one index per level; path() resolves it to node pointers in
 * the tree on every call, so no node pointer is held between events. Edits dispatch on the level
 * through visitPatternTreeLevel, change the tree inside a TreeEdit, then rebuild the editor panel,
 * lists and enable states through updateAfterGenStyPrtVarSelection. Broadcast messages drive
 * selection, renaming, transport and playback changes. createUIComponents must run before init and
 * before the controls can take input.
 */
#include "editor/patterns/PatternControlComponent.h"

#include "editor/UIControlsFactory.h"
#include "editor/patterns/DraggeableMidiSequenceLabel.h"
#include "editor/patterns/PatternButtonImages.h"
#include "editor/patterns/PatternGridEditor.h"
#include "editor/patterns/PatternMidiEditor.h"
#include "editor/patterns/PatternNoteName.h"
#include "editor/patterns/PatternTreeLevel.h"
#include "patterns/PatternExchangeFile.h"
#include "patterns/PatternPlayData.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <type_traits>

namespace
{
constexpr int listY = 62;
constexpr int listWidth = 170;
constexpr int listHeight = 140;
constexpr int titleRowY = 20;
constexpr int buttonRowY = 42;
constexpr int noteRowY = 204;
constexpr int keyRowY = 279;
// The variant editor panel's bounds, also where paint writes its placeholder when no variant is
// selected.
const juce::Rectangle<int> editorArea { 5, 335, 790, 181 };

const char* const levelNames[] = { "Genre", "Style", "Part", "Variant" };
// The rename editor's id per level, indexed by Level; updateControls matches it to keep the editor
// of the rename under way enabled.
const char* const nameEditorIds[] = { "DYN_GenreNameEd", "DYN_StyleNameEd", "DYN_PartNameEd", "DYN_VariantNameEd" };

// Holds the player out of the tree while the page changes its structure.
class TreeEdit
{
public:
    // Without a player nothing is held; with one, the hold lasts as long as this object, so a
    // caller's braces bound the edit.
    explicit TreeEdit (DataContainer& data)
    {
        if (auto* player = data.patternPlayData.get())
            edit.emplace (*player);
    }

private:
    std::optional<PatternPlayData::ScopedTreeEdit> edit;
};

}  // namespace

// The variant list model is the only one that gets the host's time signature numerator and
// denominator.
PatternControlComponent::PatternControlComponent (DataContainer& d, ActionBroadcasterHandler& b)
    : data (d), broadcasters (b), genreModel (&b), styleModel (&b), partModel (&b), variantModel (&b, d.hostTimeSigNumerator, d.hostTimeSigDenominator)
{
    setLookAndFeel (&lookAndFeel);
    // Broadcasts that changeListenerCallback does not match by type fall through to
    // updateControls.
    for (int index : { transportStartedBroadcast, transportStoppedBroadcast, playbackChangedBroadcast, 12, 13, variantAppendedBroadcast, 15, 16 })
        if (auto* broadcaster = broadcasters.getBroadcaster (index))
            broadcaster->addChangeListener (this);
    // Rename and selection messages come in one slot per level, first plus the level index, which
    // changeListenerCallback decodes by subtraction.
    for (int i = 0; i < numLevels; ++i)
        for (int index : { firstRenameBroadcast + i, firstSelectionBroadcast + i })
            if (auto* broadcaster = broadcasters.getBroadcaster (index))
                broadcaster->addChangeListener (this);
}

PatternControlComponent::~PatternControlComponent()
{
    // Listening ends on every slot, not only on those subscribed in the constructor.
    for (int i = 0; i < ActionBroadcasterHandler::numSlots; ++i)
        if (auto* broadcaster = broadcasters.getBroadcaster (i))
            broadcaster->removeChangeListener (this);
    // Unsaved changes are written when the page goes away.
    if (auto* patterns = tree(); patterns != nullptr && patterns->needsSaving())
        save();
    // Every component the page creates has an id starting with "DYN_", so this one prefix removes
    // and deletes them, before the page's look and feel is cleared.
    removeDynComponents ("DYN_");
    setLookAndFeel (nullptr);
}

//==============================================================================
void PatternControlComponent::createUIComponents()
{
    // Columns are 200 px apart; the genre column's short name "Gen" is what its ids use.
    createColumn (genreLevel, 5, "Genre", "Gen");
    createColumn (styleLevel, 205, "Style", "Style");
    createColumn (partLevel, 405, "Part", "Part");
    createColumn (variantLevel, 605, "Variant", "Variant");
    addCaption (405, 226, 58, "DYN_ProbSumCaption", "Weights", juce::Justification::centredRight);

    using F = UIControlsFactory;
    // Only the style, part and variant columns get a test toggle; the genre column's test stays
    // null, and every check of column.test allows for that.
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

    // Runs after every button exists, since it reads the members set above and in createColumn.
    applyButtonImages();

    addCaption (5, keyRowY, 90, "DYN_ActNoteCaption", "Pattern key", juce::Justification::centredRight);
    addCaption (240, keyRowY, 78, "DYN_MuteNoteCaption", "Mute key", juce::Justification::centredRight);
    addCaption (460, keyRowY, 75, "DYN_StopNoteCaption", "Stop key", juce::Justification::centredRight);
    // actNoteLabel is created inside createNoteSlider because it is still null here.
    actNote = createNoteSlider (97, keyRowY, "DYN_ActNote", actNoteLabel, "DYN_ActNoteLb", 40);
    actNote->setTooltip ("Pattern key: hold it and press a genre, style or part key");
    // The mute and stop labels are built first by createClipKeySlider, so createNoteSlider keeps
    // them instead of making plain labels.
    muteNote = createClipKeySlider<MuteMidiSequenceFactory> (320, "DYN_MuteNote", muteNoteLabel, "DYN_MuteKeyLb", "mute");
    stopNote = createClipKeySlider<StopMidiSequenceFactory> (537, "DYN_StopNote", stopNoteLabel, "DYN_StopNoteLb", "stop");
    saveButton = keep (F::createTextButton (*this, this, 705, keyRowY, 70, 25, "DYN_Save", "Save", "Save Patterns"), "DYN_Save");
}

void PatternControlComponent::applyButtonImages()
{
    using Symbol = PatternButtonImages::Symbol;
    // The cast yields null for a null pointer or a non-image button, and those are skipped.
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
    // Indexed by Level, so the order here must follow the enum's genre, style, part, variant
    // order.
    PatternListboxModel* models[] = { &genreModel, &styleModel, &partModel, &variantModel };
    auto& column = columns[(size_t) level];
    column.model = models[level];
    // Worked ids: genre gives "DYN_GenList", style gives "DYN_StyleList".
    const auto listId = "DYN_" + juce::String (level == genreLevel ? "Gen" : name) + "List";
    column.list = keep (F::createListBox (*this, x, listY, listWidth, listHeight, listId, column.model), listId);
    // The model gets a back pointer to the list it feeds.
    column.model->list = column.list;
    const juce::String titles[] = { "Genres", "Styles", "Parts", "Variants" };
    auto* title = addCaption (x, titleRowY, listWidth, "DYN_" + shortName + "Title", titles[level], juce::Justification::centredLeft);
    title->setFont (title->getFont().withHeight (16.0f).boldened());

    // Each column button is a 20 x 20 image button whose picture applyButtonImages sets later.
    auto button = [&] (int bx, int by, const juce::String& id, const juce::String& tooltip) { return keep (F::createImageButton (*this, this, bx, by, 20, 20, id, tooltip, nullptr, 0), id); };
    // Six 20 px buttons starting at x + 50 end at x + 170, the right edge of the list.
    const int bx = x + 50;
    column.add = button (bx, buttonRowY, "DYN_Add" + shortName, "Add " + name);
    column.del = button (bx + 20, buttonRowY, "DYN_Del" + shortName, "Del " + name);
    column.copy = button (bx + 40, buttonRowY, "DYN_Copy" + shortName, "Copy " + name);
    column.paste = button (bx + 60, buttonRowY, "DYN_Paste" + shortName, "Paste " + name);
    column.importButton = button (bx + 80, buttonRowY, "DYN_Import" + shortName, "Import " + name);
    column.exportButton = button (bx + 100, buttonRowY, "DYN_Export" + shortName, "Export " + name);
    // Up and down sit on the right of the list, one under the other.
    column.up = button (x + listWidth, listY, "DYN_" + shortName + "MoveUp", "Up");
    column.down = button (x + listWidth, listY + 20, "DYN_" + shortName + "MoveDown", "Down");

    // Only genres, styles and parts have a key slider, matching selectedFields, which gives
    // variants no key.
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
    // Clicks pass through to whatever lies beneath.
    caption->setInterceptsMouseClicks (false, false);
    // Recorded so that updateControls can leave captions enabled while it disables everything
    // else.
    captions.push_back (caption);
    return caption;
}

// The mute and stop keys: a slider whose note label drags out the clip that mutes or stops the
// pattern, built from the tree as it is when the drag starts.
template <typename ClipFactory>
juce::Slider* PatternControlComponent::createClipKeySlider (int x, const juce::String& id, juce::Label*& label,
                                                            const juce::String& labelId, const juce::String& action)
{
    // The factory runs when a drag starts and gives null while there is no tree, so the clip
    // always reflects the current keys.
    label = keep (new DraggeableMidiSequenceLabel (&broadcasters, nullptr, -1,
                                                   [this]() -> std::unique_ptr<MidiSequenceFactoryBase> {
                                                       return tree() != nullptr ? std::make_unique<ClipFactory> (*tree()) : nullptr;
                                                   }),
                  labelId);
    // The label sits where createNoteSlider would place its own, right of the 100 px slider.
    label->setBounds (x + 100, keyRowY, 40, 20);
    label->setTooltip ("Drag the " + action + " clip onto a track");
    auto* slider = createNoteSlider (x, keyRowY, id, label, labelId, 40);
    // Worked: action "mute" gives "Mute key: with the pattern key held, mutes the pattern".
    slider->setTooltip (action.substring (0, 1).toUpperCase() + action.substring (1) + " key: with the pattern key held, "
                        + action + "s the pattern");
    return slider;
}

juce::Slider* PatternControlComponent::createNoteSlider (int x, int y, const juce::String& id, juce::Label*& label,
                                                         const juce::String& labelId, int labelWidth)
{
    using F = UIControlsFactory;
    auto* slider = keep (F::createSlider (*this, this, x, y, 100, 20, id, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 127, 1), id);
    // A label passed in already built is kept as it is.
    if (label == nullptr)
        label = keep (F::createLabel (*this, x + 100, y, labelWidth, 20, labelId, {}), labelId);
    return slider;
}

void PatternControlComponent::init()
{
    // Every level starts unselected, so refreshLists points only the genre list at data.
    selection = { -1, -1, -1, -1 };
    refreshLists();
    // Without a tree the controls keep whatever state they have.
    if (tree() != nullptr)
        updateControls();
}

//==============================================================================
PatternsDefinition* PatternControlComponent::tree() const { return data.patterns.get(); }

PatternTreePath PatternControlComponent::path() const
{
    // The child at the level's selected index, or null when the index does not point into the list.
    auto pick = [this] (auto& list, Level level) -> decltype (&list[0]) {
        const int index = selection[(size_t) level];
        return index >= 0 && index < (int) list.size() ? &list[(size_t) index] : nullptr;
    };
    PatternTreePath path;
    path.root = tree();
    // Each level is resolved only when the one above it exists.
    if (path.root != nullptr)
        path.genre = pick (path.root->genres, genreLevel);
    if (path.genre != nullptr)
        path.style = pick (path.genre->styles, styleLevel);
    if (path.style != nullptr)
        path.part = pick (path.style->parts, partLevel);
    if (path.part != nullptr)
        path.variant = pick (path.part->variants, variantLevel);
    return path;
}

bool PatternControlComponent::factoryGenre() const
{
    auto* genre = selectedGenre();
    // A genre with fromMan set is a factory genre, which canExtend and the edit methods treat as
    // read-only below the genre level.
    return genre != nullptr && genre->fromMan;
}

// Only genres may be added to a factory genre's level; everything below it stays closed.
bool PatternControlComponent::canExtend (Level level) const { return level == genreLevel || ! factoryGenre(); }

// Number of entries in the list of a level, given the selection above it.
int PatternControlComponent::childCount (Level level) const
{
    // visitPatternTreeLevel turns the runtime level into a traits type; L::owner is the node whose
    // children the level lists, and no owner counts as an empty list.
    return visitPatternTreeLevel (level, [this] (auto levelTraits) {
        using L = decltype (levelTraits);
        auto* owner = L::owner (path());
        return owner != nullptr ? (int) L::children (*owner).size() : 0;
    });
}

// The fields of the selected node of a level that the page edits in place; variants have no key.
PatternControlComponent::NodeFields PatternControlComponent::selectedFields (Level level)
{
    // The pointers point into the tree and stay valid only until the next structural change of the
    // vectors they live in.
    return visitPatternTreeLevel (level, [this] (auto levelTraits) {
        using L = decltype (levelTraits);
        NodeFields fields;
        if (auto* node = L::node (path()))
        {
            fields.name = &node->name;
            fields.modified = &node->modified;
            if constexpr (! std::is_same_v<typename L::Node, PatternVariantDefinition>)
                fields.key = &node->key;
        }
        return fields;
    });
}

//==============================================================================
void PatternControlComponent::select (Level level, int index)
{
    // An out-of-range index, such as 2 in a list of two, becomes -1, and every level below is
    // cleared because its indices belonged to the old parent.
    selection[(size_t) level] = index >= 0 && index < childCount (level) ? index : -1;
    for (int lower = level + 1; lower < numLevels; ++lower)
        selection[(size_t) lower] = -1;
    updateAfterGenStyPrtVarSelection();
}

// After an entry was appended to a level's list: the new last entry is the selection.
void PatternControlComponent::selectLast (Level level) { select (level, childCount (level) - 1); }

// Points every list at the children of the selected node above it, since edits may have moved the
// nodes in memory, and shows the selection without broadcasting it again.
void PatternControlComponent::refreshLists()
{
    genreModel.source = tree();
    styleModel.source = selectedGenre();
    partModel.source = selectedStyle();
    // The part model also gets the selected genre and the tree root.
    partModel.genre = selectedGenre();
    partModel.patterns = tree();
    variantModel.source = selectedPart();
    // The genre model is left out because genres can always be added, as canExtend allows.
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
    // While quiet, the model does not broadcast the selection this call makes, so select is not
    // triggered again.
    column.model->quiet = true;
    column.list->updateContent();
    const int row = selection[(size_t) level];
    if (row >= 0)
    {
        // Selects the row alone, replacing any other selection.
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
    // The editor of the previous selection goes, with its working copy.
    removeDynComponent (editorPanelId);
    // The editor is built before refreshLists and updateControls, so that updateControls finds the
    // new panel and calls its update.
    if (auto* variant = selectedVariant())
        if (auto editor = createVariantEditor (*variant))
        {
            // The panel learns which genre, style, part and variant its variant belongs to.
            editor->setVariantOrigin (selectedGenre(), selectedStyle(), selectedPart(), variant);
            editor->setBounds (editorArea);
            // The page takes over the editor under editorPanelId, which is how editorPanel and the
            // removal above find it again.
            keep (editor.release(), editorPanelId);
        }
    refreshLists();
    updateControls();
    repaint();
}

std::unique_ptr<PatternControlEditorBase> PatternControlComponent::createVariantEditor (const PatternVariantDefinition& variant)
{
    // The variant's midi flag chooses the editor: step grid when off, midi editor when on.
    if (! variant.midi)
        return std::make_unique<PatternGridEditor> (data, broadcasters);
    return std::make_unique<PatternMidiEditor> (data, broadcasters);
}

PatternControlEditorBase* PatternControlComponent::editorPanel() const
{
    // Null when there is no panel or the component under that id is not an editor.
    return dynamic_cast<PatternControlEditorBase*> (findDynComponent (editorPanelId));
}

//==============================================================================
bool PatternControlComponent::isTesting() const
{
    // Only the page's own toggles count; the editor panel's test play is asked for separately.
    for (auto& column : columns)
        if (column.test != nullptr && column.test->getToggleState())
            return true;
    return false;
}

void PatternControlComponent::updateControls()
{
    // Captions stay readable; the rename editor belongs to the rename that is under way. The editor
    // panel keeps its own state.
    auto* panel = editorPanel();
    // Everything starts disabled, except captions and the active rename editor; the steps below
    // enable what the current state allows.
    for (auto* child : getChildren())
        if (child != panel)
            child->setEnabled (std::find (captions.begin(), captions.end(), child) != captions.end()
                               || (renameLevel >= 0 && child->getComponentID() == nameEditorIds[renameLevel]));
    // With the transport running the whole page is disabled, whatever its children's own states.
    setEnabled (! transportRunning);

    // While the editor edits or test-plays, the page waits until its work is fixed, added, discarded
    // or stopped.
    const bool panelBusy = panel != nullptr && (panel->isEditing() || panel->isTesting());
    // During a test play only the toggle that is on stays usable, so that the test can be stopped.
    if (isTesting())
    {
        for (auto& column : columns)
            if (column.test != nullptr && column.test->getToggleState())
                column.test->setEnabled (true);
    }
    else if (! panelBusy)
    {
        enableColumns();
    }
    // Values are refreshed in every case, enabled or not.
    refreshValues();
    if (panel != nullptr)
        panel->update();
}

void PatternControlComponent::enableColumns()
{
    auto* patterns = tree();
    // Nothing to enable before there is a tree and the columns exist.
    if (patterns == nullptr || columns[genreLevel].list == nullptr)
        return;
    const bool editable = ! factoryGenre();
    auto& genres = columns[genreLevel];
    genres.list->setEnabled (true);
    genres.add->setEnabled (true);
    genres.importButton->setEnabled (true);
    // Paste needs a clipboard filled from this same level.
    genres.paste->setEnabled (clipboard.kind == genreLevel);

    PatternGenreDefinition* genre = selectedGenre();
    const bool hasNode[] = { genre != nullptr, selectedStyle() != nullptr, selectedPart() != nullptr, selectedVariant() != nullptr };
    // A level with a selected node enables its own node buttons and the next column's list, add,
    // import and paste; worked: with a genre but no style selected, the style list can add or
    // import, while the part column stays disabled.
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
        // The genre's own delete depends on its flag; below it, editable already means the
        // selected genre is not a factory one.
        column.del->setEnabled (level == genreLevel ? ! genre->fromMan : editable);
        // Variants have no column after them.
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
        // Swapping needs a part of two bars.
        swapBarsButton->setEnabled (editable && part->bars == 2);
    }
    midiButton->setEnabled (selectedVariant() != nullptr && editable);
    actNote->setEnabled (true);
    muteNote->setEnabled (true);
    stopNote->setEnabled (true);
    // Save is enabled only while the tree has unsaved changes.
    saveButton->setEnabled (patterns->needsSaving());
    probSumLabel->setEnabled (true);
    for (auto* label : { actNoteLabel, muteNoteLabel, stopNoteLabel })
        label->setEnabled (true);
}

void PatternControlComponent::refreshValues()
{
    auto* patterns = tree();
    // Does nothing before the tree and the key sliders exist.
    if (patterns == nullptr || actNote == nullptr)
        return;
    auto show = [] (juce::Slider* slider, juce::Label* label, int value) {
        // The slider is clamped to 0..127 while the label gets the raw value; a level without a
        // selected node passes -1, so its slider shows 0.
        slider->setValue (juce::jlimit (0, 127, value), juce::dontSendNotification);
        label->setText (patternNoteName (value), juce::dontSendNotification);
    };
    show (actNote, actNoteLabel, patterns->key);
    show (muteNote, muteNoteLabel, patterns->muteKey);
    show (stopNote, stopNoteLabel, patterns->stopKey);
    // Genre, style and part have keys; the variant level has none.
    for (int level = 0; level < variantLevel; ++level)
    {
        auto* key = selectedFields ((Level) level).key;
        show (columns[(size_t) level].note, columns[(size_t) level].noteLabel, key != nullptr ? *key : -1);
    }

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
        // Worked: variants weighted 0.5 and 0.3 give "0.80" in blue; within 0.001 of 1 is green
        // and above it red; with no part the text is empty and the ground transparent.
        sumColour = std::abs (sum - 1.0) <= 0.001 ? juce::Colours::green : (sum < 1.0 ? juce::Colours::blue : juce::Colours::red);
    }
    probSumLabel->setText (sumText, juce::dontSendNotification);
    probSumLabel->setColour (juce::Label::backgroundColourId, sumColour);
}

//==============================================================================
void PatternControlComponent::buttonClicked (juce::Button* button)
{
    // Each column's buttons are compared in turn; the first match handles the click.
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

// Appends the node that make (levelTraits, owner) builds to the selected owner of the level, marks the
// owner modified and selects the new entry.
template <typename Make>
void PatternControlComponent::appendNode (Level level, Make&& make)
{
    // A factory genre refuses new styles, parts and variants, but new genres are always allowed.
    if (! canExtend (level))
        return;
    const bool appended = visitPatternTreeLevel (level, [this, &make] (auto levelTraits) {
        using L = decltype (levelTraits);
        auto* owner = L::owner (path());
        if (owner == nullptr)
            return false;
        // The node is made before the hold starts, so the player is held only while the vector
        // grows.
        typename L::Node node = make (levelTraits, *owner);
        TreeEdit edit (data);
        // push_back may reallocate, moving sibling nodes in memory; selectLast then repoints every
        // list model through refreshLists.
        L::children (*owner).push_back (std::move (node));
        owner->modified = true;
        return true;
    });
    // Only a successful append changes the selection.
    if (appended)
        selectLast (level);
}

void PatternControlComponent::addNode (Level level)
{
    appendNode (level, [this] (auto levelTraits, auto& owner) {
        using Node = typename decltype (levelTraits)::Node;
        Node node;
        node.name = "New";
        if constexpr (std::is_same_v<Node, PatternGenreDefinition>)
            node.fromMan = false;
        if constexpr (std::is_same_v<Node, PatternVariantDefinition>)
        {
            // New variants start in midi mode with 8 beats, the part's bar count and the host's
            // time signature rounded to whole numbers.
            node.midi = true;
            node.beats = 8;
            node.bars = owner.bars;
            node.sigNum = juce::roundToInt (data.hostTimeSigNumerator.load());
            node.sigDenum = juce::roundToInt (data.hostTimeSigDenominator.load());
            // The first variant takes weight 1 and later ones 0, so the sum stays 1.00 and shows
            // green.
            node.prob = owner.variants.empty() ? 1.0 : 0.0;
        }
        return node;
    });
}

void PatternControlComponent::deleteNode (Level level)
{
    const int index = selection[(size_t) level];
    // A factory genre can neither be deleted nor lose anything below it.
    if (index < 0 || factoryGenre())
        return;
    const bool deleted = visitPatternTreeLevel (level, [this, index] (auto levelTraits) {
        using L = decltype (levelTraits);
        auto* owner = L::owner (path());
        // The index is checked against the current list, which may have changed since it was
        // selected.
        if (owner == nullptr || index >= (int) L::children (*owner).size())
            return false;
        TreeEdit edit (data);
        L::children (*owner).erase (L::children (*owner).begin() + index);
        owner->modified = true;
        return true;
    });
    if (deleted)
        select (level, -1);
}

void PatternControlComponent::copyNode (Level level)
{
    const bool copied = visitPatternTreeLevel (level, [this] (auto levelTraits) {
        using L = decltype (levelTraits);
        auto* node = L::node (path());
        // The clipboard keeps a copy of the node in the tuple slot for its type, so later edits of
        // the tree leave it unchanged.
        if (node != nullptr)
            std::get<typename L::Node> (clipboard.nodes) = *node;
        return node != nullptr;
    });
    if (! copied)
        return;
    // The kind changes only when something was copied; updateControls then enables the matching
    // paste.
    clipboard.kind = level;
    updateControls();
}

void PatternControlComponent::pasteNode (Level level)
{
    // A node pastes only into the level it was copied from.
    if (clipboard.kind != level)
        return;
    appendNode (level, [this] (auto levelTraits, auto& owner) {
        using Node = typename decltype (levelTraits)::Node;
        // The clipboard itself stays unchanged, so it can be pasted again; worked: "Intro" pastes
        // as "Intro_copy" each time.
        auto node = std::get<Node> (clipboard.nodes);
        node.name += "_copy";
        node.modified = true;
        if constexpr (std::is_same_v<Node, PatternVariantDefinition>)
        {
            // A variant takes the bars of the part it is pasted into.
            if (node.bars != owner.bars && ! node.midi)
                node.fitTracksToBars (owner.bars);
            // Midi variants only take the part's bar count; their events are left as they are.
            node.bars = owner.bars;
        }
        return node;
    });
}

void PatternControlComponent::moveNode (Level level, int delta)
{
    const int index = selection[(size_t) level];
    const int other = index + delta;
    // Worked: the first row moved up gives other = -1, and the last row moved down gives other =
    // childCount, so both return.
    if (index < 0 || other < 0 || other >= childCount (level))
        return;
    visitPatternTreeLevel (level, [this, index, other] (auto levelTraits) {
        using L = decltype (levelTraits);
        TreeEdit edit (data);
        // The owner is not null here, since childCount above was greater than other.
        L::swap (*L::owner (path()), index, other);
    });
    // The selection follows the moved node; the lower levels keep their indices because they index
    // the same node's children.
    selection[(size_t) level] = other;
    updateAfterGenStyPrtVarSelection();
}

//==============================================================================
void PatternControlComponent::chooseImportFile (Level level)
{
    // The lambda gets the page, not this, so it runs only while the page still exists.
    chooseFile ("Import from...", juce::FileBrowserComponent::openMode,
                [level] (PatternControlComponent& page, const juce::File& file) { page.importFrom (level, file); });
}

void PatternControlComponent::chooseExportFile (Level level)
{
    chooseFile ("Export to...", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                [level] (PatternControlComponent& page, const juce::File& file) { page.exportTo (level, file); });
}

// Opens the dialog asynchronously in the dialog folder; a chosen file's folder is where the next
// dialog opens. use gets an empty file when the dialog was cancelled.
void PatternControlComponent::chooseFile (const juce::String& title, int modeFlags,
                                          std::function<void (PatternControlComponent&, const juce::File&)> use)
{
    // The chooser is a member so it lives while the asynchronous dialog is open; a new dialog
    // replaces the old one.
    fileChooser = std::make_unique<juce::FileChooser> (title, dialogFolder, "*.pxc");
    // The page may be deleted before the dialog returns; the safe pointer then reads as null.
    juce::Component::SafePointer<PatternControlComponent> page (this);
    fileChooser->launchAsync (modeFlags | juce::FileBrowserComponent::canSelectFiles,
                              [page, use = std::move (use)] (const juce::FileChooser& chooser) {
                                  if (page == nullptr)
                                      return;
                                  const auto file = chooser.getResult();
                                  // A cancelled dialog gives the default File, which leaves the
                                  // dialog folder unchanged.
                                  if (file != juce::File())
                                      page->dialogFolder = file.getParentDirectory();
                                  use (*page, file);
                              });
}

void PatternControlComponent::importFrom (Level level, const juce::File& file)
{
    if (tree() == nullptr)
        return;
    // A file with the wrong extension is treated like no file at all.
    if (file == juce::File() || ! file.hasFileExtension (PatternExchangeFile::fileExtension))
    {
        // Only the style column tells the user that nothing was chosen.
        if (level == styleLevel)
            reportErrors ({ "Empty import path" });
        return;
    }
    if (! canExtend (level))
        return;

    ErrorInfo errors;
    const bool added = visitPatternTreeLevel (level, [this, &file, &errors] (auto levelTraits) {
        using L = decltype (levelTraits);
        auto* owner = L::owner (path());
        if (owner == nullptr)
            return false;
        TreeEdit edit (data);
        // L::importInto decides whether anything was appended and collects what went wrong in
        // errors.
        return L::importInto (file, *owner, errors);
    });
    // Errors are reported even when part of the import succeeded.
    if (errors.error)
        reportErrors (errors.messages);
    // A successful import selects the appended entry; otherwise the page is still rebuilt, as the
    // hold may have changed the tree.
    if (added)
        selectLast (level);
    else
        updateAfterGenStyPrtVarSelection();
}

void PatternControlComponent::exportTo (Level level, const juce::File& chosen)
{
    // Nothing is written when the dialog was cancelled or the folder does not exist.
    if (chosen == juce::File() || ! chosen.getParentDirectory().isDirectory())
        return;
    // A missing extension is appended: a chosen "beat" becomes "beat" followed by
    // PatternExchangeFile::fileExtension.
    const auto file = chosen.hasFileExtension (PatternExchangeFile::fileExtension)
                          ? chosen
                          : juce::File (chosen.getFullPathName() + PatternExchangeFile::fileExtension);
    visitPatternTreeLevel (level, [this, &file] (auto levelTraits) {
        using L = decltype (levelTraits);
        if (auto* node = L::node (path()))
            L::exportTo (*node, file);
    });
}

void PatternControlComponent::reportErrors (const juce::StringArray& messages)
{
    // The message goes out only when the error slot exists.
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
    // The bar count flips between 1 and 2.
    const int bars = part->bars == 2 ? 1 : 2;
    {
        TreeEdit edit (data);
        // Variants already at the target bar count are left untouched and not marked modified.
        for (auto& variant : part->variants)
            if (variant.bars != bars)
            {
                // Tracks grow with the variant so that every bar can be played and written.
                variant.fitTracksToBars (bars);
                variant.modified = true;
            }
        // The part changes after its variants, inside the same hold.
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
            // Only two-bar variants have a second bar to swap.
            if (variant.bars != 2)
                continue;
            if (! variant.midi)
            {
                // Step variants swap inside each track.
                for (auto& track : variant.tracks)
                    track.swapBars();
            }
            else
            {
                // The second bar's events move to the front, the first bar's behind them.
                const double barLength = variant.beats;
                std::vector<PatternNoteEvent> swapped;
                // Worked with 8 beats: an event at ppq 9 moves to 1 and one at ppq 2 moves to 10;
                // events whose ppq is at least 8 come first in the new list.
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
    // Only a variant with at most three tracks can switch mode.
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
    // A style test needs genre and style; a part test also needs the part; a variant test also
    // needs the variant.
    const bool selectionPresent = selectedGenre() != nullptr && selectedStyle() != nullptr
                                  && (mode < partLevel || selectedPart() != nullptr)
                                  && (mode < variantLevel || selectedVariant() != nullptr);
    // Clicking a toggle that is already on stops the test, and so does a missing selection or
    // player.
    if (button->getToggleState() || ! selectionPresent || player == nullptr)
        return stopTest();

    button->setToggleState (true, juce::dontSendNotification);
    // The toggle turns on regardless, but the player gets its targets only while its play state is
    // 0.
    if (player->playState.load() == 0)
    {
        player->testMode = mode;
        player->genre = selectedGenre();
        player->style = selectedStyle();
        // Nodes below the test's level are cleared, so the player plays the whole style or part.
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
        // The player is reset to state 0, unmuted, with no nodes, before the toggles are released.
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
    // The editor panel's own test state is cleared as well.
    if (auto* panel = editorPanel())
        panel->clearTesting();
    updateControls();
}

// The player stopped on its own (its pattern ended, a stop or part key, nothing to play): a test
// toggle that is still on would claim a test play that no longer runs, so it is released.
void PatternControlComponent::followPlayback()
{
    auto* player = data.patternPlayData.get();
    // Runs only while a toggle is on and the player has returned to state 0.
    if (player != nullptr && isTesting() && player->playState.load() == 0)
        releaseTestToggles();
}

void PatternControlComponent::save()
{
    if (auto* patterns = tree())
    {
        // The player is held while the tree is written.
        TreeEdit edit (data);
        patterns->save();
    }
    updateControls();
}

void PatternControlComponent::setTransportRunning (bool running)
{
    transportRunning = running;
    auto* panel = editorPanel();
    // Starting the transport ends any test play, the page's or the editor panel's.
    if (running && (isTesting() || (panel != nullptr && panel->isTesting())))
        stopTest();
    setEnabled (! running);
}

//==============================================================================
void PatternControlComponent::sliderValueChanged (juce::Slider* slider)
{
    auto* patterns = tree();
    if (patterns == nullptr)
        return;
    // Slider values are whole notes, so the value is truncated to int.
    const int value = (int) slider->getValue();
    // The root's keys do not mark the tree modified: a change of them alone is not saved.
    int* key = nullptr;
    bool* modified = nullptr;
    if (slider == actNote)
        key = &patterns->key;
    else if (slider == muteNote)
        key = &patterns->muteKey;
    else if (slider == stopNote)
        key = &patterns->stopKey;
    // The loop stops as soon as a slider has been matched.
    for (int level = 0; level < variantLevel && key == nullptr; ++level)
        if (slider == columns[(size_t) level].note)
        {
            const auto fields = selectedFields ((Level) level);
            key = fields.key;
            modified = fields.modified;
        }
    if (key == nullptr)
        return;

    // The tree is written only when the value differs, but the keys-changed broadcast and the
    // refresh run on every call.
    if (*key != value)
    {
        // The player reads the keys while it handles key presses.
        TreeEdit edit (data);
        *key = value;
        if (modified != nullptr)
            *modified = true;
    }
    if (auto* keysChanged = broadcasters.getBroadcaster (keysChangedBroadcast))
        keysChanged->sendChangeMessage();
    refreshValues();
    // While testing or with the transport running, updateControls keeps the save button disabled,
    // so it is left as it is.
    if (! isTesting() && ! transportRunning)
        saveButton->setEnabled (patterns->needsSaving());
}

//==============================================================================
void PatternControlComponent::beginRename (Level level, int row)
{
    // A row outside the list starts no rename.
    if (row < 0 || row >= childCount (level))
        return;
    // Renaming a row selects it, so that the name belongs to the selected node.
    if (selection[(size_t) level] != row)
        select (level, row);
    auto* name = selectedFields (level).name;
    auto* list = columns[(size_t) level].list;
    if (name == nullptr || list == nullptr)
        return;
    // A rename editor already open on this level is replaced.
    removeDynComponent (nameEditorIds[level]);
    auto* editor = keep (UIControlsFactory::createTextEditor (*this, this, 0, 0, 10, 10, nameEditorIds[level]), nameEditorIds[level]);
    // The row's rectangle is relative to the list, so it is moved by the list's position into page
    // coordinates and given a 20 px height.
    editor->setBounds (list->getRowPosition (row, true).translated (list->getX(), list->getY()).withHeight (20));
    editor->setText (*name, false);
    editor->selectAll();
    editor->grabKeyboardFocus();
    // Set last, so that updateControls keeps only this editor enabled.
    renameLevel = level;
}

void PatternControlComponent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (renameLevel >= 0 && editor.getComponentID() == nameEditorIds[renameLevel])
    {
        const auto fields = selectedFields ((Level) renameLevel);
        const auto newName = editor.getText();
        // An unchanged name leaves the node unmodified.
        if (fields.name != nullptr && newName != *fields.name)
        {
            *fields.name = newName;
            *fields.modified = true;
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
    // When Return already ended the rename, the editor is gone and pending is null, so endRename
    // does not run twice.
    juce::MessageManager::callAsync ([page, pending] {
        if (page != nullptr && pending != nullptr)
            page->endRename (*pending);
    });
}

void PatternControlComponent::endRename (juce::TextEditor& editor)
{
    // The id is read first because removeDynComponent deletes the editor.
    const auto id = editor.getComponentID();
    // Cleared before updateControls so that the editor no longer counts as the rename under way.
    renameLevel = -1;
    removeDynComponent (id);
    refreshLists();
    updateControls();
}

//==============================================================================
void PatternControlComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Sources that are not known broadcasters are ignored.
    auto* message = broadcasters.find (source);
    if (message == nullptr)
        return;
    const int type = message->messageType;
    const int row = message->firstInt;
    if (type >= firstSelectionBroadcast && type < firstSelectionBroadcast + numLevels)
    {
        const auto level = (Level) (type - firstSelectionBroadcast);
        // Selecting the row that is already selected would only rebuild the editor panel again, so
        // it is skipped.
        if (row != selection[(size_t) level])
            select (level, row);
    }
    else if (type >= firstRenameBroadcast && type < firstRenameBroadcast + numLevels)
    {
        beginRename ((Level) (type - firstRenameBroadcast), row);
    }
    else if (type == transportStartedBroadcast || type == transportStoppedBroadcast)
    {
        // Both transport messages go to setTransportRunning, which tells them apart by the type.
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
        // Every other subscribed message only refreshes the enable states and values.
        updateControls();
    }
}

// The variant editor appended a variant to the selected part: mark it and select it.
void PatternControlComponent::markVariantAppended()
{
    auto* part = selectedPart();
    // Nothing happens without a selected part that has a variant.
    if (part == nullptr || part->variants.empty())
        return;
    auto& variant = part->variants.back();
    // Worked: an appended "Fill" shows as "Fill*".
    variant.name += "*";
    variant.modified = true;
    selectLast (variantLevel);
}

void PatternControlComponent::paint (juce::Graphics& g)
{
    // The placeholder is drawn only when no variant is selected, since only then is there no
    // editor panel covering the area.
    if (selectedVariant() == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("No variant selected", editorArea, juce::Justification::centred);
    }
}
