// The AI's savegame records: the global record (seek points, archery paths, the alert counters
// and the seed) followed by a soldier's local AI record with the soldier's own record inside.

#include "fuzz/FuzzTables.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorSoldier.h"

namespace
{

// One function serves reading and writing, so both keep the same order; a failed global record
// skips the soldier's.
bool TransferRecords(VXFile& file, TFElementActorSoldier& soldier)
{
    return TFArtificialIntelligence::SerializeGlobal(file) && soldier.SerializeLocal(file);
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzCampaign();
    // Reset before the soldier is built, so that the counter does not carry over from earlier
    // inputs.
    TFElement::SerialCounter() = 0;
    TFElementActorSoldier soldier;
    FuzzTransfer(WriteFuzzFile("ai.sav", data, size), VXFILE_READ,
                 [&](VXFile& file) { return TransferRecords(file, soldier); }, [] {});
    // The global record lives outside the soldier, so without this call one input would affect the
    // next.
    TFArtificialIntelligence::ResetGlobals();
}

std::vector<std::string> FuzzSeeds()
{
    FuzzCampaign();
    TFElement::SerialCounter() = 0;
    TFElementActorSoldier soldier;
    soldier.state = AIStateAttacking;
    soldier.substate = 160;
    soldier.alertLevel = 2;
    soldier.forbiddenRemarks.Append(12);
    TFStimulus heard(EventHear);
    heard.parameterKind = 1;
    heard.SetLocation(0, TFMapLocation{40.0f, 50.0f, nullptr, 0});
    heard.SetU32(16, 13);
    soldier.deferredEvents.Append(heard);
    soldier.pendingAlert = heard;
    soldier.seekDirections.Append(3);
    soldier.ownSeekPointA = std::make_unique<TFSeekPoint>();
    // The route holds a bare pointer to the point the soldier owns, so the point must stay alive
    // until the record is written.
    soldier.seekRoute.Append(soldier.ownSeekPointA.get());
    soldier.searchRecord[0] = 61;
    std::vector<std::string> seeds;
    // A failed write leaves the seed list empty instead of adding a partial file.
    if (FuzzTransfer(FuzzFolder() + "/seed.sav", VXFILE_WRITE, [&](VXFile& file) { return TransferRecords(file, soldier); },
                     [] {}))
        seeds.push_back(ReadFuzzFile("seed.sav"));
    TFArtificialIntelligence::ResetGlobals();
    return seeds;
}
