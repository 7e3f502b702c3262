// Player characters that a level file places itself: the records of the mission's 'TOTO' chunk.

#include "game/characters/TFElementActorPC.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFGangMember.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

namespace
{

// Turns the records of a level's 'TOTO' chunk into player characters standing on the map.
// LoadLevelChunk opens the chunk, reads the count and has LoadFromLevel consume one record per
// turn from the same file, handing each finished character to the caller's callback. A record is
// read whole, then checked against the grid and the profile table, and only then is a gang member
// found or created and a character built around it. The campaign must exist beforehand, as must a
// grid, either from the services or the global one.
constexpr u16 kNone = 0xFFFF;

// One record as the file holds it.
struct LevelRecord
{
    i16 x = 0;
    i16 y = 0;
    u32 direction = 0;
    u32 initialAction = 0;
    u16 projectionArea = kNone;
    u16 sectorId = kNone;
    u16 layer = 0;
    u32 material = 0;
    u32 character = 0;
    u8 scripted = 0;
    std::string scriptClass;
};

// The fields are packed in this exact order, 31 bytes up to and including the scripted flag. A
// scripted record adds a 16-bit length and that many characters, so a 10-letter name makes 43
// bytes.
LevelRecord ReadRecord(TFHunkReader& in)
{
    LevelRecord r;
    r.x = in.S16();
    r.y = in.S16();
    r.direction = in.U32();
    r.initialAction = in.U32();
    r.projectionArea = in.U16();
    r.sectorId = in.U16();
    r.layer = in.U16();
    r.material = in.U32();
    r.character = in.U32();
    // The read has to stay: it steps over four bytes, and without it the scripted flag would be
    // taken from them.
    in.U32(); // unused
    r.scripted = in.U8();
    if (r.scripted)
    {
        const u16 length = in.U16();
        in.CheckCount(length, 1, "script name bytes of a PC record");
        r.scriptClass.resize(length);
        for (char& c : r.scriptClass)
            c = static_cast<char>(in.U8());
    }
    return r;
}

struct Ground
{
    TFSector* sector;
    TFSightObstacle* area; // null for none
};

// Where the record stands. Every reference of the record is checked against its table first, so
// nothing is built for a broken record.
Ground CheckRecord(const LevelRecord& r, const TFFastFindGrid& grid, size_t characterCount)
{
    // Valid indices run from 0 to the count minus one, so with 40 profiles 39 passes and 40 is
    // reported. LoadFromLevel indexes the table on the strength of this test.
    if (r.character >= characterCount)
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, PC (%d,%d) names character %u of %u in character profiles !", r.x,
                    r.y, r.character, static_cast<unsigned>(characterCount));
    TFHunkReader::CheckLayer(r.layer, grid.GetLayerCount(), "PC record");
    TFSector* sector = grid.ResolveSectorId(r.sectorId, true, false, "PC record");
    if (r.scripted && r.scriptClass.empty())
        ReportError(1, __FILE__, __LINE__, "Script error: a scripted object had no valid script class name.");
    // This has to come before the range test, which would report 0xFFFF as a bad index in any
    // table of ordinary size.
    if (r.projectionArea == kNone)
        return {sector, nullptr};
    const auto& areas = grid.GetSightObstacles();
    if (r.projectionArea >= areas.size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, PC (%d,%d) names projection area %u of %u !", r.x, r.y,
                    r.projectionArea, static_cast<unsigned>(areas.size()));
    TFSightObstacle* area = areas[r.projectionArea];
    if (!(area->kind & TF_SIGHT_FLOOR))
        ReportError(1, __FILE__, __LINE__, "Warning ! PC (%d,%d) not lying on projection area !", r.x, r.y);
    if (!area->mapBox.Contains(VXGeoPoint2D(r.x, r.y)))
        ReportError(1, __FILE__, __LINE__, "Warning ! PC (%d,%d) map position not lying in projection area screen box !",
                    r.x, r.y);
    return {sector, area};
}

// The hero's two rows (on and off hero levels) are one character: a level may name either.
bool IsHeroRow(const TFCharacterProfile* profile)
{
    return profile->typeName == "TavishFenn" || profile->typeName == "TavishTown";
}

// A member on the "TavishFenn" row matches a record naming "TavishTown", though the two profile
// pointers differ.
bool SameCharacter(const TFCharacterProfile* a, const TFCharacterProfile* b)
{
    return a == b || (IsHeroRow(a) && IsHeroRow(b));
}

// A VIP the gang already has comes back healed; anyone else joins the gang as a new member.
TFGangMember* MemberFor(TFCampaign& campaign, TFCharacterProfile* profile)
{
    // Profiles without the hero flag skip the search, so two records naming the same one give two
    // members. A member that is found keeps its own profile, even if the record names the hero's
    // other row.
    if (profile->hero)
        for (TFGangMember* member : campaign.GetGang())
            if (SameCharacter(member->profile, profile))
            {
                member->SetHealth(100);
                return member;
            }
    auto* member = new TFGangMember(profile, true);
    campaign.AddGangMember(member);
    return member;
}

} // namespace

TFElementActorPC* TFElementActorPC::LoadFromLevel(VXFile& file)
{
    TFHunkReader in(file);
    // The chunk's count was checked against the smallest records; script names take more.
    in.CheckCount(1, kLevelRecordSize, "PC records");
    const LevelRecord r = ReadRecord(in);
    TFCampaign* campaign = TFCampaign::GetInstance();
    const TFFastFindGrid* levelGrid = Services().grid ? Services().grid : TFFastFindGrid::GetInstance();
    if (!campaign || !levelGrid)
        ReportError(1, __FILE__, __LINE__, "A level's PC record needs the campaign and the level's grid");
    const auto& characters = campaign->GetProfiles().GetCharacters();
    // Must run before MemberFor, which already changes the campaign by healing or adding a member.
    const Ground ground = CheckRecord(r, *levelGrid, characters.size());

    TFGangMember* member = MemberFor(*campaign, characters[r.character]);
    auto* pc = new TFElementActorPC(member);
    member->placed = 1;
    pc->PrepareForLevel();

    TFPositionInterface& p = pc->GetPlacement();
    p.SetMapPoint(VXGeoPoint2D(r.x, r.y));
    p.layer = r.layer;
    p.sector = ground.sector;
    p.SetCarrier(ground.area);
    p.groundMaterial = r.material;
    p.Validate();
    // Keeps the low four bits, giving 0 to 15: a stored 18 becomes 2. Both fields get the same
    // value, so the character starts out already facing its target direction.
    p.direction = p.targetDirection = static_cast<u16>(r.direction & 15);
    pc->sprite->SetDepthNextTo(nullptr, 0);
    pc->SyncFromSprite();
    pc->TakePlaceAsMoveTarget();
    if (r.scripted)
        pc->BindScript(r.scriptClass);
    pc->SetInitialAction(r.initialAction);
    pc->LaunchIdleElement();
    return pc;
}

void TFElementActorPC::LoadLevelChunk(VXFile& file, const std::function<void(TFElementActorPC*)>& place)
{
    OpenChunk(file, MakeChunkId("TOTO"), 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kLevelRecordSize, "PC records");
    // A count of zero skips the loop and the callback is not called. Otherwise it receives the
    // characters in file order, and no pointer to them is kept here.
    for (u16 i = 0; i < count; ++i)
        place(LoadFromLevel(file));
    CloseChunk(file);
}
