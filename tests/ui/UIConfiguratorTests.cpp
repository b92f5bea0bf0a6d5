/*
 * Feeds small XML documents to UIConfigurator and checks the layouts and messages it produces.
 * readLayouts parses text with juce::parseXML and hands the root to readUIConfigurations, keeping
 * the result and its ErrorInfo together. singleLayout expects exactly one layout. A table of
 * message cases checks what is reported and what is silently skipped. The other tests pin
 * defaults, duplicate handling, case rules, element and draw lookups, the tabs walk, colour
 * parsing, look-and-feels and InstrumentLookAndFeel's own colours.
 */
#include "ui/UIConfigurator.h"

#include "support/MessageCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using quorvane::test::MessageCase;
using quorvane::test::Messages;
using quorvane::test::messagesOf;

struct ReadResult
{
    // Null when readUIConfigurations returns nothing, as it does for a null root.
    std::unique_ptr<UIConfigurations> set;
    ErrorInfo errors;
};

ReadResult readLayouts (const std::string& text)
{
    ReadResult result;
    // A malformed test document fails the test but still passes a null root on, so the message
    // checks that follow also run.
    auto root = juce::parseXML (juce::String (text));
    EXPECT_NE (root, nullptr) << "test document is not well-formed: " << text;
    result.set = UIConfigurator::readUIConfigurations (root.get(), nullptr, result.errors);
    return result;
}

// Reads a single-layout document and returns its one layout.
const UIConfiguration& singleLayout (const ReadResult& result)
{
    EXPECT_EQ (result.set->size(), 1u);
    // The first entry of getAll holds a pointer to the layout in its second member.
    return *result.set->getAll().begin()->second;
}

//==============================================================================
class LayoutMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P (LayoutMessages, ReportsExactlyTheseMessages)
{
    // An empty expected list requires no message at all.
    const auto result = readLayouts (GetParam().document);
    EXPECT_EQ (messagesOf (result.errors), GetParam().expected);
}

// Tag names match without regard to case (lookandfeel and ELEMENT are accepted), but attribute
// names and draw type words do not. Name leaves an element unnamed, and fillRect is rejected while
// FillRect is read. A Page under a versioned root and a Look inside LookAndFeels are each reported
// by tag name.
INSTANTIATE_TEST_SUITE_P (
    Layout, LayoutMessages,
    ::testing::Values (
        MessageCase { "stray child of a versioned root", "<UI version=\"1.0\"><Patch name=\"a\"/><Page/></UI>", { "<UI> XML expected <Patch>, got:Page" } },
        MessageCase { "stray child of LookAndFeels", "<UI><LookAndFeels><Look/><lookandfeel/></LookAndFeels></UI>", { "<UI> XML expected <LookAndFeel>, got:Look" } },
        MessageCase { "element without name; Name is not name", "<UI><Element Name=\"Gain\"/><Element name=\"\"/></UI>", { "<UI> XML Element has empty name !", "<UI> XML Element has empty name !" } },
        MessageCase { "draw type words are case-sensitive", "<UI><Draw type=\"fillRect\"/><Draw/><Draw type=\"FillRect\"/></UI>", { "<Draw> Draw element has invalid type: fillRect", "<Draw> Draw element has invalid type: " } },
        MessageCase { "unknown children are ignored", "<UI><Knob name=\"x\"/><ELEMENT name=\"ok\"/></UI>", {} }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

TEST (LayoutDocumentFile, FileLevelMessages)
{
    ErrorInfo missing;
    EXPECT_EQ (UIConfigurator::loadLayoutDocument (juce::File ("/nonexistent/ui.xml"), missing), nullptr);
    EXPECT_EQ (messagesOf (missing), Messages { "ui could not be loaded from file." });

    juce::TemporaryFile file (".xml");
    // A root named Ui loads through loadLayoutDocument without any message and keeps its
    // attributes.
    ASSERT_TRUE (file.getFile().replaceWithText ("<Ui w=\"10\"/>"));
    ErrorInfo fine;
    const auto root = UIConfigurator::loadLayoutDocument (file.getFile(), fine);
    ASSERT_NE (root, nullptr);
    EXPECT_FALSE (fine.error);
    EXPECT_EQ (root->getIntAttribute ("w"), 10);

    // Malformed markup, a root of another name and empty text all give the same single message
    // from parseLayoutDocument.
    for (auto* text : { "<UI><Element></UI>", "<Instrument/>", "" })
    {
        ErrorInfo errors;
        EXPECT_EQ (UIConfigurator::parseLayoutDocument (text, errors), nullptr) << text;
        EXPECT_EQ (messagesOf (errors), Messages { "ui.xml has no UI tag." }) << text;
    }

    ErrorInfo none;
    // A null root yields null and one message; the leading number is part of the expected text.
    EXPECT_EQ (UIConfigurator::readUIConfigurations (nullptr, nullptr, none), nullptr);
    EXPECT_EQ (messagesOf (none), Messages { "1632660841: No UI configuration available in bin." });
}

//==============================================================================
TEST (LayoutDocument, UnversionedRootIsOneLayoutWithDefaults)
{
    // Without a version attribute the root is one layout named standard with 640 x 400 defaults,
    // and its Patch child is not read as a layout.
    const auto result = readLayouts ("<ui><Patch name=\"ignored\"/></ui>");
    ASSERT_FALSE (result.errors.error);
    const auto& layout = singleLayout (result);
    EXPECT_EQ (layout.name, "standard");
    EXPECT_EQ (layout.background, "background");
    EXPECT_EQ (layout.width, 640);
    EXPECT_EQ (layout.height, 400);
    EXPECT_TRUE (layout.showBackground);
    EXPECT_FALSE (layout.showReloadPatchesButton);
    EXPECT_FALSE (layout.showReloadUIButton);
    // The lookup returns the stored layout itself, as the pointer comparison shows.
    EXPECT_EQ (result.set->getUIConfiguration ("standard"), &layout);
}

TEST (LayoutDocument, VersionedRootKeepsFirstOfDuplicateLayoutsAndFallsBackToFirstByName)
{
    // The PATCH sharing the name Strings is dropped, so Strings keeps w 800. The values no and yes
    // are read as booleans.
    const auto result = readLayouts (R"(<UI version="1.0">
        <Patch name="Strings" w="800" h="500" showBackground="no" showReloadUIButton="yes" background="bg2"/>
        <PATCH name="Strings" w="100"/><Patch name="Brass"/></UI>)");
    ASSERT_FALSE (result.errors.error);
    ASSERT_EQ (result.set->size(), 2u);
    const auto* strings = result.set->getUIConfiguration ("Strings");
    ASSERT_NE (strings, nullptr);
    EXPECT_EQ (strings->width, 800);
    EXPECT_EQ (strings->height, 500);
    EXPECT_FALSE (strings->showBackground);
    EXPECT_TRUE (strings->showReloadUIButton);
    EXPECT_EQ (strings->background, "bg2");

    // An unknown or differently cased name falls back to the first layout by name order, and Brass
    // sorts before Strings.
    EXPECT_EQ (result.set->getUIConfiguration ("No such patch")->name, "Brass");
    EXPECT_EQ (result.set->getUIConfiguration ("strings")->name, "Brass");  // names are case-sensitive
    // An empty set has nothing to fall back to.
    EXPECT_EQ (UIConfigurations().getUIConfiguration ("Brass"), nullptr);
}

TEST (LayoutDocument, ElementsAndTheirLookups)
{
    // Both elements named Gain are kept, unlike duplicate layouts.
    const auto result = readLayouts (R"(<UI>
        <Element name="Gain"/>
        <element name="Gain" visible="true" x="10" y="20" w="30" h="40" sizeX="5" sizeY="6" lookAndFeel="warm"
                 param="Go" showTextBox="1" tab="Mix"/>
        <Element name="Pan" visible="false"/></UI>)");
    ASSERT_FALSE (result.errors.error);
    const auto& layout = singleLayout (result);
    ASSERT_EQ (layout.elements.size(), 3u);

    // getElementConfig returns the first Gain, which has every coordinate -1 and is not visible.
    // getElementConfigIfVisible passes over it to the second.
    const auto* first = layout.getElementConfig ("Gain");
    ASSERT_EQ (first, &layout.elements[0]);
    EXPECT_EQ (std::vector<int> ({ first->x, first->y, first->w, first->h, first->sizeX, first->sizeY }),
               std::vector<int> (6, -1));
    EXPECT_FALSE (first->visible);

    const auto* visible = layout.getElementConfigIfVisible ("Gain");
    ASSERT_EQ (visible, &layout.elements[1]);
    EXPECT_EQ (std::vector<int> ({ visible->x, visible->y, visible->w, visible->h, visible->sizeX, visible->sizeY }),
               std::vector<int> ({ 10, 20, 30, 40, 5, 6 }));
    EXPECT_EQ (visible->lookAndFeel, "warm");
    EXPECT_EQ (visible->param, "Go");
    EXPECT_TRUE (visible->showTextBox);
    EXPECT_EQ (visible->tab, "Mix");

    EXPECT_EQ (layout.getElementConfigIfVisible ("Pan"), nullptr);
    EXPECT_EQ (layout.getElementConfig ("gain"), nullptr);
}

TEST (LayoutDocument, DrawsWithDefaultsFillKindsAndTabs)
{
    const auto result = readLayouts (R"(<UI>
        <Draw type="FillRect" fill="Sparkle"/>
        <draw type="Line" tab="Mix" x="1" y="2" xTo="3" yTo="4" thickness="2.5" colour="ff102030" fill="HGradient"/>
        <Draw type="Text" text="Hi" fontSize="20" cornerSize="3" drawPx="7" skipPx="8" gx="1" gy="2" gxTo="3" gyTo="4"
              colourTo="80ffffff"/></UI>)");
    ASSERT_FALSE (result.errors.error);
    const auto& layout = singleLayout (result);

    // Draws without a tab attribute are returned for the empty tab name, in document order.
    const auto background = layout.getDrawConfigsForTab ("");
    ASSERT_EQ (background.size(), 2u);
    EXPECT_EQ (background[0].kind, UIDrawConfiguration::Kind::fillRect);
    // A fill word of Sparkle reads as none without any message. Fields left unset keep the
    // defaults of white, thickness 1 and x -1.
    EXPECT_EQ (background[0].fill, UIDrawConfiguration::Fill::none);
    EXPECT_EQ (background[0].colour, juce::Colour (0xffffffff));
    EXPECT_FLOAT_EQ (background[0].thickness, 1.0f);
    EXPECT_EQ (background[0].x, -1);

    EXPECT_EQ (background[1].kind, UIDrawConfiguration::Kind::text);
    // The Text draw has no fill attribute and reads as solid.
    EXPECT_EQ (background[1].fill, UIDrawConfiguration::Fill::solid);
    EXPECT_EQ (background[1].text, "Hi");
    EXPECT_FLOAT_EQ (background[1].fontSize, 20.0f);
    EXPECT_FLOAT_EQ (background[1].cornerSize, 3.0f);
    EXPECT_EQ (std::vector<int> ({ background[1].drawPx, background[1].skipPx, background[1].gx, background[1].gy,
                                   background[1].gxTo, background[1].gyTo }),
               std::vector<int> ({ 7, 8, 1, 2, 3, 4 }));
    EXPECT_EQ (background[1].colourTo, juce::Colour (0x80ffffff));

    const auto mix = layout.getDrawConfigsForTab ("Mix");
    ASSERT_EQ (mix.size(), 1u);
    EXPECT_EQ (mix[0].kind, UIDrawConfiguration::Kind::line);
    EXPECT_EQ (mix[0].fill, UIDrawConfiguration::Fill::hGradient);
    EXPECT_EQ (std::vector<int> ({ mix[0].x, mix[0].y, mix[0].xTo, mix[0].yTo }), std::vector<int> ({ 1, 2, 3, 4 }));
    EXPECT_FLOAT_EQ (mix[0].thickness, 2.5f);
    EXPECT_EQ (mix[0].colour, juce::Colour (0xff102030));
}

TEST (LayoutDocument, TabsWalkStopsAtFirstOtherChild)
{
    // Tab children are collected until the first child that is not a Tab, so Late, after the
    // Element, is not read.
    const auto result = readLayouts (R"(<UI><TABS x="5" y="6" w="300" h="20" visible="1">
        <Tab name="Main"/><tab name="Mix"/><Element name="x"/><Tab name="Late"/></TABS></UI>)");
    ASSERT_FALSE (result.errors.error);
    const auto& tabs = singleLayout (result).tabs;
    EXPECT_EQ (tabs.names, (juce::StringArray { "Main", "Mix" }));
    EXPECT_EQ (std::vector<int> ({ tabs.x, tabs.y, tabs.w, tabs.h }), std::vector<int> ({ 5, 6, 300, 20 }));
    EXPECT_TRUE (tabs.visible);
    EXPECT_TRUE (singleLayout (result).elements.empty());  // elements inside Tabs are not layout elements
}

TEST (LayoutDocument, ColourSyntax)
{
    const std::pair<const char*, juce::uint32> cases[] = {
        { "0xff102030", 0xff102030 },  // prefix optional
        { "ff102030", 0xff102030 },
        { "102030", 0x00102030 },        // six digits: alpha 0, fully transparent
        { "#FF-10-20-30", 0xff102030 },  // non-hex characters are ignored
        { "12ff102030", 0xff102030 },    // of more than eight digits the last eight count
        { "", 0 },
    };
    for (auto& [text, argb] : cases)
        EXPECT_EQ (UIConfigurator::parseColour (text).getARGB(), argb) << text;
}

TEST (LayoutDocument, LookAndFeelsStartFromInstrumentColoursAndLaterNamesakesReplace)
{
    // size 2 below counts default and one warm: the second warm replaces the first rather than
    // merging with it.
    const auto result = readLayouts (R"(<UI><LookAndFeels>
        <LookAndFeel name="warm" SliderFillColour="ff010203"/>
        <LookAndFeel name="warm" SliderThumbColour="102030" comboBoxBackgroundColour="0xff0a0b0c"
                     textBoxHighlightedTextColour="ff111111"/>
        <LookAndFeel/></LookAndFeels></UI>)");
    ASSERT_FALSE (result.errors.error);
    const auto& layout = singleLayout (result);
    EXPECT_EQ (layout.lookAndFeels.size(), 2u);
    ASSERT_NE (layout.getLookAndFeel ("default"), nullptr);
    // Look-and-feel names are case-sensitive.
    EXPECT_EQ (layout.getLookAndFeel ("Warm"), nullptr);

    const auto* warm = layout.getLookAndFeel ("warm");
    ASSERT_NE (warm, nullptr);
    // This is InstrumentLookAndFeel's own rotary fill (see the next test), so the first warm's
    // SliderFillColour did not carry over.
    EXPECT_EQ (warm->findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffd5703a));
    // Six hex digits give alpha 0, as in ColourSyntax.
    EXPECT_EQ (warm->findColour (juce::Slider::thumbColourId), juce::Colour (0x00102030));
    EXPECT_EQ (warm->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff0a0b0c));
    EXPECT_EQ (warm->findColour (juce::TextEditor::highlightedTextColourId), juce::Colour (0xff111111));
}

TEST (InstrumentLookAndFeelColours, SchemeAndSliderColours)
{
    InstrumentLookAndFeel lookAndFeel;
    // Pins the default scheme and widget colours; the slider entries here are also the starting
    // colours that custom LookAndFeel entries build on.
    const auto& scheme = lookAndFeel.getCurrentColourScheme();
    using Ui = juce::LookAndFeel_V4::ColourScheme::UIColour;
    const std::pair<Ui, juce::uint32> schemeColours[] = {
        { Ui::windowBackground, 0xff2f2f3a },
        { Ui::widgetBackground, 0xff191926 },
        { Ui::menuBackground, 0xffd0d0d0 },
        { Ui::outline, 0xff66667c },
        { Ui::defaultText, 0xc8ffffff },
        { Ui::defaultFill, 0xffd8d8d8 },
        { Ui::highlightedText, 0xffffffff },
        { Ui::highlightedFill, 0xff606073 },
        { Ui::menuText, 0xff000000 },
    };
    for (auto& [colour, argb] : schemeColours)
        EXPECT_EQ (scheme.getUIColour (colour).getARGB(), argb) << (int) colour;

    const std::pair<int, juce::uint32> colours[] = {
        { juce::Slider::rotarySliderFillColourId, 0xffd5703a },
        { juce::Slider::rotarySliderOutlineColourId, 0xff6c391d },
        { juce::Slider::thumbColourId, 0xffefcab6 },
        { juce::Slider::backgroundColourId, 0xff6c391d },
        { juce::Slider::trackColourId, 0xffd5703a },
        { juce::TabbedComponent::backgroundColourId, 0x00ffffff },
        { juce::TabbedComponent::outlineColourId, 0x40404040 },
        { juce::ComboBox::backgroundColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xffd3d3d3 },
        { juce::ComboBox::arrowColourId, 0xffd3d3d3 },
    };
    for (auto& [id, argb] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << std::hex << id;
}
}  // namespace
