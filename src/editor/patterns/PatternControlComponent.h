#pragma once

#include "editor/QuorvaneLookAndFeel.h"
#include "editor/DynComponentHandler.h"
#include "editor/patterns/PatternControlEditorBase.h"
#include "editor/patterns/PatternGenreListboxModel.h"
#include "editor/patterns/PatternPartListboxModel.h"
#include "editor/patterns/PatternStyleListboxModel.h"
#include "editor/patterns/PatternTreePath.h"
#include "editor/patterns/PatternVariantListboxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

class DataContainer;
class ActionBroadcasterHandler;

// The pattern page: the pattern tree in four lists (genres, styles, parts, variants) with the
// buttons that add, delete, copy, paste, import, export and move entries, the key sliders, the test
// play toggles, the bar and step/MIDI toggles and the save button. Edits happen in place; every
// structural change holds the pattern player's tree-edit lock, so the audio thread only ever skips a
// block's tree work instead of waiting. Message thread only.
class PatternControlComponent : public juce::Component,
                                public DynComponentHandler,
                                public juce::Button::Listener,
                                public juce::Slider::Listener,
                                public juce::TextEditor::Listener,
                                public juce::ChangeListener
{
public:
    // The levels of the tree, which are also the columns of the page.
    enum Level
    {
        genreLevel = 0,
        styleLevel,
        partLevel,
        variantLevel
    };
    static constexpr int numLevels = 4;

    static constexpr int transportStartedBroadcast = 4;
    static constexpr int transportStoppedBroadcast = 5;
    static constexpr int playbackChangedBroadcast = 6;
    static constexpr int keysChangedBroadcast = 7;
    static constexpr int variantAppendedBroadcast = 14;
    static constexpr int errorReportBroadcast = 20;
    static constexpr int firstRenameBroadcast = 28;
    static constexpr int firstSelectionBroadcast = 32;
    static constexpr const char* editorPanelId = "DYN_EditorPanel";

    PatternControlComponent (DataContainer& data, ActionBroadcasterHandler& broadcasters);
    ~PatternControlComponent() override;

    // Builds the controls, then binds the lists to the loaded tree.
    void createUIComponents();
    void init();

    // Selection of one level; -1 clears it. Lower levels are cleared and their lists re-pointed.
    void select (Level level, int index);
    void selectGenre (int index) { select (genreLevel, index); }
    void selectStyle (int index) { select (styleLevel, index); }
    void selectPart (int index) { select (partLevel, index); }
    void selectVariant (int index) { select (variantLevel, index); }
    void unselectStyle() { selectStyle (-1); }
    int getSelection (Level level) const { return selection[(size_t) level]; }

    // Enables the controls that apply to the current selection and refreshes sliders and labels.
    void updateControls();
    bool isTesting() const;
    // The editor of the selected variant, or null when none is shown.
    PatternControlEditorBase* editorPanel() const;

    // Opens the rename editor over a row of a list.
    void beginRename (Level level, int row);

    // Reads one branch of the tree from a ".pxc" file into the selected owner; an empty file means
    // the dialog was cancelled. Messages go out through the error report broadcast.
    void importFrom (Level level, const juce::File& file);
    // Writes the selected node as a ".pxc" file; nothing happens for an empty file or missing folder.
    void exportTo (Level level, const juce::File& file);

    // The folder the import and export dialogs open in; remembered for the session.
    juce::File dialogFolder { juce::File::getCurrentWorkingDirectory() };

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;

private:
    // The controls of one column; the variant column has no note slider and the genre column no test.
    struct Column
    {
        juce::ListBox* list = nullptr;
        PatternListboxModel* model = nullptr;
        juce::Button* add = nullptr;
        juce::Button* del = nullptr;
        juce::Button* copy = nullptr;
        juce::Button* paste = nullptr;
        juce::Button* importButton = nullptr;
        juce::Button* exportButton = nullptr;
        juce::Button* up = nullptr;
        juce::Button* down = nullptr;
        juce::Button* test = nullptr;
        juce::Slider* note = nullptr;
        juce::Label* noteLabel = nullptr;
    };

    // The clipboard holds a copy of the node taken when Copy was pressed, so that later edits of
    // the tree (which may move nodes in memory) cannot leave it pointing at freed storage.
    struct Clipboard
    {
        int kind = -1;  // a Level, or -1 when empty
        std::tuple<PatternGenreDefinition, PatternStyleDefinition, PatternPartDefinition, PatternVariantDefinition> nodes;
    };

    void applyButtonImages();
    void createColumn (Level level, int x, const juce::String& name, const juce::String& shortName);
    juce::Slider* createNoteSlider (int x, int y, const juce::String& id, juce::Label*& label, const juce::String& labelId,
                                    int labelWidth);
    template <typename ClipFactory>
    juce::Slider* createClipKeySlider (int x, const juce::String& id, juce::Label*& label, const juce::String& labelId,
                                       const juce::String& action);
    juce::Label* addCaption (int x, int y, int width, const juce::String& id, const juce::String& text,
                             juce::Justification justification);
    template <typename T>
    T* keep (T* component, const juce::String& id)
    {
        registerDynComponent (*this, std::unique_ptr<T> (component), id)->setVisible (true);
        return component;
    }

    PatternsDefinition* tree() const;
    PatternTreePath path() const;
    PatternGenreDefinition* selectedGenre() const { return path().genre; }
    PatternStyleDefinition* selectedStyle() const { return path().style; }
    PatternPartDefinition* selectedPart() const { return path().part; }
    PatternVariantDefinition* selectedVariant() const { return path().variant; }
    bool factoryGenre() const;
    bool canExtend (Level level) const;
    int childCount (Level level) const;
    struct NodeFields
    {
        juce::String* name = nullptr;
        bool* modified = nullptr;
        int* key = nullptr;
    };
    NodeFields selectedFields (Level level);
    void selectLast (Level level);

    void refreshLists();
    void showSelection (Level level);
    void updateAfterGenStyPrtVarSelection();
    // The editor for a variant: the step grid for step variants; MIDI variants get the MIDI editor.
    std::unique_ptr<PatternControlEditorBase> createVariantEditor (const PatternVariantDefinition& variant);
    void enableColumns();
    void refreshValues();

    template <typename Make>
    void appendNode (Level level, Make&& make);
    void addNode (Level level);
    void deleteNode (Level level);
    void copyNode (Level level);
    void pasteNode (Level level);
    void moveNode (Level level, int delta);
    void chooseImportFile (Level level);
    void chooseExportFile (Level level);
    void chooseFile (const juce::String& title, int modeFlags, std::function<void (PatternControlComponent&, const juce::File&)> use);
    void toggleBars();
    void swapBars();
    void toggleMidi();
    void toggleTest (int mode);
    void stopTest();
    void releaseTestToggles();
    void followPlayback();
    void save();
    void reportErrors (const juce::StringArray& messages);
    void markVariantAppended();
    void endRename (juce::TextEditor& editor);
    void setTransportRunning (bool running);

    DataContainer& data;
    ActionBroadcasterHandler& broadcasters;
    std::array<int, numLevels> selection { -1, -1, -1, -1 };
    Clipboard clipboard;
    bool transportRunning = false;
    int renameLevel = -1;

    PatternGenreListboxModel genreModel;
    PatternStyleListboxModel styleModel;
    PatternPartListboxModel partModel;
    PatternVariantListboxModel variantModel;
    std::array<Column, numLevels> columns;

    juce::Button* swapBarsButton = nullptr;
    juce::Button* nrBarsButton = nullptr;
    juce::Button* midiButton = nullptr;
    juce::Button* saveButton = nullptr;
    juce::Label* probSumLabel = nullptr;
    juce::Slider* actNote = nullptr;
    juce::Slider* muteNote = nullptr;
    juce::Slider* stopNote = nullptr;
    juce::Label* actNoteLabel = nullptr;
    juce::Label* muteNoteLabel = nullptr;
    juce::Label* stopNoteLabel = nullptr;
    std::vector<juce::Label*> captions;

    std::unique_ptr<juce::FileChooser> fileChooser;
    QuorvaneLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternControlComponent)
};
