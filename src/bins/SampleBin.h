#pragma once

#include "InstrumentLibrary.h"
#include "SampleBinSample.h"

#include "common/ErrorInfo.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>

// One instrument on disk, packed (a ".bin" file) or unpacked (a "BIN_" folder): its metadata, images,
// setup and layout documents and the places where its samples are stored. The samples are not decoded
// here; the loading task decodes them through BinAudioFormat.
//
// Every read happens on the message thread (the library scan, instrument loading) or in a tool; the
// loading thread afterwards reads samples through the open stream while nothing else uses the bin.
class SampleBin
{
public:
    // One chapter of a packed bin, in file order: its name and the file position of its name.
    struct Chapter
    {
        juce::String name;
        juce::int64 position = 0;
    };

    static constexpr auto magic = "VXBIN";
    static constexpr auto version_4_0_0 = "4.0.0";
    static constexpr int headerBytes = 10;
    static constexpr auto corruptedMessage = "SampleBin is corrupted !";

    SampleBin();
    ~SampleBin();

    // Message thread. Reads only what the library lists: the metadata and the icon. Fills the record,
    // including the bin's path and form; true when the metadata was read.
    bool readLibraryMetaData (const juce::String& path, Instrument& instrument, bool isFolder, ErrorInfo& errors);

    // Message thread. Reads the whole bin; afterwards isReady() tells whether the read got to the end.
    // Messages that do not stop the read (images and sample files of a folder) leave the bin ready.
    void read (const juce::String& path, bool isFolder, ErrorInfo& errors);

    // Message thread. The chapter reader of packed bins of version "4.0.0"; the stream stands anywhere.
    bool read_V4_0_0 (ErrorInfo& errors);

    // Any thread. Fills the record from the parsed metadata document; false when there is none or its
    // root is not "Meta".
    bool decode_meta_V4_0_0 (Instrument& instrument) const;

    // Accessors: any thread once the bin is read; nothing here changes after read() returns.
    bool isReady() const { return ready; }
    bool isFolder() const { return folder; }
    const juce::String& getVersion() const { return version; }
    const juce::String& getName() const { return name; }
    const juce::File& getBinFile() const { return binFile; }
    const juce::String& getFolderPath() const { return folderPath; }
    const std::vector<std::unique_ptr<SampleBinSample>>& getSamples() const { return samples; }
    // First sample whose name equals this one exactly, or null.
    SampleBinSample* getSample (const juce::String& sampleName) const;
    juce::XmlElement* getMetaRoot() const { return metaXml.get(); }
    juce::XmlElement* getSetupRoot() const { return setupXml.get(); }
    juce::XmlElement* getUIRoot() const { return uiXml.get(); }
    const juce::String& getMetaText() const { return metaText; }
    const juce::String& getSetupText() const { return setupText; }
    const juce::String& getUIText() const { return uiText; }
    const std::map<juce::String, juce::Image>& getImages() const { return images; }
    juce::InputStream* getStream() const { return stream.get(); }
    juce::AudioFormatManager& getFormatManager() { return formatManager; }
    const std::vector<Chapter>& getChapters() const { return chapters; }

    // Packed form: where the bytes of the icon and of each named image lie in the file, so that tools
    // can copy them unchanged. Empty ranges for images that the bin does not carry.
    juce::Range<juce::int64> getIconDataRange() const { return iconDataRange; }
    const std::map<juce::String, juce::Range<juce::int64>>& getImageDataRanges() const { return imageDataRanges; }

    // Message thread, while no load runs. Adds one message for each streamed sample whose stream found
    // the bin file cut short since the last call (its missing frames play as silence).
    void reportStreamingProblems (ErrorInfo& errors) const;

    // Message thread: copied from the library record when the instrument is loaded.
    bool getPlaysPatterns() const { return playsPatterns; }
    void setPlaysPatterns (bool shouldPlayPatterns) { playsPatterns = shouldPlayPatterns; }

    // Any thread. The bin's name: the file name without extension, or for a folder the folder name
    // without extension less its "BIN_" prefix (empty when nothing follows the prefix).
    static juce::String nameOf (const juce::File& bin, bool isFolder);

private:
    void reset (const juce::String& path, bool isFolder);
    bool openPackedStream (const juce::String& path, ErrorInfo& errors);
    bool readPackedHeader (ErrorInfo& errors);
    bool readImagesChapter (ErrorInfo& errors);
    bool readSamplesChapter();
    void readFolder (const juce::String& path, ErrorInfo& errors);
    void readFolderImages (ErrorInfo& errors);
    void readFolderSamples (const juce::String& path, ErrorInfo& errors);
    bool readLibraryMetaDataFromFolder (const juce::String& path, Instrument& instrument, ErrorInfo& errors);

    juce::String version;
    std::vector<std::unique_ptr<SampleBinSample>> samples;
    std::unique_ptr<juce::FileInputStream> stream;
    juce::File binFile;
    juce::String folderPath;
    juce::String name;
    juce::String metaText, setupText, uiText;
    std::unique_ptr<juce::XmlElement> metaXml, setupXml, uiXml;
    std::map<juce::String, juce::Image> images;
    juce::AudioFormatManager formatManager;
    std::vector<Chapter> chapters;
    juce::Range<juce::int64> iconDataRange;
    std::map<juce::String, juce::Range<juce::int64>> imageDataRanges;
    juce::int64 imagePixelsLeft = 0;  // what the images read so far leave of the bin's pixel budget
    bool ready = false;
    bool folder = false;
    bool playsPatterns = false;

    JUCE_DECLARE_NON_COPYABLE (SampleBin)
};
