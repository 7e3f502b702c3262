/*
 * Checks a graphics settings record in memory and on disk: its defaults, copying, byte layout, and
 * what a truncated file leaves behind. Serialize both writes and reads, the direction following
 * the mode its VXFile was opened with. The helpers go around VXFile with plain binary streams, so
 * the stored bytes can be inspected or cut short independently of the code under test.
 */
#include "game/start/TFGraphicConfig.h"

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// A file that cannot be opened yields an empty vector, not an error, so callers notice it only by
// the size.
std::vector<u8> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening the stream truncates the file, so a shorter record leaves no tail of the longer one
// before it.
void WriteAll(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(GraphicConfigTest, DefaultsAndCopy)
{
    TFGraphicConfig config;
    EXPECT_EQ(config.effects, 1);
    EXPECT_EQ(config.highlightMode, 1);
    EXPECT_EQ(config.viewConeSetting, 0);
    EXPECT_EQ(config.showTitbits, 1);
    EXPECT_EQ(config.resolution, VXGeoVector2D(800, 600));
    TFGraphicConfig other;
    other.viewConeSetting = 1;
    other.resolution = VXGeoVector2D(1024, 768);
    config = other;
    EXPECT_EQ(config.viewConeSetting, 1);
    EXPECT_EQ(config.resolution, VXGeoVector2D(1024, 768));
}

TEST(GraphicConfigTest, RecordIs28BytesWithTheSwitchesStoredOneTwoFourThree)
{
    TempDir dir;
    std::string path = dir / "graphic.cfg";
    TFGraphicConfig config;
    // Four distinct values, so that two switches swapped in the file cannot pass unnoticed.
    config.effects = 11;
    config.highlightMode = 22;
    config.viewConeSetting = 33;
    config.showTitbits = 44;
    config.resolution = VXGeoVector2D(1280, 1024);
    {
        // The block ends the writer's lifetime before the same path is read back.
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_CREATE), 0);
        ASSERT_TRUE(config.Serialize(file));
    }
    std::vector<u8> bytes = ReadAll(path);
    // Stops the test here on a wrong size, since the checks below index up to byte 27.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[16], 11);
    EXPECT_EQ(bytes[17], 22);
    EXPECT_EQ(bytes[18], 44); // the fourth switch...
    EXPECT_EQ(bytes[19], 33); // ...before the third
    float width = 0, height = 0;
    std::memcpy(&width, &bytes[20], 4);
    std::memcpy(&height, &bytes[24], 4);
    EXPECT_EQ(width, 1280.0f);
    EXPECT_EQ(height, 1024.0f);

    TFGraphicConfig back;
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), 0);
    ASSERT_TRUE(back.Serialize(file));
    EXPECT_EQ(back.effects, 11);
    EXPECT_EQ(back.highlightMode, 22);
    EXPECT_EQ(back.viewConeSetting, 33);
    EXPECT_EQ(back.showTitbits, 44);
    EXPECT_EQ(back.resolution, VXGeoVector2D(1280, 1024));
}

TEST(GraphicConfigTest, ShortRecordsFailAndKeepWhatWasNotRead)
{
    TempDir dir;
    std::string path = dir / "graphic.cfg";
    TFGraphicConfig written;
    // Each switch is set opposite to its default, which tells a value read from the file from one
    // left untouched.
    written.effects = 0;
    written.highlightMode = 0;
    written.showTitbits = 0;
    written.viewConeSetting = 1;
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_CREATE), 0);
        ASSERT_TRUE(written.Serialize(file));
    }
    std::vector<u8> full = ReadAll(path);

    struct Case
    {
        size_t length;
        u8 effects;
        u8 highlight;
    };
    // Ends inside the second switch; ends inside the screen size.
    for (Case c : {Case{17, 0, 1}, Case{24, 0, 0}})
    {
        // With 17 bytes, offset 16 (effects) is present but offset 17 is not, so highlightMode
        // stays at its default 1. With 24, the switches and the width at 20 to 23 fit, and only
        // the height is missing.
        WriteAll(path, std::vector<u8>(full.begin(), full.begin() + static_cast<long>(c.length)));
        TFGraphicConfig config;
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), 0);
        EXPECT_FALSE(config.Serialize(file)) << c.length;
        EXPECT_EQ(config.effects, c.effects);
        EXPECT_EQ(config.highlightMode, c.highlight);
        if (c.length == 17)
        {
            EXPECT_EQ(config.showTitbits, 1);
            EXPECT_EQ(config.viewConeSetting, 0);
            EXPECT_EQ(config.resolution, VXGeoVector2D(800, 600));
        }
    }
}
