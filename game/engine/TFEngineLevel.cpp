// Level files: the proto-level and mission chunk files, the map and mini-map pictures, the
// filing of the loaded elements and the level start.

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicture16.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFAmbiance.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFScript.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"

#include <cctype>
#include <memory>

namespace
{

// What the ambiance decides: its folder, the shadow colour, the palette set and the NPCs' sight.
struct Ambiance
{
    u32 value;
    const char* folder;
    u8 shadow[3];
    u32 paletteSet;
    u16 sightRange;
};

const Ambiance kAmbiances[] = {
    {1, "\\Day\\", {45, 45, 35}, 0, 400},      {2, "\\Fog\\", {85, 77, 90}, 2, 300},
    {4, "\\Night\\", {0, 0, 0}, 1, 300},       {8, "\\Attack\\", {45, 45, 35}, 0, 400},
    {16, "\\Custom1\\", {45, 45, 35}, 0, 400}, {32, "\\Custom2\\", {45, 45, 35}, 0, 400},
    {64, "\\Custom3\\", {45, 45, 35}, 0, 400}, {128, "\\Custom4\\", {45, 45, 35}, 0, 400},
};

const Ambiance* FindAmbiance(u32 value)
{
    for (const Ambiance& a : kAmbiances)
        if (a.value == value)
            return &a;
    return nullptr;
}

// Cell maths works on signed 16-bit map coordinates.
constexpr u32 kMaxMapSide = 32767;
// A start record without its name: 2 + 2 + 4 + 4 + 2 + 2 + 2 + 4 + 10 + 1 + 1 bytes.
constexpr u32 kStartRecordSize = 34;
// The smallest chunk: its 12-byte header.
constexpr u32 kChunkHeaderSize = 12;

constexpr u32 Id(const char (&name)[5])
{
    return MakeChunkId(name);
}

// The position just past the innermost open chunk.
u32 OpenChunkEnd()
{
    const ChunkStackEntry& top = ChunkStack::Entries().back();
    return top.start + top.size - 4;
}

// A chunk the game has no reader for ('MEOW' among the actors: the level format gives it no
// content) is passed over whole, with a notice.
void SkipUnimplemented(VXFile& file)
{
    ReportError(0, __FILE__, __LINE__, "ACHTUNG : Unimplemented chunk skipped");
    SkipChunk(file);
}

std::string ReadName(TFHunkReader& in, const char* what)
{
    const u16 length = in.U16();
    in.CheckCount(length, 1, what);
    std::string name(length, '\0');
    for (char& c : name)
        c = static_cast<char>(in.U8());
    return name;
}

void CheckFileName(const std::string& name, const char* what)
{
    if (!TFEngine::IsSafeFileName(name))
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, the %s \"%s\" cannot name a file !",
                    what, name.c_str());
}

} // namespace

bool TFEngine::IsSafeFileName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

u32 TFEngine::GetPaletteSet() const
{
    const Ambiance* a = FindAmbiance(ambiance);
    return a ? a->paletteSet : 0;
}

void TFEngine::SetAmbianceValues()
{
    const Ambiance* a = FindAmbiance(ambiance);
    if (!a)
        return; // other values leave the shadow colour and the sight range as they were
    if (drawManager)
        shadowColour = static_cast<u16>(drawManager->MakeColor(a->shadow[0], a->shadow[1], a->shadow[2]));
    sightRange = a->sightRange;
}

void TFEngine::PrepareDictionaries()
{
    TFFrameHolder* holder = TFFrameHolder::GetInstance();
    if (!holder)
        return;
    // Only the set this ambiance draws with is kept: another level's tinted copies must not stay.
    switch (ambiance)
    {
    case AmbianceFog:
        holder->ClearDictionaries(1);
        holder->CreateFogDictionaries();
        holder->SetMarkTranslucency(10);
        break;
    case AmbianceNight:
        holder->ClearDictionaries(2);
        holder->CreateNightDictionaries();
        holder->SetMarkTranslucency(40);
        break;
    default:
        holder->ClearDictionaries(1);
        holder->ClearDictionaries(2);
        holder->SetMarkTranslucency(40);
        break;
    }
    holder->ApplyShadowColour();
}

bool TFEngine::LoadLevel(const TFMissionRecord& record)
{
    // Names; the globals of another level go.
    scriptGlobals.Clear();
    mission = record;
    missionName = record.missionName;
    levelName = record.levelName;
    CheckFileName(levelName, "level name");
    CheckFileName(missionName, "mission name");
    const std::string& levels = g_startupRecord.levelsFolder;
    // Both files and their outer chunks.
    VXFile proto;
    if (proto.Open(levels + "\\" + levelName + ".tfp", VXFILE_READ) != VXFILE_OK)
        ReportError(1, __FILE__, __LINE__, "STRENGSTENS UNTERSAGT : Unable to open proto-level file !");
    OpenChunk(proto, Id("MEUH"), 2);
    const u32 protoEnd = OpenChunkEnd();
    VXFile missionFile;
    if (missionFile.Open(levels + "\\" + missionName + ".tfm", VXFILE_READ) != VXFILE_OK)
        ReportError(1, __FILE__, __LINE__, "STRENGSTENS UNTERSAGT : Unable to open mission file !");
    OpenChunk(missionFile, Id("DUTY"), 2);
    const u32 missionEnd = OpenChunkEnd();
    // Item templates: made once the element services are published (below, after the map).
    // 'FOOT', then the mission's resource description (its texts and dialogues).
    const std::string mapName = ReadChunkFoot(missionFile);
    if (record.id != 0 && !levelDatabase.Find(record.id))
        LoadMissionResources(record.id);
    // The loading screen; the map.
    ShowLoadingStart();
    LoadMap(mapName, ambiance);
    // The level's light, the element services and the item templates.
    SetAmbianceValues();
    PublishElementServices();
    TFElementObjectTemplate::CreateItemTemplates();
    // The overlays take their pictures once the resources are there.
    if (resourceManager)
    {
        titbits.LoadGraphics(*resourceManager);
        groundMarks.LoadGraphics(*resourceManager);
        actorMarker.LoadGraphics(*resourceManager);
    }
    // Every chunk of both files, dispatched by its id.
    while (proto.Tell() < protoEnd)
        DispatchProtoLevelChunk(proto);
    while (missionFile.Tell() < missionEnd)
        DispatchMissionChunk(missionFile);
    // Mission file first: it was opened last.
    CloseChunk(missionFile);
    CloseChunk(proto);
    // A beggar's hints name scrolls of the level: all of them are read now.
    TFElementActorCivilian::CheckHintScrolls(npcs.items, TFElementScroll::LevelScrolls().size());
    // The grid's fixed arrays, then the elements and the doors' first states.
    grid.Compact();
    FileLoadedElements(startRecords);
    pathFinder->ResetDoorStates();
    // The mission script (it starts with the level, after it the scrolls' scripts).
    BindLevelScript();
    // Characters must stand on a layer of the level, and should stand on free ground.
    for (TFElement* actor : actors)
    {
        if (actor->layer > grid.GetLayerCount())
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Character at (%f,%f) lying on wrong layer (%d) !",
                        static_cast<double>(actor->x), static_cast<double>(actor->y), actor->layer);
        else if (actor->GetSprite() && !grid.IsBoxFree(actor->GetPlacement().boundingBox, actor->layer))
            ReportError(0, __FILE__, __LINE__, "VERBOTEN : Character at (%f,%f) lying in an obstacle !",
                        static_cast<double>(actor->x), static_cast<double>(actor->y));
    }
    // Every position is made whole, every sprite stands at its own depth and every element
    // takes the player's highlight option.
    for (TFElement* element : allElements)
    {
        if (TFSprite* sprite = element->GetSprite())
        {
            element->GetPlacement().Validate();
            sprite->SetDepthNextTo(nullptr, 0);
        }
        element->SetHighlightMode(ProfileGraphics());
    }
    // The view cone takes the player's stipple option and screen size, and the background.
    viewCone->InitForLevel(ProfileGraphics().viewConeSetting, static_cast<u16>(ProfileGraphics().resolution.x),
                           static_cast<u16>(ProfileGraphics().resolution.y));
    // How many elements the level brought.
    elementCountAtLoad = allElements.Size();
    // The sprites' frame dictionaries.
    PrepareDictionaries();
    // The loading screen ends.
    ShowLoadingEnd();
    // The view starts on the leading available PC.
    TFElement* leader = nullptr;
    for (TFElement* pc : pcs)
        if (pc->available && (!leader || pc->GetOrderingValue() > leader->GetOrderingValue()))
            leader = pc;
    if (leader)
    {
        CentreViewOnElement(leader);
        SendButton(BtnSelectOnly, leader);
    }
    // The start records have served.
    startRecords.clear();
    return true;
}

std::string TFEngine::ReadChunkFoot(VXFile& file)
{
    OpenChunk(file, Id("FOOT"), 4);
    TFHunkReader in(file);
    levelStamp = in.U32();
    ambiance = in.U32();
    const std::string mapName = ReadName(in, "map name bytes");
    CheckFileName(mapName, "map name");
    in.U32();
    CloseChunk(file);
    return mapName;
}

void TFEngine::ReadChunkSpok(VXFile& file)
{
    OpenChunk(file, Id("SPOK"), 3);
    TFHunkReader in(file);
    if (in.U32() != levelStamp)
        ReportError(0, __FILE__, __LINE__,
                    "ACHTUNG : Proto-level and mission do not match (This may cause crashes) !");
    levelFlag = in.U8();
    // The same byte suppresses the blips of the elements the level's files build after it.
    TFElement::Services().suppressBlips = levelFlag;
    defaultMaterial = in.U32();
    grid.SetDefaultMaterial(defaultMaterial);
    CloseChunk(file);
}

void TFEngine::ReadChunkStat(VXFile& file)
{
    OpenChunk(file, Id("STAT"), 2);
    grid.LoadMotionAreas(file);
    pathFinder->LoadMotionHunk(file);
    CloseChunk(file);
}

void TFEngine::LoadGridHunk(VXFile& file, u32 id)
{
    if (!grid.LoadHunk(id, file))
        SkipUnimplemented(file);
}

void TFEngine::DispatchProtoLevelChunk(VXFile& file)
{
    const u32 id = PeekChunkId(file);
    ShowLoadingChunk(id, false);
    switch (id)
    {
    case Id("TEXT"):
    case Id("WOAW"):
    case Id("PPPP"):
    case Id("DARK"):
    case Id(" AZ "):
    case Id("007 "):
    case Id("FACE"):
    case Id("FARM"):
        LoadGridHunk(file, id);
        break;
    case Id("SPOK"):
        ReadChunkSpok(file);
        break;
    case Id("STAT"):
        ReadChunkStat(file);
        break;
    case Id("BGND"):
        SkipChunk(file);
        break;
    case Id("TUPO"):
        ReadPatches(file, Id("TUPO"));
        break;
    case Id("LOUD"):
        // The level's sound sources of this ambiance; a game without sound passes them over.
        if (sound)
            sound->LoadSoundSources(file, ambiance);
        else
            SkipChunk(file);
        break;
    case Id("FLIM"):
        TFElementFX::LoadLevelChunk(file, [this](TFElementFX* effect) { AddElement(effect, true, true); });
        break;
    default:
        ReportError(0, __FILE__, __LINE__, "ACHTUNG : Unknown chunk skipped in proto-level file");
        SkipChunk(file);
        break;
    }
}

void TFEngine::DispatchMissionChunk(VXFile& file)
{
    const u32 id = PeekChunkId(file);
    ShowLoadingChunk(id, true);
    switch (id)
    {
    case Id("HIRN"):
    case Id("GULP"):
        LoadGridHunk(file, id);
        break;
    case Id("TUPO"):
    case Id("POUF"):
        // The mission's patch reader opens 'POUF' whatever the id: a 'TUPO' here is a broken level.
        ReadPatches(file, Id("POUF"));
        break;
    case Id("BOYZ"):
        ReadActors(file);
        break;
    case Id("CAVE"):
        ReadBuildingTenants(file);
        break;
    case Id("RAIL"):
        hikingGuide.LoadPathHunk(file, grid);
        break;
    case Id("ZORG"):
        ReadBonuses(file);
        break;
    case Id("SKRO"):
        ReadScrolls(file);
        break;
    case Id("TING"):
        TFElementMobile::LoadLevelChunk(file, [this](TFElementMobile* mobile) { AddElement(mobile, true, true); });
        break;
    default:
        ReportError(0, __FILE__, __LINE__, "ACHTUNG : Unknown chunk skipped in mission file");
        SkipChunk(file);
        break;
    }
}

void TFEngine::ReadPatches(VXFile& file, u32 id)
{
    OpenChunk(file, id, 3);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, TFPatch::kMinRecordSize, "patches");
    for (u16 i = 0; i < count; ++i)
    {
        auto* patch = new TFPatch();
        patch->Load(file, grid, static_cast<u32>(grid.GetPatches().size()));
        grid.AddPatch(patch, patch->layer, true);
        AddElement(patch->element, true, true);
    }
    CloseChunk(file);
}

void TFEngine::ReadActors(VXFile& file)
{
    OpenChunk(file, Id("BOYZ"), 3);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kChunkHeaderSize, "actor chunks");
    for (u16 i = 0; i < count; ++i)
    {
        ShowLoadingStep(9, 20.0f / count);
        switch (PeekChunkId(file))
        {
        case Id("SCOT"):
            ReadStartRecords(file);
            break;
        case Id("TOTO"):
            TFElementActorPC::LoadLevelChunk(file, [this](TFElementActorPC* pc) {
                AddElement(pc, true, true);
                SetCharacterAvailable(pc, false);
            });
            break;
        case Id("BORG"):
            ReadSoldiers(file);
            break;
        case Id("BOOM"):
            TFElementTarget::LoadLevelChunk(file, [this](TFElementTarget* target) { AddElement(target, true, true); });
            break;
        case Id("OILE"):
            TFElementActorCivilian::LoadLevelChunk(file, [this](TFElementActorCivilian* civilian) {
                AddElement(civilian, true, true);
                missionStat.moneyCarried += static_cast<i32>(civilian->money);
            });
            break;
        case Id("MEOW"):
            SkipUnimplemented(file);
            break;
        default:
            ReportError(1, __FILE__, __LINE__, "Unknow sub chunk in actor chunk");
            break;
        }
    }
    CloseChunk(file);
}

void TFEngine::ReadBonuses(VXFile& file)
{
    OpenChunk(file, Id("ZORG"), 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, TFElementBonus::kRecordSize, "bonus records");
    for (u16 i = 0; i < count; ++i)
    {
        TFElementBonus* bonus = TFElementBonus::LoadBonusRecord(file);
        AddElement(bonus, true, true);
        if (bonus->GetItemIndex() == TFElementBonus::kRansomGold)
            missionStat.moneyInBonuses += bonus->GetState();
    }
    CloseChunk(file);
}

void TFEngine::ReadScrolls(VXFile& file)
{
    OpenChunk(file, Id("SKRO"), 4);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, TFElementScroll::kMinRecordSize, "scroll records");
    for (u16 i = 0; i < count; ++i)
    {
        auto scroll = std::make_unique<TFElementScroll>();
        scroll->LoadFromMission(file);
        AddElement(scroll.release(), true, true);
    }
    CloseChunk(file);
}

void TFEngine::ReadSoldiers(VXFile& file)
{
    const u32 first = soldiers.Size();
    TFElementActorSoldier::LoadLevelChunk(file, [this](TFElementActorSoldier* soldier) {
        AddElement(soldier, true, true);
        missionStat.moneyCarried += static_cast<i32>(soldier->money);
        // The statistics' "spared X of N" counts the enemy's soldiers only, as the mission's end does.
        if (soldier->GetSide() == 1)
            ++missionStat.soldiersInMission;
    });
    // A group names soldiers by their place in the level's soldier list: one past it is dropped.
    const u32 count = soldiers.Size();
    for (u32 i = first; i < count; ++i)
    {
        auto* soldier = dynamic_cast<TFElementActorSoldier*>(soldiers[i]);
        if (!soldier)
            continue;
        for (i32 m = soldier->missionList.GetCount() - 1; m >= 0; --m)
            if (*soldier->missionList.GetAt(m) >= count - first)
            {
                ReportError(0, __FILE__, __LINE__, "VERBOTEN : Soldier %u names group member %u of %u soldiers !",
                            i - first, static_cast<unsigned>(*soldier->missionList.GetAt(m)), count - first);
                soldier->missionList.RemoveAt(m);
            }
    }
}

void TFEngine::ReadStartRecords(VXFile& file)
{
    OpenChunk(file, Id("SCOT"), 4);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kStartRecordSize, "start records");
    for (u16 i = 0; i < count; ++i)
    {
        TFBeamMe record;
        record.position.x = in.U16();
        record.position.y = in.U16();
        record.direction = in.U32();
        record.initialAction = in.U32();
        record.projectionArea = in.U16();
        record.sectorId = in.U16();
        record.layer = in.U16();
        const u32 material = in.U32();
        for (u16 bit = 0; bit < 10; ++bit)
            if (in.U8() & 1)
                record.flags = static_cast<u16>(record.flags | 1u << bit);
        if (in.U8() != 0)
            record.scriptReference = ReadName(in, "script name bytes");
        record.recordByte = in.U8();
        record.index = i;
        record.material = static_cast<u16>(material >= 9 ? grid.GetDefaultMaterial() : material);
        if (record.layer > grid.GetLayerCount())
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Beam-me at (%f,%f) lying on wrong layer (%d) !",
                        static_cast<double>(record.position.x), static_cast<double>(record.position.y),
                        record.layer);
        const bool inTable = record.sectorId == kNoSectorId || record.sectorId < grid.GetSectorSlotCount();
        const TFSector* sector = inTable ? grid.GetSectorOrFallback(record.sectorId) : nullptr;
        if (!sector || (sector->kind & kWalkableMotionArea) != kWalkableMotionArea)
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Beam-me at (%f,%f) lying on wrong sector (%d) !",
                        static_cast<double>(record.position.x), static_cast<double>(record.position.y),
                        record.sectorId);
        startRecords.push_back(record);
    }
    startRecordCount = static_cast<u32>(startRecords.size());
    CloseChunk(file);
}

void TFEngine::ReadBuildingTenants(VXFile& file)
{
    OpenChunk(file, Id("CAVE"), 3);
    TFHunkReader in(file);
    const u16 buildings = in.U16();
    if (buildings != grid.GetBuildings().size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, %u building tenant lists for %u buildings !", buildings,
                    static_cast<unsigned>(grid.GetBuildings().size()));
    for (u16 b = 0; b < buildings; ++b)
    {
        TFSectorBuilding* building = grid.GetBuildings()[b];
        const u16 tenants = in.U16();
        in.CheckCount(tenants, 2, "building tenants");
        for (u16 t = 0; t < tenants; ++t)
        {
            const u16 index = in.U16();
            TFElement* tenant = index < allElements.Size() ? allElements[index] : nullptr;
            if (!tenant || (tenant->kind & 7) != ElementHuman)
            {
                ReportError(0, __FILE__, __LINE__, "VERBOTEN : A building occupant is not a human !");
                continue;
            }
            // A tenant is off the map while inside, like anyone who walks in.
            building->Enter(tenant);
        }
        building->savedFlag = in.U8();
    }
    CloseChunk(file);
}

void TFEngine::LoadMap(const std::string& mapName, u32 ambianceValue)
{
    const std::string& levels = g_startupRecord.levelsFolder;
    const Ambiance* a = FindAmbiance(ambianceValue);
    const std::string folder = a ? a->folder : "";
    // The ambiance's own folder, then the day folder, then the levels folder itself.
    auto find = [&](const char* extension, const char* missing) {
        for (const std::string& path : {levels + folder + mapName + extension,
                                        levels + "\\Day\\" + mapName + extension,
                                        levels + "\\" + mapName + extension})
            if (VXFile::Exists(path))
                return path;
        ReportError(1, __FILE__, __LINE__, missing, mapName.c_str(), levels.c_str(), folder.c_str());
        return std::string();
    };
    auto load = [&](const std::string& path, VXPicture16& picture, VXSurfaceId& surface, const char* what) {
        if (!picture.Load(path))
            ReportError(1, __FILE__, __LINE__, "STRENG VERBOTEN : Unable to load %s %s", what, path.c_str());
        if (picture.GetWidth() > kMaxMapSide || picture.GetHeight() > kMaxMapSide)
            ReportError(1, __FILE__, __LINE__, "STRENG VERBOTEN : The %s %s is larger than %u units a side", what,
                        path.c_str(), kMaxMapSide);
        surface = drawManager ? drawManager->CreateSurface(picture.GetWidth(), picture.GetHeight(), 0, false)
                              : VXSURFACE_INVALID;
        if (surface == VXSURFACE_INVALID)
            ReportError(0, __FILE__, __LINE__, "Unable to create the surface of the %s %s", what, path.c_str());
        else
            picture.CopyToSurface(drawManager, surface);
    };
    {
        VXPicture16 map;
        load(find(".map", "STRENG VERBOTEN : Unable to find map file %s in directory %s (ambiance %s), file error"),
             map, mapSurface, "map");
        ShowLoadingStep(7, 10.0f);
        ShowLoadingStep(7, 5.0f);
        mapSize = VXGeoVector2D(map.GetWidth(), map.GetHeight());
        grid.SetSize(static_cast<u16>(map.GetWidth() / 64), static_cast<u16>(map.GetHeight() / 64));
    }
    VXPicture16 miniMap;
    load(find(".min", "STRENG VERBOTEN : Unable to find mini-map file %s in directory %s (ambiance %s), file error"),
         miniMap, miniMapSurface, "mini-map");
    ShowLoadingStep(7, 5.0f);
}

void TFEngine::FileLoadedElements(const std::vector<TFBeamMe>& starts)
{
    registryCountAtLoad = TFScript::GetRegistrySize();
    // Everything the gang placement appends is filed, however many parts the mobiles have.
    const u32 firstPlaced = allElements.Size();
    if (placeGang)
        placeGang(allElements, starts);
    for (u32 i = firstPlaced; i < allElements.Size(); ++i)
        AddElement(allElements[i], false, false);
    // The placed gang belongs to the level as loaded: a savegame finds its PCs again by serial.
    serialAtLoad = TFElement::SerialCounter();
    // Registry positions follow the start indices; a start without its PC keeps a null entry.
    for (u32 start = 0; start < startRecordCount; ++start)
    {
        TFElement* placed = nullptr;
        for (TFElement* pc : pcs)
            if (pc->GetStartIndex() == start)
            {
                placed = pc;
                break;
            }
        TFScript::RegisterElement(placed);
    }
}

void TFEngine::StartLevel()
{
    // Actors standing in script zones are in them from the start, without their scripts hearing.
    messenger = &TFMessenger::Instance();
    grid.PlaceActorsInScriptSectors(actors.items);
    // The mission script starts, then the scrolls' scripts: globals the mission declares are
    // there for them.
    if (AreScriptsRunning())
    {
        scriptProxy->Initialize(0);
        TFElementScroll::InitializeAllScrolls();
    }
    // The interface redraws the action buttons.
    SendCommand(CmdActionStateChanged, 0);
    // The frames every effect shows first are read in before the first frame draws them.
    for (TFElement* element : allElements)
        if ((element->kind & 3) == 1 && element->GetSprite())
            element->GetSprite()->PageInSequenceFrames();
    // Masked effects in mask order; every NPC's mind starts.
    SortMaskedEffects();
    TFArtificialIntelligence::SetUpLevel();
    // The sound listener at the view centre.
    if (sound)
        sound->SetListener(origin + MapArea() * 0.5f / zoom, zoom);
}
