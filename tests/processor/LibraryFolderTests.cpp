/*
 * Tests how InstrumentLibrary::resolveLibraryFolder picks the library folder from a Locations
 * value (plug-in folder, documents folder, third member left empty), and how Locations finds the
 * plug-in folder and the user documents folder. A bins folder beside the plug-in wins. Otherwise
 * the maker and product folders under documents are used or created, and each failure leaves
 * exactly one message in ErrorInfo and returns an empty File. TemporaryFolder gives every case a
 * fresh tree, and ScopedEnvironment swaps HOME and XDG_DOCUMENTS_DIR around the documents-folder
 * lookup.
 */
#include "bins/InstrumentLibrary.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using quorvane::test::TemporaryFolder;

namespace
{
// Holds both outputs so that one case can check the folder and the messages together.
struct Resolved
{
    juce::File folder;
    ErrorInfo errors;
};

Resolved resolve (const TemporaryFolder& root)
{
    Resolved result;
    // The Locations are children of root that need not exist. Only a test's own setup creates
    // them, so each case controls exactly which entries are present.
    result.folder = InstrumentLibrary::resolveLibraryFolder ({ root.child ("plugin"), root.child ("Documents"), {} }, result.errors);
    return result;
}
}  // namespace

TEST (LibraryFolder, binsFolderBesideThePluginWinsAndLeavesDocumentsAlone)
{
    TemporaryFolder root;
    root.child ("plugin/QuorvaneBins").createDirectory();
    root.child ("Documents").createDirectory();

    auto result = resolve (root);
    EXPECT_FALSE (result.errors.error);
    EXPECT_EQ (result.folder, root.child ("plugin/QuorvaneBins"));
    // A bins folder beside the plug-in ends the search: nothing is created under Documents.
    EXPECT_FALSE (root.child ("Documents/Glimmerack").exists());
}

TEST (LibraryFolder, createsMakerAndProductFoldersWithoutAMessage)
{
    TemporaryFolder root;
    root.child ("Documents").createDirectory();

    auto result = resolve (root);
    EXPECT_FALSE (result.errors.error);
    // Creating both folders adds no message at all, not even an informational one.
    EXPECT_TRUE (result.errors.messages.isEmpty());
    EXPECT_EQ (result.folder, root.child ("Documents/Glimmerack/Quorvane"));
    EXPECT_TRUE (result.folder.isDirectory());
}

TEST (LibraryFolder, failuresGiveTheirMessagesAndNoFolder)
{
    struct Case
    {
        const char* name;
        std::function<void (const TemporaryFolder&)> prepare;
        const char* message;
        bool productCreated;
    };
    // In every case the product folder must not end up a directory. Unlike the test above, where
    // neither folder exists and both get created, an existing maker folder without a product
    // folder is an error and the product folder is not created.
    const Case cases[] = {
        { "no documents folder", [] (auto&) {},
          "1632663600: User documents folder does not exist. Please create it.", false },
        { "documents is a file", [] (auto& r) { r.child ("Documents").create(); },
          "1632663600: User documents folder does not exist. Please create it.", false },
        { "maker entry is a file",
          [] (auto& r) {
              r.child ("Documents").createDirectory();
              r.child ("Documents/Glimmerack").create();
          },
          "1632663597: Documents/Glimmerack is not a folder !", false },
        { "maker folder without product folder",
          [] (auto& r) { r.child ("Documents/Glimmerack").createDirectory(); },
          "1632663596: Documents/Glimmerack/Quorvane does not exist or is not a folder !", false },
        { "product entry is a file",
          [] (auto& r) {
              r.child ("Documents/Glimmerack").createDirectory();
              r.child ("Documents/Glimmerack/Quorvane").create();
          },
          "1632663596: Documents/Glimmerack/Quorvane does not exist or is not a folder !", false },
    };

    for (auto& c : cases)
    {
        TemporaryFolder root;
        c.prepare (root);
        auto result = resolve (root);
        EXPECT_TRUE (result.errors.error) << c.name;
        // Comparing whole arrays shows that each failure gives exactly one message.
        EXPECT_EQ (result.errors.messages, juce::StringArray { c.message }) << c.name;
        EXPECT_EQ (result.folder, juce::File()) << c.name;
        EXPECT_FALSE (root.child ("Documents/Glimmerack/Quorvane").isDirectory()) << c.name;
    }
}

TEST (LibraryFolder, aMakerFolderThatCannotBeCreatedIsReported)
{
    // A folder of the kernel's process file system: it exists, but nothing can be created in it,
    // not even by root.
    juce::File procFolder ("/proc/self");
    // Only systems with a mounted /proc can supply a folder that exists but refuses new entries.
    if (! procFolder.isDirectory())
        GTEST_SKIP() << "no /proc file system";

    ErrorInfo errors;
    // An empty plug-in folder means no bins folder can sit beside it, so resolution goes straight
    // on to the documents path, here /proc/self.
    auto folder = InstrumentLibrary::resolveLibraryFolder ({ juce::File(), procFolder, {} }, errors);
    EXPECT_EQ (folder, juce::File());
    EXPECT_EQ (errors.messages, juce::StringArray { "1632663598: Failed to create Documemts/Glimmerack folder." });
}

// Hosts scan the folders that hold bundles, never the inside of a bundle: the plug-in's own folder is
// the bundle itself, so a library kept there stays out of every plug-in scan.
TEST (LibraryFolder, thePluginsOwnFolderIsItsBundleOrTheStandalonesFolder)
{
    // An LV2 binary sits directly in its bundle, so the bundle is its parent. A VST3 binary sits
    // under Contents/<architecture>, so the .vst3 bundle is three levels up. A standalone binary's
    // own folder is used as it is.
    const struct
    {
        const char* binary;
        const char* folder;
    } cases[] = {
        { "/home/u/.lv2/Quorvane.lv2/Quorvane.so", "/home/u/.lv2/Quorvane.lv2" },
        { "/home/u/.vst3/Quorvane.vst3/Contents/x86_64-linux/Quorvane.so", "/home/u/.vst3/Quorvane.vst3" },
        { "/opt/quorvane/Standalone/Quorvane", "/opt/quorvane/Standalone" },
    };
    for (auto& c : cases)
        EXPECT_EQ (InstrumentLibrary::Locations::pluginFolderOf (juce::File (c.binary)), juce::File (c.folder)) << c.binary;
}

namespace
{
// Sets an environment variable for one test and restores the previous value.
class ScopedEnvironment
{
public:
    // Copies the old value into a std::string before changing anything, since setenv may
    // invalidate the pointer getenv returned. A null value unsets the variable. Only the name
    // pointer is kept, so the name must outlive the object; string literals do.
    ScopedEnvironment (const char* name, const char* value) : variable (name)
    {
        if (auto* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }
    // Restores the exact prior state, unsetting the variable if it was absent, so nested scopes
    // leave HOME and XDG_DOCUMENTS_DIR as they found them.
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (variable, previous->c_str(), 1);
        else
            unsetenv (variable);
    }

private:
    const char* variable;
    std::optional<std::string> previous;
};
}  // namespace

TEST (LibraryFolder, documentsFolderComesFromTheEnvironmentBeforeTheUserDirsFile)
{
    TemporaryFolder home;
    home.child ("FromFile").createDirectory();
    // The file holds a literal $HOME placeholder. The lookup is expected to expand it against the
    // HOME variable set below, giving home/FromFile.
    home.child (".config/user-dirs.dirs").create();
    home.child (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/FromFile\"\n");
    const ScopedEnvironment homeVariable ("HOME", home.get().getFullPathName().toRawUTF8());

    {
        const ScopedEnvironment documents ("XDG_DOCUMENTS_DIR", home.child ("FromEnvironment").getFullPathName().toRawUTF8());
        EXPECT_EQ (InstrumentLibrary::Locations::userDocumentsFolder(), home.child ("FromEnvironment"));
    }
    {
        const ScopedEnvironment documents ("XDG_DOCUMENTS_DIR", nullptr);
        EXPECT_EQ (InstrumentLibrary::Locations::userDocumentsFolder(), home.child ("FromFile"));
    }
    {
        // A relative XDG_DOCUMENTS_DIR is expected to be ignored, so the lookup falls back to the
        // user-dirs file.
        const ScopedEnvironment documents ("XDG_DOCUMENTS_DIR", "relative/path");
        EXPECT_EQ (InstrumentLibrary::Locations::userDocumentsFolder(), home.child ("FromFile"));
    }
}
