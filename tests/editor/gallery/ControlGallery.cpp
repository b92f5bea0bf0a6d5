/*
 * Builds one fixed-size page of editor controls, layout drawings and a key range keyboard, and
 * paints it into an image. The constructor creates the plug-in parameters first, moves several of
 * them away from their defaults, builds a second look-and-feel from an XML layout element, and
 * then adds the sections from top to bottom. Each section hands its components to keep, which
 * positions them, adds them as children, takes ownership in controls and records a caption. paint
 * draws only the background and those captions. render then paints the whole component tree,
 * children included, into a new image.
 */
#include "gallery/ControlGallery.h"

#include "editor/DBParameterSlider.h"
#include "editor/ParameterChoiceComboBox.h"
#include "editor/ParameterFloatSlider.h"
#include "editor/ParameterIntComboBox.h"
#include "editor/ParameterIntSlider.h"
#include "editor/ParameterToggleButton.h"
#include "editor/PrcParameterSlider.h"
#include "editor/UIControlsFactory.h"
#include "ui/UIConfigurator.h"

namespace
{
// Vertical step between the two instrument rows and the pattern row. With it the rows start at 24
// and 184, the pattern row at 344 and the drawings at 30 + 320 + 90 = 440.
constexpr int rowHeight = 160;
// Height of a control's caption. paint also uses it to pick the alignment: row titles are 16 tall
// and are drawn left-aligned, while control captions are exactly 14 tall and are centred.
constexpr int captionHeight = 14;

const juce::Colour pageColour (0xff23232c);

// A look-and-feel as a layout document defines it: cool colours over the built-in warm ones.
constexpr auto colouredLookDocument =
    "<LookAndFeel name=\"cool\" SliderFillColour=\"ff3aa0d5\" SliderOutlineColour=\"ff1d4a6c\""
    " SliderThumbColour=\"ffb6e2ef\" SliderBackgroundColour=\"ff1d4a6c\" SliderTrackColour=\"ff3aa0d5\""
    " comboBoxBackgroundColour=\"ff1d2a3c\" textBoxTextColour=\"ffb6e2ef\" textBoxOutlineColour=\"ff3aa0d5\""
    " textButtonColour=\"ff2a5f86\"/>";

// List box model with three fixed names. The selected row is painted grey and the text is inset 4
// px on each side.
class NamesModel : public juce::ListBoxModel
{
public:
    int getNumRows() override { return names.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        if (selected)
            g.fillAll (juce::Colours::grey);
        g.setColour (juce::Colours::lightgrey);
        g.drawText (names[row], 4, 0, w - 8, h, juce::Justification::centredLeft, true);
    }

    juce::StringArray names { "Rock", "Latin", "Swing" };
};

// Kept at file scope so the pointer handed to the list box outlives the gallery.
NamesModel namesModel;

// A 16×16 transparent image with a filled circle inset 2 px, encoded as PNG bytes. The inner scope
// ends the Graphics context before the image is encoded.
juce::MemoryBlock smallPng (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillEllipse (2.0f, 2.0f, 12.0f, 12.0f);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Opaque vertical gradient, lighter at the top and darker at the bottom, at the exact size of the
// drawing area.
juce::Image backgroundImage (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c3440), 0.0f, 0.0f, juce::Colour (0xff161a20), 0.0f, (float) h, false));
    g.fillAll();
    return image;
}

// Fills the fields that every drawing shares, namely kind, rectangle and colour. Callers then set
// the fields specific to each kind on the returned copy.
UIDrawConfiguration draw (UIDrawConfiguration::Kind kind, juce::Rectangle<int> r, juce::uint32 colour)
{
    UIDrawConfiguration d;
    d.kind = kind;
    d.x = r.getX();
    d.y = r.getY();
    d.w = r.getWidth();
    d.h = r.getHeight();
    d.colour = juce::Colour (colour);
    return d;
}

// Light grey text at 12 pt inside r.
UIDrawConfiguration text (juce::Rectangle<int> r, const juce::String& words)
{
    auto d = draw (UIDrawConfiguration::Kind::text, r, 0xffd0d0d8);
    d.text = words;
    d.fontSize = 12.0f;
    return d;
}
}  // namespace

// Returns the raw pointer so that callers can keep setting up the control after ownership has
// moved into controls. The caption box is 10 px wider on each side and sits 2 px below the bounds.
// For example, bounds {20, 28, 70, 85} give the caption area {10, 115, 90, 14}. An empty caption
// records nothing.
template <typename ComponentType>
ComponentType* ControlGallery::keep (std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds, const juce::String& caption)
{
    auto* raw = component.get();
    raw->setBounds (bounds);
    addAndMakeVisible (raw);
    controls.push_back (std::move (component));
    if (caption.isNotEmpty())
        captions.push_back ({ { bounds.getX() - 10, bounds.getBottom() + 2, bounds.getWidth() + 20, captionHeight }, caption });
    return raw;
}

ControlGallery::ControlGallery() : keyMap (nullptr)
{
    // Parameters must exist before any control is bound to them, so this call comes first.
    createPluginParameters (host, parameters);
    setSize (width, height);
    setOpaque (true);

    // Values away from the defaults, so every control shows a part-filled state.
    writeParameter (*parameters.gain, 0.45f);
    writeParameter (*parameters.pan, -0.4f);
    writeParameter (*parameters.veloSens, 1.3f);
    writeParameter (*parameters.attackT, 1.5f);
    writeParameter (*parameters.tuneSt, 7.0f);
    writeParameter (*parameters.veloCurve, 0.6f);
    writeParameter (*parameters.releaseT, 12.0f);
    writeParameter (*parameters.humanAmount, 0.7f);
    writeParameter (*parameters.tune, 0.2f);
    writeParameter (*parameters.kgMono[0], 1.0f);
    writeParameter (*parameters.pitchWheelMode, 2.0f);
    writeParameter (*parameters.soundGroupVariation[0], 1.0f);

    ErrorInfo ignored;
    auto lookElement = juce::parseXML (colouredLookDocument);
    // The result is dereferenced below without a check, so the document must yield a
    // look-and-feel. It is not deleted here; layout holds it.
    auto* colouredLook = UIConfigurator::createLookAndFeel (lookElement.get(), layout, nullptr);

    addInstrumentRow (24, defaultLook, "Instrument look-and-feel, built-in colours");
    addInstrumentRow (24 + rowHeight, *colouredLook, "Instrument look-and-feel from a layout document (\"cool\")");
    addPatternRow (24 + 2 * rowHeight);
    addDrawings (30 + 2 * rowHeight + 90);
    addKeyboard (height - 110);
}

// Clearing in the body destroys every control before any member is destroyed, including the
// look-and-feels, timer, parameters and key map that the controls refer to.
ControlGallery::~ControlGallery()
{
    controls.clear();
}

// The caption for the row title sits 20 px above top, and the controls start 4 px below it.
void ControlGallery::addInstrumentRow (int top, juce::LookAndFeel& look, const juce::String& title)
{
    captions.push_back ({ { 10, top - 20, 600, 16 }, title });
    const int y = top + 4;
    int x = 20;
    // next returns the current left edge and advances by the cell width. The six knobs land at x =
    // 20, 100, …, 420. After them the linear sliders start at 500, the vertical slider at 670, the
    // switches at 720, the lists at 790 and the tabs at 950, so the tabs end at 1140, inside the
    // width of 1180.
    const auto next = [&x] (int cellWidth) { auto left = x; x += cellWidth; return left; };
    // Applies the row's look-and-feel and passes the control back, so the setup calls can be
    // chained.
    const auto withLook = [&look] (auto* control) { control->setLookAndFeel (&look); return control; };

    auto* gain = withLook (keep (std::make_unique<DBParameterSlider> (timer, *parameters.gain), { next (80), y, 70, 85 }, "Gain (dB)"));
    gain->enableTextBox (true);
    withLook (keep (std::make_unique<PrcParameterSlider> (timer, *parameters.pan, true, juce::Slider::Rotary), { next (80), y, 70, 70 }, "Pan, centred"));
    auto* sens = withLook (keep (std::make_unique<PrcParameterSlider> (timer, *parameters.veloSens, false, juce::Slider::RotaryVerticalDrag), { next (80), y, 70, 85 }, "Velocity %"));
    sens->enableTextBox (true);
    auto* attack = withLook (keep (std::make_unique<ParameterFloatSlider> (timer, *parameters.attackT, " s", juce::Slider::RotaryVerticalDrag, 0.3f), { next (80), y, 70, 85 }, "Attack"));
    attack->enableTextBox (true);
    auto* tune = withLook (keep (std::make_unique<ParameterIntSlider> (timer, *parameters.tuneSt, " st"), { next (80), y, 70, 85 }, "Tune (int)"));
    tune->enableTextBox (true);
    auto* off = withLook (keep (std::make_unique<PrcParameterSlider> (timer, *parameters.tune, true, juce::Slider::Rotary), { next (80), y, 70, 70 }, "Disabled"));
    // Shows how a disabled control renders in each look-and-feel.
    off->setEnabled (false);

    const int linearLeft = next (170);
    auto* curve = withLook (keep (std::make_unique<PrcParameterSlider> (timer, *parameters.veloCurve, false, juce::Slider::LinearHorizontal), { linearLeft, y + 4, 150, 30 }, "Linear horizontal"));
    curve->enableTextBox (false);
    withLook (keep (std::make_unique<PrcParameterSlider> (timer, *parameters.humanAmount, false, juce::Slider::LinearBar), { linearLeft, y + 56, 150, 22 }, "Linear bar"));
    withLook (keep (std::make_unique<ParameterFloatSlider> (timer, *parameters.releaseT, " s", juce::Slider::LinearVertical, 1.0f), { next (50), y, 30, 100 }, "Vertical"));

    const int switchLeft = next (70);
    // kgMono[0] was set to 1 in the constructor, while kgMono[1] keeps its default.
    withLook (keep (std::make_unique<ParameterToggleButton> (timer, *parameters.kgMono[0]), { switchLeft + 15, y + 4, 24, 24 }, "On"));
    withLook (keep (std::make_unique<ParameterToggleButton> (timer, *parameters.kgMono[1]), { switchLeft + 15, y + 50, 24, 24 }, "Off"));

    const int listLeft = next (160);
    withLook (keep (std::make_unique<ParameterChoiceComboBox> (timer, *parameters.pitchWheelMode), { listLeft, y + 4, 140, 24 }, "Choice list"));
    auto* variations = withLook (keep (std::make_unique<ParameterIntComboBox> (timer, *parameters.soundGroupVariation[0]), { listLeft, y + 52, 140, 24 }, "Int list"));
    variations->setSelectionTexts ({ "Dry", "Room", "Hall" });

    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setLookAndFeel (&look);
    // Passing true makes the tabbed component delete the empty page components it receives.
    for (auto [name, colour] : { std::pair { "Main", 0xff5a4a3a }, std::pair { "Layers", 0xff3a4a5a }, std::pair { "Keys", 0xff4a5a3a } })
        tabs->addTab (name, juce::Colour ((juce::uint32) colour), new juce::Component(), true);
    tabs->setTabBarDepth (26);
    // false switches to "Layers" without sending a change message.
    tabs->setCurrentTabIndex (1, false);
    keep (std::move (tabs), { next (200), y + 4, 190, 70 }, "Tabs (Layers in front)");
}

void ControlGallery::addPatternRow (int top)
{
    // The holder carries the pattern look-and-feel. It is kept with an empty caption, and the
    // factory controls are positioned relative to it.
    captions.push_back ({ { 10, top - 20, 600, 16 }, "Pattern page controls (standard factory, pattern look-and-feel)" });
    auto holder = std::make_unique<juce::Component>();
    holder->setLookAndFeel (&patternLook);
    auto* parent = keep (std::move (holder), { 10, top, width - 20, 70 }, {});

    const auto play = smallPng (juce::Colours::limegreen);
    const auto stop = smallPng (juce::Colours::orangered);
    // The factory returns raw pointers, which are wrapped at once so that each one ends up owned
    // by controls.
    std::unique_ptr<juce::Component> made[] = {
        std::unique_ptr<juce::Component> (UIControlsFactory::createTextButton (*parent, nullptr, 10, 8, 90, 24, "new", "New variant", "Adds a variant")),
        std::unique_ptr<juce::Component> (UIControlsFactory::createImageButton (*parent, nullptr, 110, 10, 20, 20, "play", "Play", play.getData(), (int) play.getSize())),
        std::unique_ptr<juce::Component> (UIControlsFactory::createImageButton2Images (*parent, nullptr, 140, 10, 20, 20, "stop", "Stop", stop.getData(), (int) stop.getSize(), play.getData(), (int) play.getSize())),
        std::unique_ptr<juce::Component> (UIControlsFactory::createSlider (*parent, nullptr, 180, 10, 200, 20, "steps", juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft, 64.0, 1.0)),
        std::unique_ptr<juce::Component> (UIControlsFactory::createSlider (*parent, nullptr, 400, 10, 110, 20, "bars", juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 16.0, 1.0)),
        std::unique_ptr<juce::Component> (UIControlsFactory::createTextEditor (*parent, nullptr, 530, 10, 120, 22, "name")),
        std::unique_ptr<juce::Component> (UIControlsFactory::createLabel (*parent, 670, 10, 100, 20, "label", "Genre")),
        std::unique_ptr<juce::Component> (UIControlsFactory::createListBox (*parent, 790, 0, 160, 68, "genres", &namesModel)),
    };
    // The casts depend on the array order: 3 is steps, 4 is bars, 5 is the text editor and 7 is
    // the list box. Reordering the array means updating these indexes.
    static_cast<juce::TextEditor*> (made[5].get())->setText ("Verse A");
    static_cast<juce::Slider*> (made[3].get())->setValue (16.0);
    static_cast<juce::Slider*> (made[4].get())->setValue (4.0);
    // Refreshes the row count from the model before selecting "Latin".
    static_cast<juce::ListBox*> (made[7].get())->updateContent();
    static_cast<juce::ListBox*> (made[7].get())->selectRow (1);
    for (auto& component : made)
        controls.push_back (std::move (component));
}

void ControlGallery::addDrawings (int top)
{
    using Kind = UIDrawConfiguration::Kind;
    using Fill = UIDrawConfiguration::Fill;
    // Every drawing is collected into one list on a single image component, and the draws are
    // added in order.
    captions.push_back ({ { 10, top - 20, 600, 16 }, "Layout drawings over a background image" });

    auto image = std::make_unique<DrawableImageComponent>();
    const juce::Rectangle<int> area (10, top, width - 20, 190);
    image->setImage (backgroundImage (area.getWidth(), area.getHeight()), juce::RectanglePlacement::stretchToFit);

    std::vector<UIDrawConfiguration> draws;
    // Cells are 100×50, spaced 118 px across and 92 px down from (12, 8). For example, cell (2, 1)
    // is at (248, 100), and its caption goes 4 px below it.
    const auto cell = [] (int column, int row) { return juce::Rectangle<int> (12 + column * 118, 8 + row * 92, 100, 50); };
    const auto captionUnder = [&] (juce::Rectangle<int> r, const juce::String& words) { draws.push_back (text ({ r.getX(), r.getBottom() + 4, 110, 16 }, words)); };

    // First row: one filled rectangle for each fill mode, running from orange to blue across the
    // cell. The last mode sets no fill.
    const std::pair<Fill, const char*> fills[] = { { Fill::solid, "FillRect Solid" }, { Fill::gradient, "Gradient" }, { Fill::hGradient, "HGradient" }, { Fill::vGradient, "VGradient" }, { Fill::rGradient, "RGradient" }, { Fill::none, "no fill (previous)" } };
    for (int i = 0; i < 6; ++i)
    {
        const auto r = cell (i, 0);
        auto d = draw (Kind::fillRect, r, 0xffd5703a);
        d.fill = fills[i].first;
        d.colourTo = juce::Colour (0xff3aa0d5);
        d.gx = r.getX();
        d.gy = r.getY();
        d.gxTo = fills[i].first == Fill::rGradient ? r.getRight() : r.getRight();
        d.gyTo = r.getBottom();
        // The radial gradient starts at the cell centre instead of its top-left corner.
        if (fills[i].first == Fill::rGradient)
        {
            d.gx = r.getCentreX();
            d.gy = r.getCentreY();
        }
        draws.push_back (d);
        captionUnder (r, fills[i].second);
    }

    const auto roundFill = cell (6, 0);
    draws.push_back (draw (Kind::fillRoundRect, roundFill, 0xff6c8f3a));
    captionUnder (roundFill, "FillRoundRect");
    const auto ellipseFill = cell (7, 0);
    draws.push_back (draw (Kind::fillEllipse, ellipseFill, 0xff8f3a6c));
    captionUnder (ellipseFill, "FillEllipse");

    const std::pair<Kind, const char*> outlines[] = { { Kind::rect, "Rect" }, { Kind::roundRect, "RoundRect" }, { Kind::ellipse, "Ellipse" } };
    for (int i = 0; i < 3; ++i)
    {
        const auto r = cell (i, 1);
        auto d = draw (outlines[i].first, r, 0xffefcab6);
        d.thickness = 2.0f;
        draws.push_back (d);
        captionUnder (r, outlines[i].second);
    }

    // A diagonal line from the cell's top-left corner to its bottom-right corner, 100 across and
    // 50 down.
    auto line = draw (Kind::line, cell (3, 1), 0xffefcab6);
    line.xTo = line.x + 100;
    line.yTo = line.y + 50;
    line.thickness = 2.0f;
    draws.push_back (line);
    captionUnder (cell (3, 1), "Line");

    // A horizontal dash line at half the cell height, with 8 px drawn and 4 px skipped.
    auto dashed = draw (Kind::dashLine, cell (4, 1), 0xffefcab6);
    dashed.y += 25;
    dashed.xTo = dashed.x + 100;
    dashed.yTo = dashed.y;
    dashed.thickness = 2.0f;
    dashed.drawPx = 8;
    dashed.skipPx = 4;
    draws.push_back (dashed);
    captionUnder (cell (4, 1), "DashLine");

    auto bevel = draw (Kind::bevLine, cell (5, 1), 0xff7a7f8a);
    bevel.y += 22;
    bevel.xTo = bevel.x + 100;
    bevel.yTo = bevel.y + 6;
    draws.push_back (bevel);
    captionUnder (cell (5, 1), "BevLine");

    // Widened to 210 px so that it spans two cells.
    auto words = text (cell (6, 1).withWidth (210), "Text: left, centred, cut with an ellipsis when it is too long");
    words.fontSize = 15.0f;
    draws.push_back (words);
    captionUnder (cell (6, 1), "Text");

    // An empty rectangle, placed last in the list.
    auto panel = draw (Kind::fill, {}, 0x10ffffff);  // a faint wash over everything, last
    draws.push_back (panel);

    image->setDrawConfigs (draws);
    keep (std::move (image), area, {});
}

void ControlGallery::addKeyboard (int top)
{
    // The ranges set here match the caption text: 12 keyswitch keys, 37 play keys, and two keys
    // each for genre, style and part.
    captions.push_back ({ { 10, top - 20, 800, 16 },
                          "Key range keyboard: keyswitches (blue) 24-35, play range (green) 36-72, pattern keys: pattern, mute, stop, genre, style, part" });
    for (int key = 24; key <= 35; ++key)
        keyMap.setFlags (key, MidiKeyMap::keyswitchRange);
    for (int key = 36; key <= 72; ++key)
        keyMap.setFlags (key, MidiKeyMap::playRange);
    const std::pair<int, MidiKeyMap::Flag> roles[] = { { 84, MidiKeyMap::patternKey }, { 85, MidiKeyMap::muteKey }, { 86, MidiKeyMap::stopKey }, { 87, MidiKeyMap::genreKey }, { 88, MidiKeyMap::genreKey }, { 89, MidiKeyMap::styleKey }, { 90, MidiKeyMap::styleKey }, { 91, MidiKeyMap::partKey }, { 92, MidiKeyMap::partKey } };
    for (auto [key, flag] : roles)
        keyMap.setFlags (key, flag);
    // Holds note 48 on channel 1 so the keyboard shows a pressed key.
    keyboardState.noteOn (1, 48, 1.0f);

    auto keyboard = std::make_unique<ParameterKeyRangeMidiKeyboardComponent> (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard,
                                                                              timer, *parameters.plRangeShift, *parameters.ksRangeShift);
    keyboard->setLookAndFeel (&defaultLook);
    keyboard->connectKeyMap (&keyMap);
    // Covers every flagged key from 24 to 92.
    keyboard->setAvailableRange (21, 96);
    keyboard->setKeyWidth (26.0f);
    keyboard->setScrollButtonsVisible (false);
    keep (std::move (keyboard), { 10, top, width - 20, 90 }, {});
}

void ControlGallery::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
    g.setColour (juce::Colour (0xffc8c8d0));
    g.setFont (juce::Font (editorTypefaceName, 12.0f, juce::Font::plain));
    // Captions are truncated with an ellipsis rather than wrapped.
    for (const auto& caption : captions)
        g.drawText (caption.text, caption.area,
                    caption.area.getHeight() > captionHeight ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

juce::Image ControlGallery::render()
{
    // A transparent image at the component's size. paintEntireComponent paints the page and then
    // every child over it; false keeps each component's alpha.
    juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics g (image);
    paintEntireComponent (g, false);
    return image;
}
