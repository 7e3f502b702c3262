/*
 * Tests the behaviour that elements share, using a subclass that adds nothing: the save record and
 * its older layouts, postures, signals, drawing order and references saved by serial. One
 * Serialize method both writes and reads, depending on how the file was opened, so the fixture's
 * Save and Load pass records through files in a temporary folder at a chosen archive version.
 * References are resolved through a static list that outlives a single test, so the fixture clears
 * it. The last test uses a real engine to check what the camera may follow.
 */
#include "game/elements/TFElement.h"
#include "game/engine/TFSprite.h"

#include "TempDir.h"
#include "game/engine/EngineTestSupport.h"

#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class Plain : public TFElement
{
public:
    explicit Plain(u32 kindWord = ElementObject) : TFElement(kindWord, 1) {}
};

class ElementTest : public ::testing::Test
{
protected:
    // The list is static and may point at a vector local to the test; left set, it would dangle in
    // the next one.
    void TearDown() override { TFElement::ReferenceList() = nullptr; }

    std::string Save(TFElement& element, u32 version)
    {
        const std::string path = dir / "element.sav";
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(version);
        EXPECT_TRUE(element.Serialize(file));
        // The file must be closed before its bytes are read back, or buffered data could be
        // absent.
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(path);
    }

    // Hands back the result of Serialize so that tests can also feed it records that must fail.
    bool Load(const std::string& bytes, TFElement& into, u32 version)
    {
        const std::string path = dir.Write("load.sav", bytes);
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        return into.Serialize(file);
    }

    TempDir dir;
};
} // namespace

TEST_F(ElementTest, SavedFieldsComeBackAndTheSerialIsChecked)
{
    Plain saved;
    saved.outlineColors[4] = 0x1234;
    saved.outlineColorIndex = 3;
    saved.outlineWidth = 5;
    saved.minimapCode = 222;
    saved.code = 0x3002;
    saved.moveTo2DPending = 1;
    saved.moveTarget2D = VXGeoPoint2D(33, 44);
    saved.moveTarget3D = VXGeoVector3D(1, 2, 3);
    saved.offMap = 1;
    saved.registryIndex = 17;
    saved.inPortal = 1;
    saved.GetPlacement().direction = 6;
    const std::string bytes = Save(saved, 40);

    // A second element of the same level takes the next serial: loading into it keeps its own
    // serial (the creation order is only reported).
    Plain loaded;
    ASSERT_TRUE(Load(bytes, loaded, 40));
    EXPECT_NE(loaded.serial, saved.serial);
    EXPECT_EQ(loaded.outlineColors[4], 0x1234);
    EXPECT_EQ(loaded.outlineColorIndex, 3u);
    EXPECT_EQ(loaded.outlineWidth, 5);
    EXPECT_EQ(loaded.minimapCode, 222);
    EXPECT_EQ(loaded.code, 0x3002);
    EXPECT_EQ(loaded.moveTo2DPending, 1);
    EXPECT_FLOAT_EQ(loaded.moveTarget2D.y, 44.0f);
    EXPECT_FLOAT_EQ(loaded.moveTarget3D.z, 3.0f);
    EXPECT_EQ(loaded.offMap, 1);
    EXPECT_EQ(loaded.registryIndex, 17);
    EXPECT_EQ(loaded.inPortal, 1);
    EXPECT_EQ(loaded.GetPlacement().direction, 6);
    // The first 20 bytes are the 16-byte signature and the 4-byte serial, and the serials differ.
    EXPECT_EQ(Save(loaded, 40).substr(20), bytes.substr(20)) << "the same record after the serial";
}

TEST_F(ElementTest, OlderArchivesCarryTheDroppedWordAndNoPortalByte)
{
    Plain saved;
    saved.inPortal = 1;
    // Version 24 is the first with the portal byte, so the same element takes one byte less at 23.
    const size_t current = Save(saved, 24).size();
    EXPECT_EQ(Save(saved, 23).size(), current - 1) << "no portal byte before 24";
    // Before 4 the reader skips two bytes after the script index: a record written with them
    // reads back in step.
    std::string old = Save(saved, 3);
    // The sizes of the parts up to and including the script index add up to 66. A part added or
    // resized before that point must be changed here too, or the two bytes land in the wrong
    // place.
    const size_t scriptIndexEnd = 16 + 4 + 10 + 4 + 2 + 2 + 1 + 1 + 1 + 2 + 8 + 12 + 1 + 2;
    old.insert(scriptIndexEnd, std::string("\xAB\xCD", 2));
    Plain loaded;
    // Set away from the 1 that the saved element holds, so that reading 1 shows that the value
    // came from the record.
    loaded.blip = 0;
    ASSERT_TRUE(Load(old, loaded, 3));
    EXPECT_EQ(loaded.blip, 1);
    // The saved element had inPortal at 1, but a version 3 record does not carry it.
    EXPECT_EQ(loaded.inPortal, 0);
    // Forty bytes end well before the script index, so reading runs out of data and must report
    // failure.
    Plain cut;
    EXPECT_FALSE(Load(old.substr(0, 40), cut, 3));
}

TEST_F(ElementTest, PostureChangesAndTheDeadPostures)
{
    Plain e;
    struct Step
    {
        u32 set, expect;
    };
    // Each step starts from the posture the last one left. From 12, both 1 and 10 are refused and
    // 12 stays; 7 is accepted from 12 and later from 13.
    for (const Step& s : {Step{1, 1}, Step{12, 12}, Step{1, 12}, Step{10, 12}, Step{7, 7}, Step{13, 13}, Step{7, 7}})
    {
        e.SetPosture(s.set);
        EXPECT_EQ(e.GetPosture(), s.expect) << "set " << s.set;
    }
    // The last change went from 13 to 7.
    EXPECT_EQ(e.previousPosture, 13u);
}

TEST_F(ElementTest, SignalsOverwriteAndSayWhetherTheyWereFree)
{
    Plain e;
    TFElementSignal other;
    EXPECT_TRUE(e.signal.Post(91, 5, nullptr));
    // False reports that the first signal was still waiting, yet the new one replaces it: the
    // sound id is 12 afterwards, not 91.
    EXPECT_FALSE(e.signal.PostAt(12, VXGeoPoint2D(3, 4), 9, &other));
    EXPECT_EQ(e.signal.kind, SignalSoundStart);
    EXPECT_EQ(e.signal.soundId, 12);
    EXPECT_EQ(e.signal.soundFlag, 9u);
    EXPECT_EQ(e.signal.next, &other);
}

TEST_F(ElementTest, DepthOrderSectorsAndReferences)
{
    Plain a, b;
    EXPECT_TRUE(a.CompareDepth(b)) << "equal depths draw in creation order";
    EXPECT_FALSE(b.CompareDepth(a));
    // An element never comes before itself, as a sort needs from a strict order.
    EXPECT_FALSE(a.CompareDepth(a));
    EXPECT_EQ(a.GetSectorId(), 0xFFFF);

    // The empty first entry checks that the search by serial steps over nulls.
    std::vector<TFElement*> level{nullptr, &a, &b};
    EXPECT_EQ(TFElement::FindElementBySerial(b.serial, level), &b);
    // References are stored as serials, so the list must be set before they can be read back into
    // pointers.
    TFElement::ReferenceList() = &level;
    TFElement* refs[3] = {&b, nullptr, &a};
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "refs.sav", VXFILE_WRITE), VXFILE_OK);
        for (TFElement*& r : refs)
            ASSERT_TRUE(TFElement::SerializeElementPointer(file, r));
        // Written raw as four bytes, the size of a stored reference, to stand as a fourth one
        // after the three real ones.
        u32 unknown = 0x7FFFFFF0;
        ASSERT_EQ(file.Serialize(&unknown, 4), VXFILE_OK);
    }
    // Each slot starts with something other than its expected result, so a read that left it alone
    // would show.
    TFElement* back[4] = {&a, &a, nullptr, &a};
    VXFile file;
    ASSERT_EQ(file.Open(dir / "refs.sav", VXFILE_READ), VXFILE_OK);
    for (TFElement*& r : back)
        ASSERT_TRUE(TFElement::SerializeElementPointer(file, r));
    EXPECT_EQ(back[0], &b);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_EQ(back[2], &a);
    EXPECT_EQ(back[3], nullptr) << "a serial no element carries reads as none";
    TFElement* untouched = &a;
    // The four references are used up, so this fifth read meets the end of the file and must leave
    // the pointer as it was.
    EXPECT_FALSE(TFElement::SerializeElementPointer(file, untouched));
    EXPECT_EQ(untouched, &a);
}

namespace
{

class ElementInEngine : public EngineFixture
{
};

// Only humans live: the camera takes up no cart, object or effect as a character to follow.
TEST_F(ElementInEngine, TheCameraFollowsNoElementThatIsNotACharacter)
{
    MakeEngine(320, 240);
    // The engine is kept for all three kinds, and both the flag and the target are checked after
    // each request, so one wrongly followed element shows at once.
    for (u32 kind : {u32(ElementMobile), u32(ElementObject), 1u})
    {
        auto* element = new Plain(kind);
        engine->AddElement(element, false, true);
        engine->FocusCameraOn(element);
        EXPECT_EQ(engine->followActive, 0) << "kind " << kind;
        EXPECT_EQ(engine->followTarget, nullptr) << "kind " << kind;
    }
}

} // namespace
