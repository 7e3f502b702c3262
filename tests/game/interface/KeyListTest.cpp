// The key-binding list: binding keys to rows, refusing reserved keys, taking a key from the row
// that had it, the Return that binds itself, and the names of the keys.

#include "VXLibNG/ListboxFixture.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/interface/TFWidgetKeyList.h"
#include "game/start/TFKeyConfig.h"
#include "platform/KeyLayout.h"

#include <set>
#include <string>
#include <vector>

namespace
{

// Feeds a key-binding list mouse states that carry a keyboard state, one HandleMouse call at a
// time, and compares the returned events, the row waiting for a key, the stored key codes and the
// texts shown. The fixture loads numbered placeholder texts and clears the bindings; Build then
// connects a list to the shared font and configuration. The step table is one continuous session,
// so a step's expectations depend on the steps before it. The remaining tests check key names,
// reserved codes and a configuration with no keys.
constexpr u16 kNoRow = TFWidgetList::kNone;

// Appends the decimal digits one by one as 16-bit characters, so 155 becomes "T155"; an expected
// string thus tells which text id was looked up.
std::u16string TextId(u32 id)
{
    std::u16string text = u"T";
    for (char c : std::to_string(id))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

// Interface texts "T<id>" for every id the list asks for.
class KeyListTest : public ListboxFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because dir and resources, used below, come from it.
        ListboxFixture::SetUp();
        std::vector<std::u16string> texts;
        // Ids 0 to 239 reach past the highest text the tests expect, 234, which is shown when a
        // key is refused.
        for (u32 id = 0; id < 240; ++id)
            texts.push_back(TextId(id));
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        ASSERT_TRUE(writer.Save(dir / "texts.res"));
        ASSERT_TRUE(resources->AddFile(dir / "texts.res"));
        // Code 0 means no key, so a test starts with no row bound and sets just the codes it
        // needs.
        for (u16 slot = 0; slot < TFKeyConfig::GetBindingCount(); ++slot)
            *config.GetKeyPtr(slot) = 0;
    }

    // Sets up a list in the box from (10, 10) to (110, 110). In the step table the heights 15, 35
    // and 55 hit rows 0, 1 and 2, and (105, 105) hits the scroll bar, so a change of this box or
    // of the font shifts those points.
    void Build(TFWidgetKeyList& list)
    {
        list.Create(u"", VXGeoBoundingBox2D(10, 10, 110, 110), 3, kScrollBar);
        list.SetSurface(VXSURFACE_BACKBUFFER);
        list.GetRenderer().SetFonts(&font, &font, &font, false);
        list.SetKeyConfig(&config);
        list.Draw();
    }

    // Returns what follows the first '|' of a row's text: "T151|T233" gives "T233". Without a '|',
    // find gives npos, npos + 1 wraps to 0 and the whole text comes back.
    static std::u16string RightColumn(TFWidgetKeyList& list, u16 row)
    {
        const std::u16string& text = *list.GetRowTexts().GetAt(row);
        return text.substr(text.find(u'|') + 1);
    }

    // Build gives the list pointers to font and config. The lists are locals of the test bodies,
    // so they are gone before these members are destroyed.
    FixedTestFont font;
    TFKeyConfig config;
    VXWidgetManager manager;
};

} // namespace

TEST_F(KeyListTest, RowsBindTheNextKeyAndGiveTheirOldKeyBackWhenLeft)
{
    *config.GetKeyPtr(0) = 16; // q
    *config.GetKeyPtr(1) = 59; // F1
    *config.GetKeyPtr(2) = 17; // w
    TFWidgetKeyList list;
    Build(list);
    ASSERT_EQ(list.GetRowCount(), 28);
    // A row's name is text 151 + row: row 4 shows 155, and the last row, 27, shows 178, just below
    // the key names that begin at 179.
    EXPECT_EQ(*list.GetRowNames().GetAt(4), u"T155");
    list.TakeFocus(true); // selects the first row

    VXKeyboardState keys(500);
    u32 now = 1000;
    constexpr u16 H = VXMOUSE_LEFT_HELD, L = VXMOUSE_LEFT_CLICK;
    // One entry is one HandleMouse call: its input first, then the state expected after it. A
    // waiting row has code 0 and an empty text, while an unbound row that is not waiting shows
    // T233. Clearing a code to wait does not count as a modification: the flag stays false in the
    // third step and turns true only once x is bound to row 2.
    const struct
    {
        float x, y;
        u16 buttons;
        i16 wheel;
        // Key codes down during this step; an empty list after a step with keys is their release.
        std::vector<u8> held;
        std::vector<u32> events;
        // The row waiting for a key, or kNoRow. A wait begun with Return starts two steps after
        // the press, once the release has passed.
        u16 binding;
        u16 codes[3];
        const char16_t* texts[3];
        bool modified;
    } steps[] = {
        {50, 15, 0, 0, {}, {0}, kNoRow, {16, 59, 17}, {u"q", u"T191", u"w"}, false},
        {50, 15, H, 0, {}, {14}, kNoRow, {16, 59, 17}, {u"q", u"T191", u"w"}, false},
        {50, 15, L, 0, {}, {15}, 0, {0, 59, 17}, {u"", u"T191", u"w"}, false},        // click: waits
        {50, 15, 0, 0, {1}, {9}, 0, {0, 59, 17}, {u"T234", u"T191", u"w"}, false},   // Escape refused
        {50, 15, 0, 0, {}, {}, 0, {0, 59, 17}, {u"T234", u"T191", u"w"}, false},
        {50, 55, 0, 0, {}, {14}, 0, {0, 59, 17}, {u"T234", u"T191", u"w"}, false},
        {50, 55, H, 0, {}, {}, 0, {0, 59, 17}, {u"T234", u"T191", u"w"}, false},
        {50, 55, L, 0, {}, {15}, 2, {16, 59, 0}, {u"q", u"T191", u""}, false},       // old key back
        {50, 55, 0, 0, {59, 45}, {9}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true}, // lower code
        {50, 55, 0, 0, {}, {}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true},
        {105, 105, 0, 0, {}, {14}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true},
        {105, 105, L, 0, {}, {12}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true}, // scroll bar: no
        {105, 105, 0, 1, {}, {13}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true},
        {105, 105, 0, 0, {28}, {2}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true}, // Return down
        {105, 105, 0, 0, {}, {}, kNoRow, {16, 59, 45}, {u"q", u"T191", u"x"}, true},
        {105, 105, 0, 0, {}, {}, 2, {16, 59, 0}, {u"q", u"T191", u""}, true},          // its release
        {105, 105, 0, 0, {28}, {9}, kNoRow, {16, 59, 28}, {u"q", u"T191", u"T203"}, true}, // binds Return
        {105, 105, 0, 0, {}, {}, kNoRow, {16, 59, 28}, {u"q", u"T191", u"T203"}, true},
        {105, 105, 0, 0, {}, {}, kNoRow, {16, 59, 28}, {u"q", u"T191", u"T203"}, true}, // swallowed
        {105, 105, 0, 0, {28}, {2}, kNoRow, {16, 59, 28}, {u"q", u"T191", u"T203"}, true},
        {105, 105, 0, 0, {}, {}, kNoRow, {16, 59, 28}, {u"q", u"T191", u"T203"}, true},
        {105, 105, 0, 0, {}, {}, 2, {16, 59, 0}, {u"q", u"T191", u""}, true},          // the next one
        {50, 35, 0, 0, {}, {}, 2, {16, 59, 0}, {u"q", u"T191", u""}, true},
        {50, 35, 0, 0, {}, {14}, 2, {16, 59, 0}, {u"q", u"T191", u""}, true},
        {50, 35, H, 0, {}, {}, 2, {16, 59, 0}, {u"q", u"T191", u""}, true},
        {50, 35, L, 0, {}, {15}, 1, {16, 0, 28}, {u"q", u"", u"T203"}, true},         // moves the wait
        {50, 35, 0, 0, {}, {}, 1, {16, 0, 28}, {u"q", u"", u"T203"}, true},
        {50, 15, 0, 0, {}, {14}, 1, {16, 0, 28}, {u"q", u"", u"T203"}, true},
        {50, 15, H, 0, {}, {}, 1, {16, 0, 28}, {u"q", u"", u"T203"}, true},
        {50, 15, L, 0, {}, {15}, 0, {0, 59, 28}, {u"", u"T191", u"T203"}, true},
        {50, 15, 0, 0, {59}, {9}, kNoRow, {59, 0, 28}, {u"T191", u"T233", u"T203"}, true}, // taken
    };
    int index = 0;
    for (const auto& s : steps)
    {
        // The buffer is zeroed for each step, so a key that the step does not list counts as
        // released.
        u8 buffer[256] = {};
        for (u8 code : s.held)
            buffer[code] = 0x80;
        // The clock moves on by 100 before each update, so the first step runs at 1100.
        keys.Update(buffer, now += 100);
        VXWidgetMouse mouse = Mouse(s.x, s.y, s.buttons, &keys);
        mouse.wheel = s.wheel;
        mouse.manager = &manager;
        std::vector<u32> events;
        // Events come back as a chain linked by next; a null result leaves the vector empty, which
        // matches the steps that expect no event.
        for (const VXWidgetEvent* e = list.HandleMouse(&mouse); e; e = e->next)
            events.push_back(e->kind);
        EXPECT_EQ(events, s.events) << "step " << index;
        EXPECT_EQ(list.GetBindingRow(), s.binding) << "step " << index;
        // The configuration and the shown text are compared together, so a row that stores a new
        // key but still shows the old one fails.
        for (u16 row = 0; row < 3; ++row)
        {
            EXPECT_EQ(*config.GetKeyPtr(row), s.codes[row]) << "step " << index << " row " << row;
            EXPECT_EQ(RightColumn(list, row), s.texts[row]) << "step " << index << " row " << row;
        }
        EXPECT_EQ(list.IsModified(), s.modified) << "step " << index;
        ++index;
    }
}

TEST_F(KeyListTest, KeysAreNamedByTheirTextOrTheirCharacter)
{
    const struct
    {
        u16 code;
        std::u16string name;
    } cases[] = {{0, u"T233"},   {1, u"T190"},  {59, u"T191"}, {68, u"T200"}, {87, u"T201"}, {88, u"T202"},
                 {156, u"T209"}, {200, u"T179"}, {211, u"T222"}, {16, u"q"},   {30, u"a"},    {2, u"1"},
                 {219, u""},     {256, u""},    {0xFFFF, u""}};
    for (const auto& c : cases)
    {
        // The old content proves that the name is overwritten even for codes such as 219 or 256,
        // where the call returns true with an empty name.
        std::u16string name = u"stale";
        EXPECT_TRUE(TFWidgetKeyList::GetKeyName(c.code, name));
        EXPECT_EQ(name, c.name) << c.code;
    }
    // Every code has a name of its own or the character its key types, never a missing text.
    std::set<std::u16string> texts;
    for (u16 code = 0; code < 256; ++code)
    {
        std::u16string name;
        TFWidgetKeyList::GetKeyName(code, name);
        // A lone letter T would be a typed character, so only longer strings count as text ids.
        if (!name.empty() && name[0] == u'T' && name.size() > 1)
            texts.insert(name);
        else
            EXPECT_LE(name.size(), 1u) << code;
    }
    // 233 - 179 + 1 = 55; code 0 supplies T233.
    EXPECT_EQ(texts.size(), 55u); // ids 179 .. 233, each once
}

TEST_F(KeyListTest, ReservedKeysAreTheFixedSet)
{
    const std::set<u16> reserved = {1, 68, 70, 87, 156, 183, 199, 219, 220, 221};
    // Running on to 299 also checks that codes beyond a byte are not reserved.
    for (u16 code = 0; code < 300; ++code)
        EXPECT_EQ(TFWidgetKeyList::IsReservedKey(code), reserved.count(code) == 1) << code;
}

TEST_F(KeyListTest, AConfigurationWithoutKeysShowsNoKeyEverywhere)
{
    TFWidgetKeyList list;
    Build(list);
    for (u16 row = 0; row < list.GetRowCount(); ++row)
        EXPECT_EQ(*list.GetRowTexts().GetAt(row), TextId(151 + row) + u"|T233");
    *config.GetKeyPtr(5) = 300; // from a damaged profile: names nothing
    // The code was written straight into the configuration, so the row texts have to be rebuilt
    // before the check.
    list.Refresh();
    EXPECT_EQ(RightColumn(list, 5), u"");
}
