#pragma once

#include "editor/patterns/PatternTreePath.h"
#include "patterns/PatternExchangeFile.h"

#include <vector>

// What the page's actions need to know of one level of the tree (0 genres, 1 styles, 2 parts,
// 3 variants): the node type, its owner, the owner's list of them, how two of them swap places and
// how one is exchanged through a ".pxc" file. Every column of the page runs the same code over these.
template <int level>
struct PatternTreeLevel;

template <>
struct PatternTreeLevel<0>
{
    using Owner = PatternsDefinition;
    using Node = PatternGenreDefinition;
    static Owner* owner (const PatternTreePath& path) { return path.root; }
    static Node* node (const PatternTreePath& path) { return path.genre; }
    static std::vector<Node>& children (Owner& owner) { return owner.genres; }
    static void swap (Owner& owner, int first, int second) { owner.swapGenres (first, second); }
    static bool importInto (const juce::File& file, Owner& owner, ErrorInfo& errors) { return PatternExchangeFile::importGenre (file, owner, errors); }
    static bool exportTo (const Node& node, const juce::File& file) { return PatternExchangeFile::exportGenre (node, file); }
};

template <>
struct PatternTreeLevel<1>
{
    using Owner = PatternGenreDefinition;
    using Node = PatternStyleDefinition;
    static Owner* owner (const PatternTreePath& path) { return path.genre; }
    static Node* node (const PatternTreePath& path) { return path.style; }
    static std::vector<Node>& children (Owner& owner) { return owner.styles; }
    static void swap (Owner& owner, int first, int second) { owner.swapStyles (first, second); }
    static bool importInto (const juce::File& file, Owner& owner, ErrorInfo& errors) { return PatternExchangeFile::importStyle (file, owner, errors); }
    static bool exportTo (const Node& node, const juce::File& file) { return PatternExchangeFile::exportStyle (node, file); }
};

template <>
struct PatternTreeLevel<2>
{
    using Owner = PatternStyleDefinition;
    using Node = PatternPartDefinition;
    static Owner* owner (const PatternTreePath& path) { return path.style; }
    static Node* node (const PatternTreePath& path) { return path.part; }
    static std::vector<Node>& children (Owner& owner) { return owner.parts; }
    static void swap (Owner& owner, int first, int second) { owner.swapParts (first, second); }
    static bool importInto (const juce::File& file, Owner& owner, ErrorInfo& errors) { return PatternExchangeFile::importPart (file, owner, errors); }
    static bool exportTo (const Node& node, const juce::File& file) { return PatternExchangeFile::exportPart (node, file); }
};

template <>
struct PatternTreeLevel<3>
{
    using Owner = PatternPartDefinition;
    using Node = PatternVariantDefinition;
    static Owner* owner (const PatternTreePath& path) { return path.part; }
    static Node* node (const PatternTreePath& path) { return path.variant; }
    static std::vector<Node>& children (Owner& owner) { return owner.variants; }
    static void swap (Owner& owner, int first, int second) { owner.swapVariants (first, second); }
    static bool importInto (const juce::File& file, Owner& owner, ErrorInfo& errors) { return PatternExchangeFile::importVariant (file, owner, errors); }
    static bool exportTo (const Node& node, const juce::File& file) { return PatternExchangeFile::exportVariant (node, file); }
};

// Calls fn with the PatternTreeLevel of level (0..3; anything above 3 is taken as 3) and returns
// what it returns.
template <typename Fn>
decltype (auto) visitPatternTreeLevel (int level, Fn&& fn)
{
    switch (level)
    {
        case 0: return fn (PatternTreeLevel<0> {});
        case 1: return fn (PatternTreeLevel<1> {});
        case 2: return fn (PatternTreeLevel<2> {});
        default: return fn (PatternTreeLevel<3> {});
    }
}
