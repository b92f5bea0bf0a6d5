#pragma once

#include "common/DocumentNames.h"

// The element (tag) and attribute names of the metadata document, the only names its reader reads.
// clang-format off
#define QUORVANE_META_TAGS(X) \
    X (Instrument) X (Manufacturer) X (Meta) X (Properties) X (SubType) X (Type) X (Version)

#define QUORVANE_META_ATTRIBUTES(X) \
    X (playsPatterns)
// clang-format on

namespace MetaDocumentNames
{
namespace Tag
{
    QUORVANE_META_TAGS (QUORVANE_NAME_CONSTANT)
}
namespace Attribute
{
    QUORVANE_META_ATTRIBUTES (QUORVANE_NAME_CONSTANT)
}
inline constexpr const char* tags[] = { QUORVANE_META_TAGS (QUORVANE_NAME_TEXT) };
inline constexpr const char* attributes[] = { QUORVANE_META_ATTRIBUTES (QUORVANE_NAME_TEXT) };
}  // namespace MetaDocumentNames
