/*
 * Checks how a TFOrder gets its serial, copies itself and survives a save and load. The fixture
 * writes an order to a temporary file and hands back its raw bytes, so a test can measure or
 * shorten the record before loading it. Two static things outlive a single test and have to be
 * left usable: the serial counter and the element reference list.
 */
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"

#include "TempDir.h"

#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class Marker : public TFElement
{
public:
    Marker() : TFElement(ElementObject) {}
};

class OrderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The list points at a vector local to a test body, already destroyed by now, so the
        // static pointer must not outlive it.
        TFElement::ReferenceList() = nullptr;
    }

    std::string Save(TFOrder& order)
    {
        const std::string path = dir / "order.sav";
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        EXPECT_TRUE(order.Serialize(file, nullptr));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(path);
    }

    bool Load(const std::string& bytes, TFOrder& into, TFSequenceElement* owner)
    {
        const std::string path = dir.Write("load.sav", bytes);
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        // Returned rather than expected to be true, because the cut records must fail here.
        return into.Serialize(file, owner);
    }

    TempDir dir;
};
} // namespace

TEST_F(OrderTest, SerialsAreUniqueAndCopiesTakeTheirOwn)
{
    TFOrder a, b;
    EXPECT_EQ(b.serial, a.serial + 1);
    a.code = 7;
    a.done = 1;
    a.faceTravel = 0;
    const TFOrder copy(a);
    EXPECT_GT(copy.serial, b.serial);
    EXPECT_EQ(copy.code, 7u);
    EXPECT_EQ(copy.faceTravel, 0);
    EXPECT_EQ(copy.done, 0) << "a copy starts undone";
    const u32 before = a.serial;
    a.RenewSerial();
    // The renewed serial comes after that of the copy, although a was created first.
    EXPECT_GT(a.serial, copy.serial);
    EXPECT_NE(a.serial, before);
    EXPECT_EQ(TFOrder().code, TFOrder::kEmptyCode);
}

TEST_F(OrderTest, RoundTripKeepsEveryFieldAndResolvesTheTarget)
{
    Marker target;
    std::vector<TFElement*> level{&target};
    // Must be set before both saving and loading, so that the target can be resolved again.
    TFElement::ReferenceList() = &level;

    TFOrder saved;
    saved.code = 292;
    saved.flag0 = 1, saved.reverse = 1, saved.faceTravel = 0, saved.flag3 = 3, saved.flag4 = 4, saved.flag5 = 5;
    saved.value = 2.5f;
    saved.point = VXGeoPoint2D(10, 20);
    saved.point3D = VXGeoVector3D(1, 2, 3);
    saved.vector = VXGeoVector2D(-1, 4);
    saved.target = &target;
    // Set so that the 0 expected after loading shows that done is not carried over.
    saved.done = 1;
    const std::string bytes = Save(saved);
    // The sum is 66 bytes, with the code at offset 16, and has no term for done.
    EXPECT_EQ(bytes.size(), 16u + 4 + 6 + 4 + 4 + 8 + 12 + 8 + 4);

    TFOrder loaded;
    auto* owner = reinterpret_cast<TFSequenceElement*>(&target); // only compared, never used
    ASSERT_TRUE(Load(bytes, loaded, owner));
    EXPECT_EQ(loaded.serial, saved.serial);
    EXPECT_EQ(loaded.code, 292u);
    EXPECT_EQ(loaded.reverse, 1);
    EXPECT_EQ(loaded.faceTravel, 0);
    EXPECT_EQ(loaded.flag5, 5);
    EXPECT_FLOAT_EQ(loaded.value, 2.5f);
    EXPECT_FLOAT_EQ(loaded.point.y, 20.0f);
    EXPECT_FLOAT_EQ(loaded.point3D.z, 3.0f);
    EXPECT_FLOAT_EQ(loaded.vector.x, -1.0f);
    EXPECT_EQ(loaded.target, &target);
    EXPECT_EQ(loaded.owner, owner);
    EXPECT_EQ(loaded.done, 0);

}

TEST_F(OrderTest, ACutRecordFailsAtEveryRow)
{
    TFOrder saved;
    saved.code = 5;
    const std::string bytes = Save(saved);
    // Cuts inside the code, the flags, the value, the serial, and rows 11 to 14.
    for (size_t keep : {18u, 22u, 28u, 32u, 40u, 52u, 60u, 64u})
    {
        // Guards against a cut that removes nothing, which would load normally.
        ASSERT_LT(keep, bytes.size());
        TFOrder loaded;
        EXPECT_FALSE(Load(bytes.substr(0, keep), loaded, nullptr)) << "cut after " << keep << " bytes";
    }
}

TEST_F(OrderTest, TheCounterIsSavedAndContinues)
{
    // This is the next serial to be handed out, not the last one used.
    const u32 before = TFOrder::SerialCounter();
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "counter.sav", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(TFOrder::SerializeStaticStuff(file));
    }
    TFOrder later1, later2;
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "counter.sav", VXFILE_READ), VXFILE_OK);
        ASSERT_TRUE(TFOrder::SerializeStaticStuff(file));
    }
    EXPECT_EQ(TFOrder::SerialCounter(), before);
    EXPECT_EQ(TFOrder().serial, before);
    // With before at 10, the two later orders hold 10 and 11. Loading sets the counter back to 10
    // and the temporary above takes it again, so the counter must move to 12 to pass later2.
    TFOrder::SerialCounter() = later2.serial + 1; // leave later tests unique serials
}
