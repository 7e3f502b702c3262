/*
 * Checks how a gang member's status behaves, from its two skill levels up to its saved record. The
 * early tests build small profiles with Peasant and read back levels, ammunition and names.
 * Difficulty, random state and the campaign's list of given names are shared beyond a single
 * status, so tests that change the first two put them back, and name tests need a live campaign
 * before a member's name is drawn. The StatusRecord tests fill one member with distinct values,
 * then compare its saved bytes with a hand-built record and load whole, altered and shortened
 * copies.
 */
#include "CharacterTexts.h"
#include "RecordBytes.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFGangMember.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{

// Fills the profile's action slots from the front, in list order. There is no bound check here, so
// the list must fit the actions array. Order matters when two actions share one counter.
TFCharacterProfile Peasant(std::initializer_list<std::pair<u32, u16>> actions)
{
    TFCharacterProfile p;
    p.lookupName = "Paysan X";
    p.skill0Level = 30;
    p.skill1Level = 40;
    int i = 0;
    for (auto [action, count] : actions)
    {
        p.actions[i] = action;
        p.actionCounts[i++] = count;
    }
    return p;
}

// Puts the player's difficulty back as the test found it.
struct DifficultyGuard
{
    // Read when the guard is constructed, so the guard must be declared before the test changes
    // the difficulty.
    u32 old = TFPlayerProfileManager::Current().difficulty;
    ~DifficultyGuard() { TFPlayerProfileManager::Current().difficulty = old; }
};

TEST(HumanStatus, ExperienceCarriesWholeHundredsUpToLevel100)
{
    struct Case
    {
        u32 level, progress;
        bool scale;
        float amount;
        u32 wantLevel, wantProgress;
    };
    // Progress and gain are summed, then each full hundred becomes a level: 50 + 60 = 110 lifts 99
    // to 100 with 10 left. 50 + 250 = 300 would lift it by three, so the cap applies and progress
    // ends at 0. Scaling multiplies the progress held: 80 * 1.5 = 120 gives level 11 and 20.
    const Case cases[] = {
        {99, 50, false, 60, 100, 10},      // carries into 100
        {99, 50, false, 250, 100, 0},      // 102 is capped
        {100, 7, false, 500, 100, 507},    // at the top progress only grows
        {10, 80, true, 1.5f, 11, 20},      // scaled, then carried
        {10, 30, false, 69, 10, 99},       // below a hundred nothing carries
        {250, 0, false, 300, 250, 300},    // a level set above 100 never carries
    };
    for (const Case& c : cases)
    {
        TFHumanStatus status;
        status.SetLevel(1, c.level);
        status.AddExperience(1, c.progress);
        status.SetLevel(1, c.level); // AddExperience may have carried the seed progress
        if (c.scale)
            status.ScaleExperience(1, c.amount);
        else
            status.AddExperience(1, static_cast<u32>(c.amount));
        EXPECT_EQ(std::tuple(status.GetLevel(1), status.GetProgress(1)), std::tuple(c.wantLevel, c.wantProgress))
            << c.level << " " << c.progress << " " << c.amount;
        EXPECT_EQ(status.GetLevel(0) + status.GetProgress(0), 0u); // the other skill is untouched
    }
    // Skills are numbered 0 and 1. Writes to other numbers must be harmless, and reading one gives
    // 0.
    TFHumanStatus status;
    status.AddExperience(2, 500); // no such skill
    status.SetLevel(7, 9);
    EXPECT_EQ(status.GetLevel(2), 0u);
}

TEST(PCStatus, StartingAmmunitionFollowsTheDifficulty)
{
    DifficultyGuard guard;
    const TFCharacterProfile archer = Peasant({{1, 6}, {11, 12}, {5, 7}}); // bow, apple, stone
    // Rows are difficulties, columns are actions 1, 11 and 5. Difficulty 1 keeps the profile's
    // counts; 0 raises 6 to 8 and 12 to 15, while 2 lowers them to 4 and 9. The 7 stones stay the
    // same throughout.
    const u16 want[3][3] = {{8, 15, 7}, {6, 12, 7}, {4, 9, 7}};
    for (u8 difficulty = 0; difficulty < 3; ++difficulty)
    {
        TFPlayerProfileManager::Current().difficulty = difficulty;
        TFPCStatus status(archer, true);
        EXPECT_EQ(*status.GetAmmunitionPtr(1), want[difficulty][0]) << int(difficulty);
        EXPECT_EQ(*status.GetAmmunitionPtr(11), want[difficulty][1]);
        EXPECT_EQ(*status.GetAmmunitionPtr(5), want[difficulty][2]);
        EXPECT_EQ(status.GetLevel(0), 30u);
        EXPECT_EQ(status.GetLevel(1), 40u);
        EXPECT_EQ(status.GetHealth(), 100);
        EXPECT_EQ(status.GetStartSlot(), TFPCStatus::kNoStartSlot);
    }
    // With false as the second argument the profile's counts are not handed out, so the counters
    // start at zero.
    TFPCStatus recruit(archer, false);
    EXPECT_EQ(*recruit.GetAmmunitionPtr(1) + *recruit.GetAmmunitionPtr(11) + *recruit.GetAmmunitionPtr(5), 0);
}

TEST(PCStatus, CountersAreSharedOrMissingByAction)
{
    TFPCStatus status(Peasant({{13, 3}, {14, 5}}), true); // eat then guzzle: the later count stays
    EXPECT_EQ(*status.GetAmmunitionPtr(13), 5);
    EXPECT_EQ(status.GetAmmunitionPtr(13), status.GetAmmunitionPtr(14));
    // Actions without a counter give null, as do numbers outside the range, here -1 and 1000, so
    // callers must test the pointer before using it.
    for (i32 none : {-1, 0, 2, 3, 6, 10, 15, 18, 20, 1000})
        EXPECT_EQ(status.GetAmmunitionPtr(none), nullptr) << none;
    status.SetAmmunition(0, 9); // ignored
    status.ClearAmmunition();
    for (i32 action : {1, 4, 5, 11, 12, 13, 16, 17, 19})
        EXPECT_EQ(*status.GetAmmunitionPtr(action), 0) << action;
}

TEST(PCStatus, HeroesGetTheirDisplayNamesOthersAnUnusedDrawnName)
{
    CharacterTexts texts;
    ASSERT_TRUE(texts.Loaded());
    TFCharacterProfile hero;
    hero.hero = 1;
    hero.lookupName = "Orrin Ashby";
    EXPECT_EQ(TFPCStatus::BuildName(hero), demo::HeroDisplayNames()[2]);
    // The lookup needs an exact match: one trailing space misses the table and gives the fallback
    // name.
    hero.lookupName = "Orrin Ashby ";
    EXPECT_EQ(TFPCStatus::BuildName(hero), u"Super Star !");

    const u32 seedState = TFRandom::GetState();
    TableFolder folder;
    // BuildName takes no campaign argument, yet the name it draws is entered in this one, so the
    // campaign must exist before the first draw.
    TFCampaign campaign(folder.Path(), false);
    TFRandom::Seed(77);
    const std::u16string first = TFPCStatus::BuildName(Peasant({}));
    TFRandom::Seed(77);
    const std::u16string second = TFPCStatus::BuildName(Peasant({}));
    TFRandom::Seed(seedState);
    EXPECT_TRUE(campaign.IsNameGiven(first));
    EXPECT_NE(first, second); // the same draw is taken already, so a later one is used
    const auto space = first.find(u' ');
    ASSERT_NE(space, std::u16string::npos);
    const auto& firstNames = demo::CharacterFirstNames();
    const auto& lastNames = demo::CharacterLastNames();
    EXPECT_NE(std::find(firstNames.begin(), firstNames.end(), first.substr(0, space)), firstNames.end());
    EXPECT_NE(std::find(lastNames.begin(), lastNames.end(), first.substr(space + 1)), lastNames.end());
    // The hero still has the trailing space here, so the name checked is the fallback one.
    EXPECT_FALSE(campaign.IsNameGiven(TFPCStatus::BuildName(hero))); // heroes' names are not entered
}

TEST(PCStatus, WhenEveryDrawnNameIsTakenTheMemberIsMisteryman)
{
    // One first and one last name only: the second member can draw nothing new.
    std::vector<std::u16string> texts(150);
    // Entries 100 to 121 supply the first names and 122 to 143 the last names, 22 of each.
    for (int i = 0; i < 22; ++i)
    {
        texts[100 + i] = u"Ash";
        texts[122 + i] = u"Moor";
    }
    CharacterTexts resources(texts);
    ASSERT_TRUE(resources.Loaded());
    TableFolder folder;
    TFCampaign campaign(folder.Path(), false);
    EXPECT_EQ(TFPCStatus::BuildName(Peasant({})), u"Ash Moor");
    // The fallback is not entered as given, which is why a third member can receive it too.
    EXPECT_EQ(TFPCStatus::BuildName(Peasant({})), u"Misteryman");
    EXPECT_EQ(TFPCStatus::BuildName(Peasant({})), u"Misteryman");
    EXPECT_FALSE(campaign.IsNameGiven(u"Misteryman"));
}

class StatusRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_member.profile = m_campaign.GetProfiles().GetCharacters()[2];
        m_member.SetLevel(0, 12);
        m_member.AddExperience(0, 34);
        m_member.SetLevel(1, 56);
        m_member.AddExperience(1, 78);
        m_member.SetHealth(61);
        m_member.SetKnockedOut(1);
        // Counter n receives n + 1, so each value in the record tells which counter it came from.
        const i32 actions[] = {12, 1, 11, 13, 5, 19, 17, 16, 4}; // counters 0-8
        for (u16 i = 0; i < 9; ++i)
            m_member.SetAmmunition(actions[i], static_cast<u16>(i + 1));
        m_member.SetName(u"Quill Fernsby");
        m_member.SetStartSlot(3);
        m_member.placed = 1;
    }
    static std::string Expected()
    {
        RecordBytes b;
        b.Signature("TFHumanStatus").U32(12).U32(34).U32(56).U32(78).Signature("TFPCStatus").U16(61).U8(1);
        // The record does not follow counter order: the values come out as 1, 3, 2, 7, 8, 9, 4, 5,
        // 6.
        for (unsigned counter : {0, 2, 1, 6, 7, 8, 3, 4, 5})
            b.U16(counter + 1);
        b.U16(3).Wide(u"Quill Fernsby").U32(2).U8(1);
        return b.Bytes();
    }

    // The folder is declared before the campaign because members are built in this order and the
    // campaign takes its path.
    TableFolder m_folder;
    TFCampaign m_campaign{m_folder.Path(), false};
    TempDir m_dir;
    TFGangMember m_member;
};

TEST_F(StatusRecord, MemberSavesToTheLayoutAndLoadsBack)
{
    const std::string bytes = SaveToBytes(m_dir, [this](VXFile& f) { return m_member.Serialize(f); });
    EXPECT_EQ(bytes, Expected());
    TFGangMember loaded;
    ASSERT_TRUE(LoadFromBytes(m_dir, bytes, [&loaded](VXFile& f) { return loaded.Serialize(f); }));
    // Saving the loaded member again compares all the recorded fields at once, including those not
    // read back one by one below.
    EXPECT_EQ(SaveToBytes(m_dir, [&loaded](VXFile& f) { return loaded.Serialize(f); }), bytes);
    EXPECT_EQ(loaded.profile, m_member.profile);
    EXPECT_EQ(loaded.GetName(), u"Quill Fernsby");
}

TEST_F(StatusRecord, AMemberNamingNoCharacterFailsAndKeepsItsOwn)
{
    std::string bytes = Expected();
    // The record ends with a four-byte character index and the one-byte placed flag, so the index
    // starts five bytes from the end.
    bytes.replace(bytes.size() - 5, 4, 4, '\xFF'); // the character reference: no row
    // Starts with a valid profile, so the last check can show that the failed load left it alone.
    TFGangMember loaded(m_member.profile, false);
    EXPECT_FALSE(LoadFromBytes(m_dir, bytes, [&loaded](VXFile& f) { return loaded.Serialize(f); }));
    EXPECT_EQ(loaded.profile, m_member.profile);
}

TEST_F(StatusRecord, EveryTruncationFailsTheLoad)
{
    const std::string bytes = Expected();
    // Each cut inside a field fails, including the last byte (the in-level flag). A cut inside a
    // class signature is a broken stream, which ends the program; those are left out.
    for (size_t cut = 16; cut < bytes.size(); cut = cut == 31 ? 48 : cut + 1)
    {
        // A fresh member for each cut keeps values from an earlier partial load out of the next
        // one.
        TFGangMember loaded;
        EXPECT_FALSE(LoadFromBytes(m_dir, bytes.substr(0, cut), [&loaded](VXFile& f) { return loaded.Serialize(f); }))
            << cut;
    }
}

} // namespace
