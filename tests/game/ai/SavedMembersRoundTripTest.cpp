// Each member that the member list marks saved, for the minds of the level's people, comes back
// through the mind's record: a civilian's mind with every such member varied is written and
// read into a fresh civilian's.

#include "game/campaign/support/SavedMembersRoundTrip.h"
#include "game/engine/DemoLevelFixture.h"

#include "game/ai/TFArtificialBonhomie.h"
#include "game/characters/TFElementActorCivilian.h"

template <> struct TFSavedMembersProbe<TFArtificialBonhomie>
{
    static constexpr const char* kListed = "TFArtificialBonhomie";
    static std::vector<saved_members::Member<TFArtificialBonhomie>> Members()
    {
        using B = TFArtificialBonhomie;
        return {
            TF_SAVED_FIXED(B, firstStart, u8(0)),
            TF_SAVED_FIELD(B, spareActor),
            TF_SAVED_FIXED(B, civilianFlag, u8(0)),
            TF_SAVED_FIELD(B, begCooldown),
            TF_SAVED_FIELD(B, cryCount),
        };
    }
};

// The civilian's own part of its mind's record, on the demo level with a PC and a soldier for
// the spare actor to name.
TEST(MindRoundTrip, ACivilianKeepsItsMind)
{
    DemoLevelFixture level;
    level::LevelCharacter hero;
    hero.x = 400;
    hero.y = 700;
    hero.direction = 4;
    hero.character = 1;
    level.LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}});
    saved_members::Record<TFArtificialBonhomie> record;
    record.make = [] { return std::unique_ptr<TFArtificialBonhomie>(new TFElementActorCivilian()); };
    record.serialize = [](TFArtificialBonhomie& mind, VXFile& file)
    { return mind.TFArtificialBonhomie::SerializeConcreteAI(file); };
    record.elements = {level.engine->pcs[0], level.engine->soldiers[0]};
    saved_members::ExpectRoundTrip(record);
}
