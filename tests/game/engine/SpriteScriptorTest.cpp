/*
 * Checks how TFSpriteScriptor finds, reads and caches sprite profiles, and that bad requests end
 * the process with a message naming the file or profile. The first tests write scripts into a
 * temporary data folder and compare the profiles they get back. Fatal cases cannot run in the test
 * process itself, so each is a disabled test that FailuresAreFatalAndNameTheFile starts by name in
 * a child process, checking its exit code and error text. A new fatal case therefore needs both a
 * disabled test and a row in that table.
 */
#include "SpriteTestData.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace
{

// The height and offsets are fixed values that the tests look for again in maxFrameSize and
// drawOffset; the width can be chosen, so that it can tell files apart.
TFSpriteScriptProfile Profile(const std::string& name, std::vector<TFSpriteScriptSequence> sequences,
                              u16 maxWidth = 8)
{
    TFSpriteScriptProfile p;
    p.name = name;
    p.maxWidth = maxWidth;
    p.maxHeight = 3;
    p.offsetX = -4;
    p.offsetY = 7;
    p.sequences = std::move(sequences);
    return p;
}

} // namespace

TEST(SpriteScriptorTest, ReadsOnceAndMapsAnimationsToTheirFirstSequence)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path());
    // Two frames, 1 and 2 of the bank, given a zero duration and a negative stride because the
    // derived values treat these differently.
    TFSpriteScriptSequence walk = Sequence(5, 1, 2);
    walk.frames[0].duration = 0;
    walk.frames[0].stride = -2;
    walk.frames[1].duration = 3;
    walk.frames[1].stride = 4;
    walk.frames[1].hotX = -3;
    data.Script("Data\\Characters\\hero.tfs",
                {Profile("Other", {Sequence(1, 0, 1)}), Profile("Blip 00", {walk, Sequence(5, 0, 1), Sequence(7, 0, 0)})});

    TFSpriteProfile a, b;
    TFSpriteScriptor::Instance()->GetProfile(a, TFSpriteScriptor::kCharacters, "hero", "Blip 00");
    TFSpriteScriptor::Instance()->GetProfile(b, TFSpriteScriptor::kItems, "hero", "Blip 00");
    // Equal pointers: characters and items share one cached profile for the same file and name.
    // The count of 1 also shows that "Other", in the same file, was not cached along with it.
    EXPECT_EQ(a.sequences, b.sequences);
    EXPECT_EQ(TFSpriteScriptor::Instance()->GetCachedCount(), 1u);
    EXPECT_EQ(a.drawOffset, VXGeoPoint2D(-4, 7));
    EXPECT_EQ(a.maxFrameSize, VXGeoPoint2D(8, 3));

    const TFAnimationTable& animations = *a.animations;
    // Sequences 0 and 1 both belong to animation 5 and the first wins. Animation 1 appears only in
    // the profile "Other", so here it has no sequence.
    EXPECT_EQ(animations[5], 0);
    EXPECT_EQ(animations[7], 2);
    EXPECT_EQ(animations[1], kNoAnimation);
    const TFSpriteSequence& s = (*a.sequences)[0];
    EXPECT_EQ(s.durations, (std::vector<u16>{0, 3}));
    EXPECT_EQ(s.strides, (std::vector<u16>{2, 4}));
    // The stored strides are magnitudes, 2 and 4, but the total keeps the sign: -2 + 4 = 2.
    EXPECT_EQ(s.totalStride, 2);
    // Strides summed as unsigned 16-bit values over 1 + 3 ticks.
    EXPECT_FLOAT_EQ(s.speed, (65534.0f + 4.0f) / 4.0f);
    EXPECT_EQ(s.hotSpots[1], VXGeoPoint2D(-3, 0));
    EXPECT_EQ(s.events, (std::vector<u16>{1, 2}));
    // This sequence has no frames and so no ticks to divide by; its speed has to come out as 0.
    EXPECT_EQ((*a.sequences)[2].speed, 0.0f);

    // "ab" + "c" and "a" + "bc" are two profiles.
    data.Script("Data\\Characters\\ab.tfs", {Profile("c", {Sequence(2, 0, 1)})});
    data.Script("Data\\Characters\\a.tfs", {Profile("bc", {Sequence(3, 0, 1)})});
    TFSpriteProfile abc, abc2;
    TFSpriteScriptor::Instance()->GetProfile(abc, 0, "ab", "c");
    TFSpriteScriptor::Instance()->GetProfile(abc2, 0, "a", "bc");
    // Both pairs of names join to "abc", so a cache key made by plain joining would return the
    // first profile for the second request.
    EXPECT_NE(abc.sequences, abc2.sequences);
    EXPECT_EQ((*abc2.animations)[3], 0);
}

TEST(SpriteScriptorTest, SceneryLooksInTheAmbianceFolderThenDayThenTheFolder)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path());
    // The width of each profile tells which file was read. Ambiance 4 finds the Night mill, 1 to 3
    // the Day one, and the pond, which is in neither folder, comes from Data\Animations itself.
    // The mill of width 3 must not be chosen, as Day is searched before it.
    data.Script("Data\\Animations\\Night\\mill.tfs", {Profile("Mill", {}, 1)});
    data.Script("Data\\Animations\\Day\\mill.tfs", {Profile("Mill", {}, 2)});
    data.Script("Data\\Animations\\mill.tfs", {Profile("Mill", {}, 3)});
    data.Script("Data\\Animations\\pond.tfs", {Profile("Pond", {}, 4)});
    struct Case
    {
        u32 ambiance;
        const char* file;
        const char* profile;
        float width;
    };
    for (const Case& c : {Case{4, "mill", "Mill", 1}, Case{1, "mill", "Mill", 2}, Case{2, "mill", "Mill", 2},
                          Case{3, "mill", "Mill", 2}, Case{1, "pond", "Pond", 4}})
    {
        TFSpriteLevel::ambiance = c.ambiance;
        TFSpriteProfile p;
        TFSpriteScriptor::Instance()->GetProfile(p, TFSpriteScriptor::kScenery, c.file, c.profile);
        EXPECT_EQ(p.maxFrameSize.x, c.width) << c.ambiance << " " << c.file;
        // Drops the cached profiles, so that the next ambiance has to search the folders again.
        TFSpriteScriptor::Destroy();
    }
}

// Each body fails fatally inside a child process.
namespace
{

// The child is started inside the temporary folder, so "." is already the right place. The default
// bank has 8 frames, numbered 0 to 7.
void FatalFixture(const std::function<void(SpriteDataFolder&)>& body)
{
    SpriteDataFolder data(".");
    data.Script("Data\\Characters\\hero.tfs", {Profile("Blip 00", {Sequence(5, 0, 1)})});
    body(data);
}

// The profile is thrown away, as the call is expected to end the process before it returns.
void Request(const char* file, const char* profile, u32 mode = 0)
{
    TFSpriteProfile p;
    TFSpriteScriptor::Instance()->GetProfile(p, mode, file, profile);
}

} // namespace

TEST(SpriteScriptorChild, DISABLED_MissingFile)
{
    FatalFixture([](SpriteDataFolder&) { Request("nobody", "Blip 00"); });
}
TEST(SpriteScriptorChild, DISABLED_NameLeavingTheFolder)
{
    FatalFixture([](SpriteDataFolder&) { Request("..\\hero", "Blip 00"); });
}
TEST(SpriteScriptorChild, DISABLED_MissingScenery)
{
    // The file exists, but under Data\Characters, where a scenery request does not look.
    FatalFixture([](SpriteDataFolder&) { Request("hero", "Blip 00", TFSpriteScriptor::kScenery); });
}
TEST(SpriteScriptorChild, DISABLED_OtherBank)
{
    FatalFixture([](SpriteDataFolder& d)
                 {
                     // The last argument replaces the bank's own stamp, so that script and bank
                     // disagree.
                     d.Script("Data\\Characters\\old.tfs", {Profile("Blip 00", {})}, d.stamp + 1);
                     Request("old", "Blip 00");
                 });
}
TEST(SpriteScriptorChild, DISABLED_PrefixOfAName)
{
    // "Blip 0" is the start of the existing "Blip 00"; names have to match over their whole
    // length.
    FatalFixture([](SpriteDataFolder&) { Request("hero", "Blip 0"); });
}
TEST(SpriteScriptorChild, DISABLED_NoProfiles)
{
    FatalFixture([](SpriteDataFolder& d)
                 {
                     d.Script("Data\\Characters\\none.tfs", {});
                     Request("none", "");
                 });
}
TEST(SpriteScriptorChild, DISABLED_AnimationPastTheLast)
{
    FatalFixture([](SpriteDataFolder& d)
                 {
                     d.Script("Data\\Characters\\big.tfs", {Profile("P", {Sequence(283, 0, 1)})});
                     Request("big", "P");
                 });
}
TEST(SpriteScriptorChild, DISABLED_FramePastTheBank)
{
    FatalFixture([](SpriteDataFolder& d)
                 {
                     // Frame 8 is the first number past the bank's last frame, 7.
                     d.Script("Data\\Characters\\far.tfs", {Profile("P", {Sequence(1, 8, 1)})});
                     Request("far", "P");
                 });
}
TEST(SpriteScriptorChild, DISABLED_CountsPastTheFile)
{
    FatalFixture([](SpriteDataFolder& d)
                 {
                     // Encoded for three frames and then shortened, so the counts in the file
                     // still promise a frame that its bytes no longer hold. Script() writes only
                     // whole files, hence the direct use of VXFile.
                     std::vector<u8> bytes =
                         TFSpriteScriptWriter::Encode(d.stamp, {Profile("P", {Sequence(1, 0, 3)})});
                     bytes.resize(bytes.size() - 14); // the third frame is missing
                     VXFile f;
                     ASSERT_EQ(f.Open("Data\\Characters\\cut.tfs", VXFILE_WRITE), VXFILE_OK);
                     ASSERT_EQ(f.Serialize(bytes.data(), static_cast<u32>(bytes.size())), VXFILE_OK);
                     // The file has to be closed before the request opens it for reading.
                     EXPECT_EQ(f.Close(), VXFILE_OK);
                     Request("cut", "P");
                 });
}

TEST(SpriteScriptorTest, FailuresAreFatalAndNameTheFile)
{
    struct Case
    {
        const char* child;
        const char* text;
    };
    for (const Case& c : {Case{"MissingFile", "Unable to read TFS file nobody in directory Data\\Characters"},
                          Case{"NameLeavingTheFolder", "Unable to read TFS file ..\\hero"},
                          Case{"MissingScenery", "STRENG VERBOTEN : Unable to find TFS file hero"},
                          Case{"OtherBank", "TFS file Data\\Characters\\old was not generated with the current bank"},
                          Case{"PrefixOfAName", "Unable to read profile named Blip 0 from"},
                          Case{"NoProfiles", "Unable to read profile named  from"},
                          Case{"AnimationPastTheLast", "TFS file Data\\Characters\\big names animation 283"},
                          Case{"FramePastTheBank", "TFS file Data\\Characters\\far names frame 8"},
                          Case{"CountsPastTheFile", "Unable to read TFS file cut"}})
    {
        // Each child gets an empty folder, so no script from an earlier case can be found.
        TempDir folder;
        std::string errors;
        // 255 marks the fatal exit. RUN_ALL_TESTS itself gives 0 or 1, so a request that returned,
        // or a failed assertion in the child, would not pass for one.
        EXPECT_EQ(RunTestInFolder(folder.Path(), std::string("SpriteScriptorChild.DISABLED_") + c.child, &errors), 255)
            << c.child;
        EXPECT_NE(errors.find(c.text), std::string::npos) << c.child << ": " << errors;
    }
}
