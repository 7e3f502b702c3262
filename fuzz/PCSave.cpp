// A player character's savegame record: its own fields with the roster index of its gang member,
// the action slots with their recorded sequences, then the human's, the actor's and the element's
// records.

#include "fuzz/FuzzTables.h"

#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"

namespace
{
// A peasant joins the demo campaign's roster beside its first member, so that saved records can
// name either.
TFGangMember& Member()
{
    static TFGangMember* member = []
    {
        TFCampaign& campaign = FuzzCampaign();
        auto* peasant = new TFGangMember(campaign.GetProfiles().GetCharacters().at(2), true);
        campaign.AddToRoster(peasant);
        return peasant;
    }();
    return *member;
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFGangMember& member = Member();
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    TFElementActorPC pc(&member);
    FuzzTransferElement(pc, manager, WriteFuzzFile("pc.sav", data, size), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    TFGangMember& member = Member();
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    TFElementActorPC pc(&member);
    pc.startSlot = 2;
    pc.selectedAction = 5;
    pc.actionDisabled[1] = 1;
    pc.tickTimer = 30;
    pc.SetSlotKind(1, 0, 7);
    auto* recorded = new TFSequence();
    auto* wait = new TFSequenceElementGeneric(1, 160, &pc);
    wait->SetParam(2, 25);
    wait->AddToSequence(recorded);
    pc.SetSlotSequences(recorded, nullptr, 2, 9);
    if (!FuzzTransferElement(pc, manager, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        return {};
    return {ReadFuzzFile("seed.sav")};
}
