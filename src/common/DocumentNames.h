#pragma once

// The element and attribute names that a document reader knows are declared once, as a list macro of
// X (name) entries per document. The list gives the reader its constants (X = QUORVANE_NAME_CONSTANT:
// `constexpr char name[] = "name"`) and `quorvane-bin check` the complete lists (X = QUORVANE_NAME_TEXT),
// so a name the reader reads is always a name that check knows.
#define QUORVANE_NAME_CONSTANT(name) inline constexpr char name[] = #name;
#define QUORVANE_NAME_TEXT(name) #name,
