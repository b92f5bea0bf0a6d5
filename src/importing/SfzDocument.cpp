/*
 * Turns an SFZ file into a list of regions, each a map of the opcodes that apply to it. read first
 * expands the file into one text: expand strips comments and follows #include files from the
 * opened file's folder, using a stack that catches cycles and depth. It also records #define
 * values and substitutes them into each line. parse then walks that text; each header moves a
 * level state through startHeader, and setOpcode stores each name=value at the current level. The
 * per-level maps are shared state, so a region's opcodes depend on the order of headers and
 * opcodes in the text.
 */
#include "SfzDocument.h"

namespace
{
// Removes "//" line comments and "/* */" block comments.
juce::String withoutComments (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (*p == '/' && p[1] == '/')
        {
            while (! p.isEmpty() && *p != '\n')
                ++p;
        }
        else if (*p == '/' && p[1] == '*')
        {
            p += 2;
            while (! p.isEmpty() && ! (*p == '*' && p[1] == '/'))
                ++p;
            if (! p.isEmpty())
                p += 2;
        }
        else
        {
            result << *p;
            ++p;
        }
    }
    return result;
}

bool isNameCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '$';
}

// True when an opcode name followed by "=" starts at this position.
bool startsOpcode (juce::String::CharPointerType p)
{
    // A name must touch its "=": "lokey=36" starts an opcode but "lokey =36" does not, and parse
    // reports the latter as malformed.
    if (! isNameCharacter (*p))
        return false;
    while (isNameCharacter (*p))
        ++p;
    return *p == '=';
}
}  // namespace

bool SfzDocument::read (const juce::File& sfzFile, ErrorInfo& errors)
{
    // root is kept because every #include path, at any depth, is resolved from its folder.
    root = sfzFile;
    juce::Array<juce::File> includeStack;
    std::string text;
    // The expanded text is kept as UTF-8 bytes so its size can be compared with largestText as it
    // grows.
    return expand (sfzFile, includeStack, text, errors)
           && parse (juce::String::fromUTF8 (text.data(), (int) text.size()), sfzFile, errors);
}

bool SfzDocument::expand (const juce::File& file, juce::Array<juce::File>& includeStack, std::string& text, ErrorInfo& errors)
{
    // The stack holds only the files being expanded right now, so a file may be included twice in
    // a row but never within itself; the message shows the chain, such as "a.sfz -> b.sfz ->
    // a.sfz".
    if (includeStack.contains (file))
    {
        juce::StringArray chain;
        for (auto& included : includeStack)
            chain.add (included.getFileName());
        chain.add (file.getFileName());
        errors.addUncoded ("cyclic #include: " + chain.joinIntoString (" -> "));
        return false;
    }
    // Checked before the file is opened; the opened file sits at depth 0, so at most
    // deepestInclude files are open at once.
    if (includeStack.size() >= deepestInclude)
    {
        errors.addUncoded ("#include nested deeper than " + juce::String (deepestInclude) + " files: " + file.getFullPathName());
        return false;
    }
    if (! file.existsAsFile())
    {
        // The opened file and an included one get different wording.
        errors.addUncoded ((includeStack.isEmpty() ? "missing SFZ file: " : "missing #include file: ") + file.getFullPathName());
        return false;
    }

    includeStack.add (file);
    juce::StringArray lines;
    lines.addLines (withoutComments (file.loadFileAsString()));
    for (auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWith ("#define"))
        {
            // After "#define" the name runs to the first blank or tab; the value is the trimmed
            // rest.
            auto rest = trimmed.substring (7).trim();
            const auto name = rest.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false);
            // A name needs a leading "$" and at least one more character.
            if (! name.startsWith ("$") || name.length() < 2)
            {
                errors.addUncoded ("malformed #define in " + file.getFullPathName() + ": " + trimmed);
                return false;
            }
            // The value is substituted with the defines made so far, so later uses need no second
            // pass; a "$" name defined only afterwards stays in the value as plain text.
            defines.emplace_back (name, substituteDefines (rest.substring (name.length()).trim()));
            // Defines made of defines can double the text at each step, hence a size check on
            // every value.
            if (defines.back().second.getNumBytesAsUTF8() > largestText)
            {
                errors.addUncoded ("#define grows beyond " + juce::String ((int) (largestText / (1024 * 1024))) + " MB in "
                                   + file.getFullPathName() + ": " + name);
                return false;
            }
        }
        else if (trimmed.startsWith ("#include"))
        {
            // The path is whatever lies between the first and the last double quote on the line.
            const auto path = trimmed.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
            if (path.isEmpty())
            {
                errors.addUncoded ("malformed #include in " + file.getFullPathName() + ": " + trimmed);
                return false;
            }
            // Included paths are relative to the folder of the file that was opened, not the includer.
            if (! expand (root.getParentDirectory().getChildFile (path.replaceCharacter ('\\', '/')), includeStack, text, errors))
                return false;
        }
        else
        {
            // Only ordinary lines reach the text, since #define and #include lines are consumed
            // above; each gets its defines substituted and a newline.
            text += substituteDefines (line).toStdString();
            text += '\n';
            // Checked after each line, so the text passes largestText by at most one line before
            // the read fails.
            if (text.size() > largestText)
            {
                errors.addUncoded ("SFZ text grows beyond " + juce::String ((int) (largestText / (1024 * 1024))) + " MB: "
                                   + file.getFullPathName());
                return false;
            }
        }
    }
    // Popped only on success; a failure returns at once, and the stack is not used again.
    includeStack.removeLast();
    return true;
}

juce::String SfzDocument::substituteDefines (const juce::String& line) const
{
    // Lines without "$" are returned as they are.
    if (! line.containsChar ('$'))
        return line;
    // One pass from left to right: at each "$" the longest defined name that starts there is
    // replaced by its value, which was substituted when it was defined and is not scanned again.
    const std::string text = line.toStdString();
    std::string result;
    for (size_t i = 0; i < text.size();)
    {
        const std::pair<juce::String, juce::String>* match = nullptr;
        if (text[i] == '$')
            for (auto& define : defines)
            {
                const auto name = define.first.toRawUTF8();
                const auto length = define.first.getNumBytesAsUTF8();
                // Compared as bytes at position i, and a longer name wins: with $A=1 and $AB=2,
                // "x$ABy" becomes "x2y", not "x1By".
                if (text.compare (i, length, name) == 0 && (match == nullptr || length > match->first.getNumBytesAsUTF8()))
                    match = &define;
            }
        // A "$" that starts no defined name is copied as it is.
        if (match == nullptr)
        {
            result += text[i++];
            continue;
        }
        result += match->second.toStdString();
        i += match->first.getNumBytesAsUTF8();
    }
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

bool SfzDocument::parse (const juce::String& text, const juce::File& sfzFile, ErrorInfo& errors)
{
    // The expanded text is parsed as a whole, not line by line, so headers and opcodes may share a
    // line.
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (juce::CharacterFunctions::isWhitespace (*p))
        {
            ++p;
            continue;
        }
        if (*p == '<')
        {
            juce::String header;
            // A header must close on its own line; the text between the brackets is trimmed and
            // lowercased below, so "< Region >" counts as region.
            for (++p; ! p.isEmpty() && *p != '>' && *p != '\n'; ++p)
                header << *p;
            if (*p != '>')
            {
                errors.addUncoded ("malformed SFZ header in " + sfzFile.getFullPathName() + ": <" + header);
                return false;
            }
            ++p;
            startHeader (header.trim().toLowerCase());
            continue;
        }
        if (! startsOpcode (p))
        {
            juce::String rest;
            // The message quotes at most 40 characters of the offending text.
            for (int i = 0; i < 40 && ! p.isEmpty() && *p != '\n'; ++i, ++p)
                rest << *p;
            errors.addUncoded ("malformed SFZ text in " + sfzFile.getFullPathName() + ": " + rest);
            return false;
        }
        juce::String name;
        // The loop ends at the "=" that startsOpcode found.
        while (*p != '=')
            name << *p++;
        ++p;
        // A value runs to the end of the line, a header, or the next "name=": sample paths may hold blanks.
        juce::String value;
        // For example "sample=My Kick.wav lokey=36" gives the value "My Kick.wav" and then the
        // opcode lokey; a value that holds a blank followed by "name=" is cut there, and "\r" also
        // ends it in CR LF files.
        while (! p.isEmpty() && *p != '\n' && *p != '\r' && *p != '<'
               && ! (juce::CharacterFunctions::isWhitespace (*p) && startsOpcode (p + 1)))
            value << *p++;
        // Trimmed, so blanks before a header or at the end of a line are not kept.
        setOpcode (name, value.trim());
    }
    return true;
}

void SfzDocument::startHeader (const juce::String& header)
{
    // Each header clears its own level and every level below it, so a new <global> starts without
    // the old <master> and <group> opcodes, while <control> is cleared only by another <control>.
    if (header == "control")
    {
        level = Level::control;
        control.clear();
    }
    else if (header == "global")
    {
        level = Level::global;
        global.clear();
        master.clear();
        group.clear();
    }
    else if (header == "master")
    {
        level = Level::master;
        master.clear();
        group.clear();
    }
    else if (header == "group")
    {
        level = Level::group;
        group.clear();
    }
    else if (header == "region")
    {
        level = Level::region;
        // The region starts from control and is overlaid with global, master and group in that
        // order, so the nearest level wins on a name set twice; its own opcodes, stored by
        // setOpcode afterwards, override them all.
        Opcodes region = control;
        for (auto* inherited : { &global, &master, &group })
            for (auto& [name, value] : *inherited)
                region[name] = value;
        regions.push_back (region);
    }
    else
    {
        // Opcodes under an unknown header are ignored until the next known one, and the header
        // name is counted.
        level = Level::other;
        ++otherHeaders[header];
    }
}

void SfzDocument::setOpcode (const juce::String& name, const juce::String& value)
{
    switch (level)
    {
        case Level::control: control[name] = value; break;
        case Level::global: global[name] = value; break;
        case Level::master: master[name] = value; break;
        case Level::group: group[name] = value; break;
        case Level::region: regions.back()[name] = value; break;
        // Opcodes before the first header, or under an unknown one, are discarded.
        case Level::none:
        case Level::other: break;
    }
}
