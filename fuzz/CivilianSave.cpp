// A civilian's savegame record: the NPC's record, its own (the next hint list), then its mind's
// local AI record ending with the civilian AI's fields.

#include "fuzz/FuzzTables.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/script/TFSequenceManager.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzCampaign();
    TFElement::SerialCounter() = 0;
    TFSequenceManager sequences;
    TFElementActorCivilian civilian;
    FuzzTransferElement(civilian, sequences, WriteFuzzFile("civilian.sav", data, size), VXFILE_READ);
    TFArtificialIntelligence::ResetGlobals();
}

std::vector<std::string> FuzzSeeds()
{
    FuzzCampaign();
    TFElement::SerialCounter() = 0;
    TFSequenceManager sequences;
    TFElementActorCivilian civilian;
    civilian.nextHintList = 3;
    civilian.begCooldown = 2;
    civilian.cryCount = 4;
    civilian.state = AIStateFleeing;
    civilian.substate = 225;
    civilian.money = 7;
    std::vector<std::string> seeds;
    if (FuzzTransferElement(civilian, sequences, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        seeds.push_back(ReadFuzzFile("seed.sav"));
    TFArtificialIntelligence::ResetGlobals();
    return seeds;
}
