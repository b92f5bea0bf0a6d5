/*
 * Checks that the MIDI key map marks the right flags on keys 0 to 127 from the container's current
 * patch and patterns, and that a rebuild racing a reader on another thread never shows a key
 * without its flags. Each test fills a DataContainer, points currentPatch at a local
 * PatchDefinition (adding patterns where needed), calls keyMap.build() and reads the result
 * through has or getFlags. keysWith and span turn flags and expected ranges into sorted key lists,
 * so a whole range is compared in one assertion.
 */
#include "processor/DataContainer.h"
#include "definitions/PatchDefinition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Scans keys in ascending order, so the list comes out sorted and matches span's output. A key
// counts whenever has reports the flag, whatever other flags it also carries.
std::vector<int> keysWith (const MidiKeyMap& map, MidiKeyMap::Flag flag)
{
    std::vector<int> keys;
    for (int key = 0; key < 128; ++key)
        if (map.has (key, flag))
            keys.push_back (key);
    return keys;
}

// Inclusive at both ends: span (36, 96) gives 61 keys. A start above the end gives an empty
// vector, which is what the "nothing" cases expect.
std::vector<int> span (int from, int to)
{
    std::vector<int> keys;
    for (int key = from; key <= to; ++key)
        keys.push_back (key);
    return keys;
}
}  // namespace

TEST (MidiKeyMap, withoutAPatchEveryKeyIsPlain)
{
    DataContainer container;
    // The flag is set by hand before build. Build without a current patch must still clear it, so
    // every key reads 0 afterwards, not only keys nobody touched.
    container.keyMap.setFlags (10, MidiKeyMap::playRange);
    container.keyMap.build();
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ (container.keyMap.getFlags (key), 0u);
}

TEST (MidiKeyMap, rangesAreClampedAndAKeyswitchRangeNeedsBothBounds)
{
    struct Case
    {
        int playFrom, playTo, ksFrom, ksTo;
        std::vector<int> play, keyswitch;
    };
    // Upper bounds above 127 are clamped to the keyboard: 120..200 marks 120..127, and 126..300
    // marks 126..127.
    const Case cases[] = {
        { 36, 96, 24, 35, span (36, 96), span (24, 35) },
        { -5, 3, -1, 10, span (0, 3), {} },  // negative play bound counts as 0; ks needs both >= 0
        { 120, 200, 126, 300, span (120, 127), span (126, 127) },
        { 50, 40, 20, 10, {}, {} },  // start above end: nothing
    };

    for (auto& c : cases)
    {
        DataContainer container;
        PatchDefinition patch;
        patch.rangeFromKey = c.playFrom;
        patch.rangeToKey = c.playTo;
        patch.keyswitchRangeFrom = c.ksFrom;
        patch.keyswitchRangeTo = c.ksTo;
        // build reads the range fields through this pointer, so they are all set before the call.
        container.currentPatch = &patch;
        container.keyMap.build();
        // The streamed bounds name the failing case in the gtest output.
        EXPECT_EQ (keysWith (container.keyMap, MidiKeyMap::playRange), c.play) << c.playFrom << ".." << c.playTo;
        EXPECT_EQ (keysWith (container.keyMap, MidiKeyMap::keyswitchRange), c.keyswitch) << c.ksFrom << ".." << c.ksTo;
    }
}

TEST (MidiKeyMap, patternKeysAreMarkedAndKeysOutsideTheKeyboardIgnored)
{
    DataContainer container;
    PatchDefinition patch;
    container.currentPatch = &patch;

    // Patterns nest genre, then style, then part, and the key at each level gets its own flag. The
    // part on key 128 lies past the keyboard and must be skipped.
    auto patterns = std::make_unique<PatternsDefinition>();
    PatternGenreDefinition genre;
    genre.key = 36;
    PatternStyleDefinition style;
    style.key = 38;
    PatternPartDefinition part;
    part.key = 40;
    PatternPartDefinition outside;
    outside.key = 128;
    style.parts = { part, outside };
    genre.styles = { style };
    patterns->genres = { genre };
    container.patterns = std::move (patterns);

    container.keyMap.build();
    auto& map = container.keyMap;
    EXPECT_EQ (map.getFlags (36), (uint32_t) MidiKeyMap::genreKey);
    EXPECT_EQ (map.getFlags (38), (uint32_t) MidiKeyMap::styleKey);
    EXPECT_EQ (map.getFlags (40), (uint32_t) MidiKeyMap::partKey);
    // No definition here names keys 45, 46 or 47, yet with these patterns build is expected to
    // mark them with the pattern, stop and mute flags.
    EXPECT_EQ (map.getFlags (45), (uint32_t) MidiKeyMap::patternKey);
    EXPECT_EQ (map.getFlags (46), (uint32_t) MidiKeyMap::stopKey);
    EXPECT_EQ (map.getFlags (47), (uint32_t) MidiKeyMap::muteKey);
    // getFlags is expected to accept a key past the keyboard and report no flags for it.
    EXPECT_EQ (map.getFlags (128), 0u);
}

// The audio thread reads the shared key map while the message thread rebuilds it (the pattern keys
// changed): a key of the play range must never read as unmapped half-way through a rebuild.
TEST (MidiKeyMap, aRebuildWhileAnotherThreadReadsNeverShowsAKeyWithoutItsFlags)
{
    DataContainer container;
    PatchDefinition patch;
    patch.rangeFromKey = 36;
    patch.rangeToKey = 96;
    container.currentPatch = &patch;
    container.keyMap.build();

    // The reader counts every read of a key in 36..96 that lacks playRange while this thread
    // rebuilds 20000 times. Any nonzero count means a read saw a cleared or partly filled map.
    std::atomic<bool> stop { false };
    std::atomic<int> emptyReads { 0 };
    std::thread reader ([&] {
        while (! stop.load())
            for (int key = 36; key <= 96; ++key)
                if (! container.keyMap.has (key, MidiKeyMap::playRange))
                    emptyReads.fetch_add (1);
    });
    for (int i = 0; i < 20000; ++i)
        container.keyMap.build();
    // stop is raised only after the last rebuild, so the reader overlaps all of them. join comes
    // before the counter is read.
    stop = true;
    reader.join();
    EXPECT_EQ (emptyReads.load(), 0);
}
