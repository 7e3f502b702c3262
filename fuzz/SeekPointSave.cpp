// The savegame records the AI keeps beside the soldiers: a seek point (place, deadline and its
// directions) followed by a reconnaissance report (place, level and the elements it names).

#include "fuzz/FuzzTarget.h"

#include "game/campaign/TFReconnaissanceReport.h"
#include "game/world/TFSeekPoint.h"

namespace
{

bool TransferBoth(VXFile& file, TFSeekPoint& point, TFReconnaissanceReport& report)
{
    return point.SerializeAllData(file) && report.Serialize(file);
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFSeekPoint point;
    TFReconnaissanceReport report;
    FuzzTransfer(WriteFuzzFile("seek.sav", data, size), VXFILE_READ,
                 [&](VXFile& file) { return TransferBoth(file, point, report); }, [] {});
}

std::vector<std::string> FuzzSeeds()
{
    TFSeekPoint point;
    point.x = 120.0f;
    point.y = 340.0f;
    point.deadline = 5000;
    point.directions = {3, 7, 11};
    TFReconnaissanceReport report;
    report.RaiseAlertPoint(2, TFMapLocation{50.0f, 60.0f, nullptr, 0});
    FuzzTransfer(FuzzFolder() + "/seed.sav", VXFILE_WRITE,
                 [&](VXFile& file) { return TransferBoth(file, point, report); }, [] {});
    return {ReadFuzzFile("seed.sav")};
}
