// The demo data tool writes a game folder that the game's own readers take as it is: the start
// picture, the slide show, the three resource files of the start-up, the movies, the font table
// and the key sets. A second run writes the very same bytes.

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPicturePack.h"
#include "VXLibNG/VXResourceManager.h"
#include "game/campaign/TFProfileManager.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFMapCursors.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/start/TFKeyConfig.h"
#include "platform/DisplayDevice.h"
#include "platform/FileSystem.h"
#include "platform/MovieDecoder.h"
#include "tools/DemoSounds.h"

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const std::string kTool = demo_data::Tool();

int RunTool(const std::string& folder)
{
    std::string command = "'" + kTool + "' '" + folder + "' > /dev/null";
    return std::system(command.c_str());
}

// Every file below a folder by its relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = TempDir::Read(entry.path().string());
    return files;
}

// The pictures of a picture pack, read one after the other as the slide show does.
std::vector<std::pair<u16, u16>> PictureSizes(const std::string& gamePath)
{
    std::vector<std::pair<u16, u16>> sizes;
    VXPicturePack pack;
    if (!pack.Open(gamePath))
        return sizes;
    VXPicture16 picture;
    while (pack.HasMore())
    {
        if (!pack.ReadNext(picture))
        {
            ADD_FAILURE() << "broken picture in " << gamePath;
            break;
        }
        EXPECT_EQ(picture.GetFormat(), VXPICTURE_16BIT);
        sizes.emplace_back(picture.GetWidth(), picture.GetHeight());
    }
    return sizes;
}

// The interface text ids that the game's sources name where they fetch a text: the argument of
// every one-argument GetText call (a number, a named constant of the file, or either branch of a
// choice between them) and the tooltip id of each widget that the running game creates. Ids
// computed at run time (a base plus an index) count by their base.
std::map<u32, std::string> TextIdsNamedInTheSources()
{
    const std::regex constant(R"(\b(k\w+)\s*=\s*(\d+)\s*[;,])");
    const std::regex widgetTip(R"(\bcreate\(\w+, [^,]*, \w+, (\w+)\))");
    const std::regex number(R"(\s*(\d+)\s*)");
    const std::regex named(R"(\s*(k\w+).*)");
    struct Source
    {
        std::string path, text;
        std::map<std::string, u32> constants;
    };
    std::vector<Source> sources;
    std::map<std::string, std::set<u32>> everywhere;
    for (const char* folder : {"game", "VXLibNG"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TF_SOURCE_DIR) / folder))
        {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            Source source{entry.path().string(), text.str(), {}};
            for (std::sregex_iterator m(source.text.begin(), source.text.end(), constant), end; m != end; ++m)
            {
                source.constants[(*m)[1]] = static_cast<u32>(std::stoul((*m)[2]));
                everywhere[(*m)[1]].insert(static_cast<u32>(std::stoul((*m)[2])));
            }
            sources.push_back(std::move(source));
        }
    std::map<u32, std::string> ids;
    for (const Source& source : sources)
    {
        auto take = [&](const std::string& expression)
        {
            std::smatch m;
            if (std::regex_match(expression, m, number))
                ids.emplace(static_cast<u32>(std::stoul(m[1])), source.path);
            else if (std::regex_match(expression, m, named))
            {
                if (auto own = source.constants.find(m[1]); own != source.constants.end())
                    ids.emplace(own->second, source.path);
                else if (auto other = everywhere.find(m[1]); other != everywhere.end() && other->second.size() == 1)
                    ids.emplace(*other->second.begin(), source.path);
            }
        };
        const std::string& text = source.text;
        for (size_t at = text.find("GetText("); at != std::string::npos; at = text.find("GetText(", at + 1))
        {
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                continue;
            // The argument up to its closing parenthesis; a call with several arguments reads
            // another table than the interface's.
            size_t end = at + 8;
            int depth = 1;
            bool several = false;
            for (; end < text.size() && depth > 0; ++end)
            {
                depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
                several = several || (depth == 1 && text[end] == ',');
            }
            const std::string argument = text.substr(at + 8, end - at - 9);
            if (several)
                continue;
            const size_t choice = argument.find('?');
            if (choice == std::string::npos)
                take(argument);
            else if (const size_t otherwise = argument.find(':', choice); otherwise != std::string::npos)
            {
                take(argument.substr(choice + 1, otherwise - choice - 1));
                take(argument.substr(otherwise + 1));
            }
        }
        for (std::sregex_iterator m(text.begin(), text.end(), widgetTip), end; m != end; ++m)
            take((*m)[1]);
    }
    return ids;
}

// A fresh copy of the tool's output for each test, worked in as the game does in its folder.
class DemoDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo_data::CopyTo(dir.Path())) << "the demo_data test writes the demo data first";
        previous = fs::current_path();
        fs::current_path(dir.Path());
        platform::FileSystem::ForgetListings();
    }
    void TearDown() override { fs::current_path(previous); }

    TempDir dir;
    fs::path previous;
};

} // namespace

TEST_F(DemoDataTest, PicturesArePicturePacks)
{
    auto start = PictureSizes("Data\\Interface\\Start.sxt");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0], std::make_pair(u16(800), u16(600)));

    auto slides = PictureSizes("Data\\Interface\\Slideshow_in.pak");
    ASSERT_EQ(slides.size(), 3u);
    for (const auto& size : slides)
        EXPECT_EQ(size, std::make_pair(u16(640), u16(480)));

    // The loading screen's empty picture, full picture and mask, as large as the largest screen.
    auto loading = PictureSizes("Data\\Interface\\Loading.pak");
    ASSERT_EQ(loading.size(), 3u);
    for (const auto& size : loading)
        EXPECT_EQ(size, std::make_pair(u16(1024), u16(768)));

    // The frame holder's bank and index, and scripts made for that bank: a character, its blip,
    // an item template, the mill by day and by night, and the shed's roof (by night from the day
    // folder).
    TFFrameHolder holder;
    ASSERT_TRUE(holder.Load());
    EXPECT_GT(holder.GetFrameCount(), 400u);
    struct Script
    {
        u32 mode, ambiance;
        const char* file;
        const char* profile;
        u16 animation;
    };
    for (const Script& s : {Script{1, 1, "TavishFenn", "Tavish des landes", 10},
                            Script{0, 1, "blip00", "Blip 00", 248}, Script{3, 1, "Relic_Sword", "Epee", 0},
                            Script{2, 1, "mill", "Mill", 0}, Script{2, 4, "mill", "Mill", 0},
                            Script{2, 1, "shed", "Shed roof", 149}, Script{2, 4, "shed", "Shed roof", 150}})
    {
        TFSpriteLevel::ambiance = s.ambiance;
        TFSpriteProfile profile;
        TFSpriteScriptor::Instance()->GetProfile(profile, s.mode, s.file, s.profile);
        EXPECT_NE((*profile.animations)[s.animation], kNoAnimation) << s.file;
    }
    TFSpriteLevel::ambiance = 1;
    TFSpriteScriptor::Destroy();
}

TEST_F(DemoDataTest, ResourceFilesOfTheStartAttach)
{
    platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
    VXDrawManager drawManager(false);
    ASSERT_TRUE(drawManager.Initialize(640, 480, 0));
    VXResourceManager resources;
    for (const char* name :
         {"Data\\Interface\\Default.res", "Data\\Text\\Level.res", "Data\\Sounds\\Exclamations\\actors.res"})
        EXPECT_TRUE(resources.AddFile(name)) << name;

    // Interface texts by index, the key names among them, and the missing-file question.
    std::u16string text;
    ASSERT_TRUE(resources.GetText(1000507, 0, text));
    EXPECT_EQ(text, u"Play");
    ASSERT_TRUE(resources.GetText(1000507, 151 + KeyQuickLoad, text));
    EXPECT_EQ(text, u"Quick load");
    ASSERT_TRUE(resources.GetText(37, 31, text));
    EXPECT_FALSE(text.empty());
    ASSERT_TRUE(resources.GetText(2000, 0, text));
    EXPECT_FALSE(text.empty());
    // The speech sets' wave names, one list for every speaker.
    EXPECT_EQ(resources.GetWaveCount(demo_sounds::kWaveResource), demo_sounds::WaveNames().size());

    // Menu button pictures: every state present, all of one size.
    for (auto [id, states, width, height] :
         {std::tuple{190u, 4u, 184.f, 40.f}, std::tuple{191u, 6u, 420.f, 32.f},
          std::tuple{297u, 4u, 168.f, 102.f}, std::tuple{298u, 4u, 168.f, 102.f}})
    {
        ASSERT_EQ(resources.GetPictureCount(id), states) << id;
        VXGeoPoint2D size;
        ASSERT_TRUE(resources.GetPictureSize(id, size)) << id;
        EXPECT_EQ(size.x, width) << id;
        EXPECT_EQ(size.y, height) << id;
        for (u32 state = 0; state < states; state++)
        {
            VXSurfaceId surface = 0;
            EXPECT_TRUE(resources.GetPictureSurface(id, state, surface));
            EXPECT_NE(surface, 0u) << id << " state " << state;
        }
    }

    // The start cursor: animated frames that fit the cursor's 55 x 55 work surfaces, drawn with the
    // shadow effect (a plain draw ignores the key and would show the surround), transparent around
    // the arrow and opaque at its tip, where the hot spot is.
    const u32 frames = resources.GetPictureCount(17);
    ASSERT_GT(frames, 1u);
    EXPECT_EQ(resources.GetCursorDrawMode(17) & 15, 2);
    EXPECT_GT(resources.GetCursorFrameDelay(17), 0);
    VXGeoPoint2D hotSpot = resources.GetCursorHotSpot(17);
    VXGeoPoint2D size;
    ASSERT_TRUE(resources.GetPictureSize(17, size));
    EXPECT_LE(size.x, 55.f);
    EXPECT_LE(size.y, 55.f);
    for (u32 i = 0; i < frames; i++)
    {
        VXSurfaceId surface = 0;
        ASSERT_TRUE(resources.GetPictureSurface(17, i, surface));
        VXPicture picture;
        ASSERT_TRUE(picture.CopyFromSurface(&drawManager, surface));
        auto pixel = [&](int x, int y)
        {
            const u8* p = picture.GetPixels() + y * picture.GetPitch() + x * 2;
            return u16(p[0] | (p[1] << 8));
        };
        EXPECT_EQ(pixel(picture.GetWidth() - 1, 0), 0x07C0);
        EXPECT_NE(pixel(int(hotSpot.x), int(hotSpot.y)), 0x07C0);
    }

    // Every cursor the game asks for is there, drawn like the arrow, its hot spot on the picture
    // and each picture its own: the aim, the question, the throws, the alms, the doors, the jumps
    // and "can't go there" can be told apart.
    std::set<std::vector<u8>> looks;
    for (const TFMapCursor& cursor : kTFMapCursors)
    {
        ASSERT_GE(resources.GetPictureCount(cursor.id), 1u) << cursor.id << " " << cursor.meaning;
        EXPECT_EQ(resources.GetCursorDrawMode(cursor.id) & 15, 2) << cursor.id;
        VXGeoPoint2D cursorSize;
        ASSERT_TRUE(resources.GetPictureSize(cursor.id, cursorSize)) << cursor.id;
        EXPECT_LE(cursorSize.x, 55.f);
        EXPECT_LE(cursorSize.y, 55.f);
        const VXGeoPoint2D spot = resources.GetCursorHotSpot(cursor.id);
        EXPECT_LT(spot.x, cursorSize.x) << cursor.id;
        EXPECT_LT(spot.y, cursorSize.y) << cursor.id;
        VXSurfaceId surface = 0;
        ASSERT_TRUE(resources.GetPictureSurface(cursor.id, 0, surface));
        VXPicture picture;
        ASSERT_TRUE(picture.CopyFromSurface(&drawManager, surface));
        const u8* pixels = picture.GetPixels();
        std::vector<u8> bytes;
        for (u32 y = 0; y < picture.GetHeight(); y++)
            bytes.insert(bytes.end(), pixels + y * picture.GetPitch(),
                         pixels + y * picture.GetPitch() + picture.GetWidth() * 2);
        EXPECT_TRUE(looks.insert(bytes).second) << cursor.id << " looks like another cursor";
    }
}

TEST_F(DemoDataTest, EveryInterfaceTextTheGameAsksForHasItsWording)
{
    VXResourceManager resources;
    ASSERT_TRUE(resources.AddFile("Data\\Interface\\Default.res"));
    const std::map<u32, std::string> ids = TextIdsNamedInTheSources();
    // The scan finds the tooltips of the strip and of the minimap.
    for (u32 id : {283u, 285u, 289u, 291u, 294u, 296u, 330u})
        EXPECT_TRUE(ids.count(id)) << id;
    for (const auto& [id, where] : ids)
    {
        std::u16string text;
        ASSERT_TRUE(resources.GetText(1000507, id, text)) << id << " asked for in " << where;
        const std::string placeholder = "Text " + std::to_string(id);
        EXPECT_FALSE(text.empty() || text == std::u16string(placeholder.begin(), placeholder.end()))
            << "text " << id << " asked for in " << where << " has no wording";
    }
}

TEST_F(DemoDataTest, MoviesPlayAt640By360)
{
    for (const char* name : {"Data\\Cinematics\\Intro.vid", "Data\\Cinematics\\Outro.vid"})
    {
        platform::MovieDecoder movie;
        ASSERT_TRUE(movie.Open(platform::FileSystem::ToNative(name))) << name;
        EXPECT_EQ(movie.GetWidth(), 640u);
        EXPECT_EQ(movie.GetHeight(), 360u);
        EXPECT_GE(movie.GetFrameCount(), 50u);
        EXPECT_TRUE(movie.DecodeFrame());
    }
}

// No sound is mastered at full scale: each keeps a tenth of the range as headroom, so that the
// mix of a few has room before the mixer's limiter bends it.
TEST_F(DemoDataTest, SoundsLeaveHeadroom)
{
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator("Data"))
    {
        if (entry.path().extension() != ".wav")
            continue;
        ++files;
        const std::string bytes = TempDir::Read(entry.path().string());
        auto u32At = [&bytes](size_t at)
        {
            u32 v = 0;
            for (size_t k = 0; k < 4; ++k)
                v |= static_cast<u32>(static_cast<u8>(bytes[at + k])) << (8 * k);
            return v;
        };
        u32 bits = 0;
        int peak = -1, full = 0;
        for (size_t at = 12; at + 8 <= bytes.size();)
        {
            const std::string tag = bytes.substr(at, 4);
            const size_t size = std::min<size_t>(u32At(at + 4), bytes.size() - at - 8);
            if (tag == "fmt " && size >= 16)
                bits = static_cast<u8>(bytes[at + 8 + 14]);
            if (tag == "data" && bits == 8)
            {
                full = 128;
                for (size_t i = 0; i < size; ++i)
                    peak = std::max(peak, std::abs(static_cast<u8>(bytes[at + 8 + i]) - 128));
            }
            if (tag == "data" && bits == 16)
            {
                full = 32768;
                for (size_t i = 0; i + 1 < size; i += 2)
                    peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(
                                              static_cast<u8>(bytes[at + 8 + i]) | static_cast<u8>(bytes[at + 9 + i]) << 8))));
            }
            at += 8 + size + (size & 1);
        }
        ASSERT_GT(full, 0) << entry.path() << " holds no 8- or 16-bit samples";
        EXPECT_LE(peak, full * 9 / 10) << entry.path();
    }
    EXPECT_GE(files, 100u);
}

TEST_F(DemoDataTest, KeySetsAndFontsLoad)
{
    TFKeyConfig keys;
    EXPECT_EQ(keys.GetSetNumber(), 2);
    for (u16 set = 0; set < 2; set++)
    {
        keys.Load(set, false);
        EXPECT_EQ(keys.GetSetNumber(), set + 2);
        std::set<u16> codes;
        for (u16 slot = 0; slot < TFKeyConfig::kBindingCount; slot++)
            codes.insert(*keys.GetKeyPtr(slot));
        EXPECT_EQ(codes.size(), TFKeyConfig::kBindingCount) << "every slot bound, no key twice";
        EXPECT_EQ(codes.count(0), 0u);
    }

    // Every font of the table loads: the names the code asks for directly, the menus' styles,
    // bitmap fonts for titles and buttons.
    TFFontManager fonts(dir.Path());
    EXPECT_GE(fonts.GetEntryCount(), 20u);
    for (const char* name : {"Tooltips", "Loading", "Version", "PopupScroll", "Titbits", "Background",
                             "PCPortrait", "Default", "MissionTitle", "MenuButtonEnabled", "EditField"})
    {
        std::unique_ptr<VXFont> font(fonts.GetFont(name));
        ASSERT_NE(font, nullptr) << name;
        EXPECT_TRUE(font->IsLoaded()) << name;
        EXPECT_GT(font->GetHeight(), 0u) << name;
    }
    std::unique_ptr<VXFont> title(fonts.GetFont("MissionTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsBitmapFont());
    EXPECT_GT(title->GetCharWidth(u'W'), 0);
}

TEST_F(DemoDataTest, RunningAgainWritesTheSameBytes)
{
    auto first = Snapshot(dir.Path());
    // From outside the game folder, as the first run: a program of the game started inside it
    // starts the release log there.
    fs::current_path(previous);
    ASSERT_EQ(RunTool(dir.Path()), 0);
    auto second = Snapshot(dir.Path());
    ASSERT_EQ(first.size(), second.size());
    std::uintmax_t total = 0;
    for (const auto& [name, bytes] : first)
    {
        EXPECT_TRUE(second[name] == bytes) << name;
        total += bytes.size();
    }
    // Most of it is pictures: the movies, the sprite bank, and the demo level's painted map and
    // loading screen by day and by night (the maps in zlib, which unpacks faster than bzip2 but
    // takes half a megabyte more); then the sounds, nearly 6 MB, most of it the four 20-second
    // music loops. The sprite bank holds the climbing and lifting poses, the bound figures and the
    // mounted rider too.
    EXPECT_LT(total, 18u * 1024 * 1024) << "demo data stays small";
}

TEST_F(DemoDataTest, DataTablesLoadAndTheGameWritesTheirCache)
{
    EXPECT_FALSE(fs::exists("Data/Configuration/profile.cpf"));
    TFProfileManager tables("Data\\Configuration", true);
    EXPECT_TRUE(tables.GetReports().empty()) << tables.GetReports()[0];
    EXPECT_EQ(tables.GetWeapons().size(), 3u);
    EXPECT_EQ(tables.GetShootWeapons().size(), 1u);
    ASSERT_EQ(tables.GetCharacters().size(), 4u);
    EXPECT_EQ(tables.GetCharacters()[1]->typeName, "TavishTown");
    EXPECT_EQ(tables.GetSoldiers().size(), 9u);
    ASSERT_EQ(tables.GetMissions().size(), 4u);
    EXPECT_EQ(tables.GetCivilians().size(), 3u);
    EXPECT_TRUE(fs::exists("Data/Configuration/profile.cpf"));
}
