// The camp script's production natives: 199 binds a campaign production record to a zone, whose
// kind it takes, and 200 adds a drop point from a location; unknown records and handles change
// nothing.

#include "TempDir.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/script/TFCampaignNatives.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFLocation.h"
#include "game/world/TFSectorScript.h"
#include "tools/DemoTables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace
{

u32 CallProductionNative(u32 id, std::initializer_list<u32> words)
{
    u32 block[4] = {};
    u32 n = 0;
    for (u32 word : words)
        block[n++] = word;
    VMNativeArgs args{block, 4 * n};
    return TFNativeTable::Entries()[id].function(&args);
}

TEST(ProductionNatives, BindZonesAndDropPointsOfTheCampaignsRecords)
{
    TempDir tables;
    ASSERT_TRUE(demo::WriteDemoTables(tables.Path()));
    auto campaign = std::make_unique<TFCampaign>(tables.Path().c_str(), false);
    ASSERT_EQ(TFCampaign::GetInstance(), campaign.get());
    TFCampaignNatives::Bind();

    TFSectorScript zone;
    zone.productionKind = 6;
    TFLocation location;
    location.point = VXGeoPoint2D(310, 420);
    location.layer = 2;
    const u32 zoneHandle = TFScriptHandles::Acquire(&zone, TFHandleKind::Sector);
    const u32 locationHandle = TFScriptHandles::Acquire(&location, TFHandleKind::Location);

    CallProductionNative(199, {2, zoneHandle, 250});
    const TFSectorProduction& production = *campaign->GetProduction(2);
    EXPECT_EQ(production.zone, &zone);
    EXPECT_EQ(production.kind, 2u) << "the record keeps its kind";
    EXPECT_EQ(zone.productionKind, 2u) << "the zone takes the record's kind";
    EXPECT_EQ(production.rate, 250);
    CallProductionNative(200, {2, locationHandle});
    ASSERT_EQ(production.dropPoints.size(), 1u);
    EXPECT_EQ(production.dropPoints[0].position.x, 310.0f);
    EXPECT_EQ(production.dropPoints[0].layer, 2);
    EXPECT_EQ(production.dropPoints[0].floorIndex, TFProductionDropPoint::kNoFloor) << "no level, no floor";

    // A record past the thirteen, a location for a zone and a zone for a location change nothing.
    CallProductionNative(199, {13, zoneHandle, 1});
    CallProductionNative(199, {3, locationHandle, 1});
    CallProductionNative(200, {4, zoneHandle});
    EXPECT_EQ(campaign->GetProduction(3)->zone, nullptr);
    EXPECT_TRUE(campaign->GetProduction(4)->dropPoints.empty());

    TFScriptHandles::Release(&zone);
    TFScriptHandles::Release(&location);
}

} // namespace
