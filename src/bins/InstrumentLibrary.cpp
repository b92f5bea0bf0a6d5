/*
 * Finds the library folder and lists the bins in it. resolveLibraryFolder picks the folder: an
 * explicit one, else a bins folder beside the plug-in, else a maker/product folder under the
 * documents folder. scanLibraryFolder reads each bin's metadata into an Instrument and appends it,
 * and entriesToShow and findByName only read that list.
 */
#include "InstrumentLibrary.h"

#include "FileAccessHelpers.h"
#include "SampleBin.h"

namespace
{
constexpr auto pluginBinsFolderName = "QuorvaneBins";
constexpr auto makerFolderName = "Glimmerack";
constexpr auto productFolderName = "Quorvane";
}  // namespace

juce::File InstrumentLibrary::Locations::pluginFolderOf (const juce::File& binary)
{
    // Walks up from the binary's folder and stops before the root. For
    // /p/Name.vst3/Contents/x86_64-linux/Name.so it passes x86_64-linux and Contents and returns
    // Name.vst3.
    for (auto folder = binary.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
        if (folder.hasFileExtension ("vst3;lv2;component;vst"))
            return folder;
    return binary.getParentDirectory();
}

juce::File InstrumentLibrary::Locations::userDocumentsFolder()
{
    // JUCE reads only ~/.config/user-dirs.dirs; a value set in the environment comes first.
    auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {}).trim();
    if (juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

InstrumentLibrary::Locations InstrumentLibrary::Locations::ofThisProcess()
{
    return { pluginFolderOf (juce::File::getSpecialLocation (juce::File::currentApplicationFile)), userDocumentsFolder() };
}

juce::File InstrumentLibrary::resolveLibraryFolder (const Locations& locations, ErrorInfo& errors)
{
    // An explicit library folder is returned as given, without checking that it exists.
    if (locations.libraryFolder != juce::File())
        return locations.libraryFolder;

    auto besidePlugin = locations.pluginFolder.getChildFile (pluginBinsFolderName);
    // The folder beside the plug-in is used only when it already is a directory; it is never
    // created.
    if (locations.pluginFolder != juce::File() && besidePlugin.isDirectory())
        return besidePlugin;

    auto documents = locations.documentsFolder;
    if (documents == juce::File() || ! documents.isDirectory())
    {
        errors.add (1632663600, "User documents folder does not exist. Please create it.");
        return {};
    }

    auto maker = documents.getChildFile (makerFolderName);
    auto product = maker.getChildFile (productFolderName);
    // An existing maker folder is taken as set up, so a missing product folder inside it is
    // reported, not created. Both folders are created only when the maker folder is absent.
    if (maker.exists())
    {
        if (! maker.isDirectory())
        {
            errors.add (1632663597, "Documents/Glimmerack is not a folder !");
            return {};
        }
        if (! product.isDirectory())
        {
            errors.add (1632663596, "Documents/Glimmerack/Quorvane does not exist or is not a folder !");
            return {};
        }
        return product;
    }

    maker.createDirectory();
    if (! maker.isDirectory())
    {
        errors.add (1632663598, "Failed to create Documemts/Glimmerack folder.");
        return {};
    }
    product.createDirectory();
    if (! product.isDirectory())
    {
        errors.add (1632663599, "Failed to create Documemts/Glimmerack/Quorvane folder.");
        return {};
    }
    return product;
}

void InstrumentLibrary::scanLibraryFolder (const juce::File& libraryFolder, ErrorInfo& errors)
{
    if (! libraryFolder.isDirectory())
        return;

    // The search does not descend into linked folders, which may lead anywhere (a link to a system
    // folder made the scan walk all of it); a linked bin file or bin folder is still listed. Only
    // regular files are opened: a named pipe called *.bin blocks whoever opens it.
    for (auto& file : libraryFolder.findChildFiles (juce::File::findFiles, true, "*.bin", juce::File::FollowSymlinks::no))
    {
        if (! FileAccessHelpers::isRegularFile (file))
            continue;
        // A fresh bin and record for each file, so nothing read from one bin carries into the
        // next. The third argument is false here for *.bin files and true below for BIN_* folders.
        SampleBin bin;
        Instrument instrument;
        if (bin.readLibraryMetaData (file.getFullPathName(), instrument, false, errors))
            addAvailableInstrumentBin (instrument, errors);
    }

    for (auto& folder : libraryFolder.findChildFiles (juce::File::findDirectories, true, "BIN_*", juce::File::FollowSymlinks::no))
    {
        SampleBin bin;
        Instrument instrument;
        if (bin.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors))
        {
            // The "*" is added after the metadata is read, so the name read from the bin never
            // carries it.
            instrument.name = "*" + instrument.name;
            addAvailableInstrumentBin (instrument, errors);
        }
    }
}

void InstrumentLibrary::addAvailableInstrumentBin (const Instrument& instrument, ErrorInfo&)
{
    instruments.push_back (instrument);
}

std::vector<size_t> InstrumentLibrary::entriesToShow() const
{
    const auto plainName = [] (const Instrument& instrument) {
        return instrument.isFolder && instrument.name.startsWith ("*") ? instrument.name.substring (1) : instrument.name;
    };
    std::vector<size_t> shown;
    juce::StringArray namesShown;  // parallel to shown
    for (size_t i = 0; i < instruments.size(); ++i)
    {
        // With [*A folder, B, A packed] the plain names are A, B, A. The packed A at index 2
        // replaces the folder at position 0, giving [2, 1], so a name keeps the place of its first
        // appearance.
        const auto position = namesShown.indexOf (plainName (instruments[i]));
        if (position < 0)
        {
            namesShown.add (plainName (instruments[i]));
            shown.push_back (i);
        }
        else if (instruments[shown[(size_t) position]].isFolder && ! instruments[i].isFolder)
        {
            // Only a folder is displaced, and only by a packed bin with its name; between two
            // packed bins or two folders the earlier one stays.
            shown[(size_t) position] = i;
        }
    }
    return shown;
}

const Instrument* InstrumentLibrary::findByName (const juce::String& name) const
{
    // Compares the full name, so a folder matches only when the name includes its "*".
    for (auto& instrument : instruments)
        if (instrument.name == name)
            return &instrument;
    return nullptr;
}
