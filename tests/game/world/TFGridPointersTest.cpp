/*
 * Writes references to a level's sectors, doors and lines into a small save file and reads them
 * back, checking the returned pointer and mostly the exact bytes too. The grid's serialize calls
 * work in both directions, depending on how the file was opened, so one helper can write and
 * reread through the same routine. The other helper feeds handmade bytes to the reader. Objects
 * the grid does not know and stored numbers that match nothing are covered as well.
 */
#include "support/GridLevelLoader.h"

#include "game/world/TFDoor.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFLine.h"
#include "game/world/TFSector.h"
#include "tools/DemoGrid.h"

#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

namespace
{
class GridPointersTest : public GridLevelTest
{
protected:
    // Callers name T explicitly, because a plain nullptr argument gives the compiler nothing to
    // deduce it from.
    template <typename T, typename F> T* RoundTrip(T* value, F routine, std::string* bytes = nullptr)
    {
        const std::string path = m_dir / "refs.sav";
        {
            // This block ends the writer's life before the same path is read again below.
            VXFile file;
            EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
            EXPECT_TRUE(routine(file, value));
        }
        if (bytes)
            *bytes = TempDir::Read(path);
        // Starts as a non-null dummy address, never dereferenced, so a null result proves that the
        // routine assigned the pointer.
        T* back = reinterpret_cast<T*>(1);
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        EXPECT_TRUE(routine(file, back));
        return back;
    }

    bool Read(const std::string& bytes, TFSector*& sector)
    {
        VXFile file;
        EXPECT_EQ(file.Open(m_dir.Write("in.sav", bytes), VXFILE_READ), VXFILE_OK);
        return m_grid->SerializeSectorPointer(file, sector);
    }
};
} // namespace

TEST_F(GridPointersTest, SectorsDoorsAndLinesComeBackAsThemselves)
{
    TFFastFindGrid& g = Load(grid::DemoLevel(), nullptr, grid::kDemoWidthCells, grid::kDemoHeightCells);
    auto sectors = [&](VXFile& f, TFSector*& s) { return g.SerializeSectorPointer(f, s); };
    auto doors = [&](VXFile& f, TFDoor*& d) { return g.SerializeDoorPointer(f, d); };
    auto lines = [&](VXFile& f, TFLine*& l) { return g.SerializeLayerObjectPointer(f, l); };

    std::string bytes;
    EXPECT_EQ(RoundTrip<TFSector>(g.GetSector(4), sectors, &bytes), g.GetSector(4));
    // The id 4 takes two bytes, low byte first. The length is passed because the literal contains
    // a zero byte, which would otherwise end the string early.
    EXPECT_EQ(bytes, std::string("\x04\x00", 2));
    EXPECT_EQ(RoundTrip<TFSector>(nullptr, sectors, &bytes), nullptr);
    EXPECT_EQ(bytes, std::string("\xff\xff", 2));

    ASSERT_FALSE(g.GetDoors().empty());
    TFDoor* door = nullptr;
    // The list holds passages of several kinds, so the cast is valid only after the kind check.
    // The last door found is used.
    for (TFPassage* p : g.GetDoors())
        if (p->kind == TFPassage::kDoor)
            door = static_cast<TFDoor*>(p);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(RoundTrip<TFDoor>(door, doors), door);
    TFDoor stranger;
    EXPECT_EQ(RoundTrip<TFDoor>(&stranger, doors, &bytes), nullptr) << "a door not in the list";
    EXPECT_EQ(bytes, std::string("\xff\xff", 2));

    const TFGridLayer* layer = g.GetLayer(0);
    ASSERT_TRUE(layer && layer->lines.count > 1);
    TFLine* line = layer->lines.items[1];
    EXPECT_EQ(RoundTrip<TFLine>(line, lines, &bytes), line);
    // A line is stored as two 16-bit numbers, its layer (0) and then its index in that layer's
    // list (1).
    EXPECT_EQ(bytes, std::string("\x00\x00\x01\x00", 4));
    TFLine loose;
    EXPECT_EQ(RoundTrip<TFLine>(&loose, lines, &bytes), nullptr);
    EXPECT_EQ(bytes, std::string("\xff\xff\xff\xff", 4));
}

TEST_F(GridPointersTest, StoredNumbersThatNameNothingAreRefused)
{
    TFFastFindGrid& g = Load(grid::DemoLevel(), nullptr, grid::kDemoWidthCells, grid::kDemoHeightCells);
    TFSector* sector = g.GetSector(0);
    // The bytes give 0x7000, which is sector 28672.
    EXPECT_FALSE(Read(std::string("\x00\x70", 2), sector)) << "a sector id past the table fails the load";
    EXPECT_FALSE(Read(std::string("\x01", 1), sector)) << "a cut reference";

    auto read = [&](const std::string& bytes, auto routine, auto*& out) {
        VXFile file;
        EXPECT_EQ(file.Open(m_dir.Write("in.sav", bytes), VXFILE_READ), VXFILE_OK);
        return routine(file, out);
    };
    TFDoor* door = nullptr;
    // Unlike a sector, an unknown door index (0x7FF0, or 32752) lets the read succeed and yields
    // null.
    EXPECT_TRUE(read(std::string("\xf0\x7f", 2), [&](VXFile& f, TFDoor*& d) { return g.SerializeDoorPointer(f, d); },
                     door));
    EXPECT_EQ(door, nullptr);
    TFLine* line = nullptr;
    for (const char* stale : {"\x63\x00\x00\x00", "\x00\x00\xf0\x7f", "\x00\x80\x00\x00"})
    {
        EXPECT_TRUE(read(std::string(stale, 4),
                         [&](VXFile& f, TFLine*& l) { return g.SerializeLayerObjectPointer(f, l); }, line));
        EXPECT_EQ(line, nullptr);
    }
}
