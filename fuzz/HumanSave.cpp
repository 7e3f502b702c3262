// A human's savegame record: knock-out and fatigue words, its fight links, silhouette, body
// obstacle and noise blocks, the actor's record in the middle, strike candidates, pending
// elements and the follow-up.

#include "fuzz/FuzzTarget.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFHumanStatus.h"
#include "game/script/TFSequenceManager.h"

namespace
{
// The least concrete human: its answers come from its own fields.
class FuzzHuman : public TFElementActorHuman
{
public:
    FuzzHuman() : TFElementActorHuman(ElementCivilian, 1, &humanStatus) {}
    u16 GetRegenerationPeriod() const override { return 40; }
    void StoreHealth(i16 value) override { life = value; }
    i16 GetHealth() const override { return life; }
    i16 GetMaxHealth() const override { return 100; }
    bool UseAmmunition(i32, u16) override { return false; }
    u16 GetAmmunition(i32) override { return 0; }
    void AddAmmunition(i32, u16) override {}
    void SetAmmunition(i32, u16) override {}
    u32 GetWeaponMaterial() const override { return 0; }
    u32 GetArmourMaterial() const override { return 0; }

    TFHumanStatus humanStatus;
    i16 life = 100;
};

bool Transfer(TFElementActorHuman& human, TFSequenceManager& manager, const std::string& path, u32 mode)
{
    return FuzzTransfer(
        path, mode, [&human](VXFile& file) { return human.Serialize(file); },
        [&manager] { manager.ResolvePointers(); });
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    FuzzHuman human;
    Transfer(human, manager, WriteFuzzFile("human.sav", data, size), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    FuzzHuman human;
    FuzzHuman opponent;
    human.knockOutLevel = 30;
    human.fatigue = 12;
    human.links.push_back({&opponent, nullptr});
    human.strikeCandidates = {&opponent, &human};
    human.netCount = 2;
    human.followUpCode = 14;
    human.followUpTarget = &opponent;
    human.SetPostureAndActionState(3, 0);
    if (!Transfer(human, manager, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        return {};
    return {ReadFuzzFile("seed.sav")};
}
