// The campaign part of a savegame as the outer loop reads it (TFCampaign::LoadSaveGame): the
// header, the campaign as its mission began and the current campaign (missions, lists, roster,
// gang, camp production with its workers, relics, names), over the demo tables.
#include "fuzz/FuzzTables.h"

#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"

#include <cstdlib>

namespace
{

class FuzzSaveFolder : public TFSaveGameManager
{
public:
    std::string GetFolder() const override { return FuzzFolder() + "/Profile_000"; }
};

} // namespace

bool FuzzFatalFails()
{
    return true;
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    // Read as the outer loop reads a chosen savegame: a refusal leaves the campaign byte for byte
    // as it was.
    FuzzSaveFolder folder;
    TFSaveGame saveGame(&folder, "QuickSave", u"fuzz");
    WriteFuzzFile("Profile_000/QuickSave", data, size);
    TFCampaign& campaign = FuzzCampaign();
    // Measured after one round trip: an earlier input may have left what a read normalises.
    campaign.RestoreImage(campaign.SaveImage());
    const std::vector<u8> before = campaign.SaveImage();
    if (!campaign.LoadSaveGame(saveGame) && campaign.SaveImage() != before)
        std::abort();
    // Whatever was read, the campaign must write itself back whole.
    VXFile out;
    if (out.Open(FuzzFolder() + "/again.sav", VXFILE_WRITE) == VXFILE_OK)
    {
        out.SetVersion(kFuzzArchiveVersion);
        FuzzCampaign().Serialize(out);
    }
}

std::vector<std::string> FuzzSeeds()
{
    TFCampaign& campaign = FuzzCampaign();
    campaign.Reset();
    demo::RecruitDemoGang(campaign);
    // A zone with a worker, so that the seed reaches the worker records.
    if (TFSectorProduction* arrows = campaign.GetProduction(0))
    {
        arrows->stock = 12;
        arrows->lastYield = 4;
        arrows->workers.push_back({campaign.GetRosterMember(0), VXGeoPoint2D(120.0f, 80.0f), 3});
    }
    VXFile file;
    if (file.Open(FuzzFolder() + "/seed.sav", VXFILE_WRITE) != VXFILE_OK)
        return {};
    TFSaveGameHeader header;
    header.missionId = 1;
    if (!TFSaveGame::SerializeHeader(file, header) || !campaign.Serialize(file) || !campaign.Serialize(file))
        return {};
    if (file.Close() != VXFILE_OK)
        return {};
    return {ReadFuzzFile("seed.sav")};
}
