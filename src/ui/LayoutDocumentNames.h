#pragma once

#include "common/DocumentNames.h"

// The element (tag) and attribute names of the layout document, the only names its reader reads; the
// colour attributes of a LookAndFeel among them.
// clang-format off
#define QUORVANE_LAYOUT_TAGS(X) \
    X (Draw) X (Element) X (LookAndFeel) X (LookAndFeels) X (Patch) X (Tab) X (Tabs) X (UI)

#define QUORVANE_LAYOUT_ATTRIBUTES(X) \
    X (background) X (colour) X (colourTo) X (comboBoxBackgroundColour) X (cornerSize) X (drawPx) X (fill) \
    X (fontSize) X (gx) X (gxTo) X (gy) X (gyTo) X (h) X (lookAndFeel) X (name) X (param) \
    X (popupMenuBackgroundColour) X (showBackground) X (showReloadPatchesButton) X (showReloadUIButton) \
    X (showTextBox) X (sizeX) X (sizeY) X (skipPx) X (SliderBackgroundColour) X (SliderFillColour) \
    X (SliderOutlineColour) X (SliderThumbColour) X (SliderTrackColour) X (tab) X (text) \
    X (textBoxBackgroundColour) X (textBoxFocusedOutlineColour) X (textBoxHighlightColour) \
    X (textBoxHighlightedTextColour) X (textBoxOutlineColour) X (textBoxShadowColour) X (textBoxTextColour) \
    X (textBoxTextEditBackgroundColour) X (textBoxTextEditColour) X (textButtonColour) X (thickness) X (type) \
    X (version) X (visible) X (w) X (x) X (xTo) X (y) X (yTo)
// clang-format on

namespace LayoutDocumentNames
{
namespace Tag
{
    QUORVANE_LAYOUT_TAGS (QUORVANE_NAME_CONSTANT)
}
namespace Attribute
{
    QUORVANE_LAYOUT_ATTRIBUTES (QUORVANE_NAME_CONSTANT)
}
inline constexpr const char* tags[] = { QUORVANE_LAYOUT_TAGS (QUORVANE_NAME_TEXT) };
inline constexpr const char* attributes[] = { QUORVANE_LAYOUT_ATTRIBUTES (QUORVANE_NAME_TEXT) };
}  // namespace LayoutDocumentNames
