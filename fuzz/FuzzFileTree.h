#pragma once

// Builds a small file tree from fuzzer bytes, for the targets that read folders. The input is a list of
// records, each: one kind byte ('f' file, 'd' folder, 'l' link, 'p' named pipe), one byte N, N bytes of
// a path relative to the tree's root, two bytes (little-endian) M, then M bytes: a file's content or a
// link's target. Paths keep only letters, digits, "_", "-", "." and "/", never "..", and at most
// maxEntries records are made. A link points inside the tree (a relative target) or at "/" or
// "/usr/share" (an absolute target), so that a reader that follows links out of the tree is caught by
// the time limit, not by the tree.

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace fuzztree
{
constexpr int maxEntries = 32;

inline juce::String safePath (const uint8_t* bytes, size_t size)
{
    juce::String path;
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = (char) bytes[i];
        if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == '.' || c == '/')
            path += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
    }
    while (path.contains ("..") || path.contains ("//"))
        path = path.replace ("..", ".").replace ("//", "/");
    return path.trimCharactersAtStart ("/").trimCharactersAtEnd ("/");
}

inline juce::String linkTarget (const uint8_t* bytes, size_t size)
{
    if (size > 0 && bytes[0] == '/')
        return size > 1 && bytes[1] == 'u' ? "/usr/share" : "/";
    return safePath (bytes, size);
}

// True when no folder between root and file is a link: nothing is ever written through a link (one
// may point at "/").
inline bool staysInside (const juce::File& root, const juce::File& file)
{
    for (auto folder = file.getParentDirectory(); folder != root; folder = folder.getParentDirectory())
        if (folder.isSymbolicLink() || ! folder.isAChildOf (root))
            return false;
    return ! file.isSymbolicLink() && ! file.exists();
}

// Empties root (never following a link) and builds the tree of the records in it.
inline void build (const juce::File& root, const uint8_t* data, size_t size)
{
    root.deleteRecursively (false);
    root.createDirectory();
    size_t at = 0;
    for (int entry = 0; entry < maxEntries && at + 4 <= size; ++entry)
    {
        const auto kind = (char) data[at];
        const size_t pathLength = data[at + 1];
        at += 2;
        if (at + pathLength + 2 > size)
            return;
        const auto path = safePath (data + at, pathLength);
        at += pathLength;
        size_t contentLength = (size_t) data[at] | (size_t) data[at + 1] << 8;
        at += 2;
        contentLength = juce::jmin (contentLength, size - at);
        const auto* content = data + at;
        at += contentLength;
        if (path.isEmpty())
            continue;

        const auto target = root.getChildFile (path);
        if (! staysInside (root, target))
            continue;
        target.getParentDirectory().createDirectory();
        switch (kind)
        {
            case 'd': target.createDirectory(); break;
            case 'l':
                juce::File::createSymbolicLink (target, root.getChildFile (linkTarget (content, contentLength)).getFullPathName(), false);
                break;
            case 'p': mkfifo (target.getFullPathName().toRawUTF8(), 0600); break;
            default: target.replaceWithData (content, contentLength); break;
        }
    }
}
}  // namespace fuzztree
