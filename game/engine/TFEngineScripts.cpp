// The engine's mission script: its machine and globals, the script handle savers, the binding of
// the level's "StartUp" class and the scripts' location table.

#include "game/elements/TFElement.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFScript.h"
#include "game/script/TFWaypointScript.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFLocation.h"
#include "game/world/TFSectorScript.h"

#include <unordered_map>

namespace
{

constexpr u16 kNoSector = 65535;

void WriteScriptIndex(TFElement* element, u16 index)
{
    element->registryIndex = index;
}

// The machine's savers work on script words: the words are handles, the engine's savers on
// the objects behind them.
bool SaveActorWord(VXFile* file, u32* word)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !file || !word)
        return false;
    auto* element = static_cast<TFElement*>(TFScriptHandles::Resolve(*word, TFHandleKind::Element));
    if (!engine->SerializeActorHandle(*file, &element))
        return false;
    if (file->IsReading())
        *word = TFScriptHandles::Acquire(element, TFHandleKind::Element);
    return true;
}

bool SaveLocationWord(VXFile* file, u32* word)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine || !file || !word)
        return false;
    auto* location = static_cast<TFLocation*>(TFScriptHandles::Resolve(*word, TFHandleKind::Location));
    if (!engine->SerializeLocationHandle(*file, &location))
        return false;
    if (file->IsReading())
        *word = TFScriptHandles::Acquire(location, TFHandleKind::Location);
    return true;
}

bool Move(VXFile& file, void* value, u32 size)
{
    if (file.Serialize(value, size) == VXFILE_OK)
        return true;
    TFSaveFields(file).Failed("level scripts");
    return false;
}

} // namespace

void TFEngine::StartScripts()
{
    // Constructor steps 1, 4, 13 and 14: the machine has the game's natives, the natives see
    // this level's globals, calls go through the proxy, and the handle savers are known by
    // type name (registered once per program).
    scriptMachine.InitializeExtensionsOnce();
    scriptsEnabled = g_startupRecord.scriptsEnabled;
    TFScriptGlobals::SetCurrent(&scriptGlobals);
    TFScript::SetScriptIndexWriter(&WriteScriptIndex);
    defaultScriptProxy.machine = &scriptMachine;
    scriptProxy = &defaultScriptProxy;
    VMCore::RegisterSerializer("Actor", &SaveActorWord);
    VMCore::RegisterSerializer("Location", &SaveLocationWord);
    VMCore::RegisterSerializer("Scroll", &SaveActorWord);
    // A recording left open by an earlier level is never launched.
    TFScript::EndRecording();
}

void TFEngine::StopScripts()
{
    // Destructor step 7: the registry and the locations the scripts were handed.
    TFScript::ClearRegistry();
    TFScript::ClearLocations();
    TFWaypointScript::ClearAll();
    TFScript::EndRecording();
    if (TFScriptGlobals::GetCurrent() == &scriptGlobals)
        TFScriptGlobals::SetCurrent(nullptr);
    // The grid's locations and zones go with the level: the words that named them go stale, so
    // that a later object at the same address is not taken for them.
    for (const ScriptLocation& entry : locationTable)
        if (entry.object)
            TFScriptHandles::Release(entry.object);
    locationTable.clear();
}

void TFEngine::BindLevelScript()
{
    BuildLocationTable();
    // The waypoints' scripts start with the paths that were read.
    TFWaypointScript::BindAll(hikingGuide, scriptsEnabled != 0);
    if (!scriptsEnabled)
        return;
    // The script zones' classes, each with its own machine.
    for (u32 id = 0; id < grid.GetSectorSlotCount(); ++id)
        if (auto* zone = dynamic_cast<TFSectorScript*>(grid.GetSector(static_cast<u16>(id))))
            zone->BindScript();
    if (!scriptMachine.Bind("StartUp"))
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Structural error in TFD, a Level is missing its startup script.");
    defaultScriptProxy.ReportMissingMethods();
}

void TFEngine::BuildLocationTable()
{
    // The grid keeps the script part of each location and script zone; the scripts name the
    // objects that hold them.
    std::unordered_map<const TFScriptObject*, ScriptLocation> owners;
    for (u16 layer = 0; layer <= grid.GetLayerCount(); ++layer)
    {
        const TFGridLayer* lists = grid.GetLayer(layer);
        if (!lists)
            continue;
        for (TFMapPoint* point : lists->points)
            if (auto* location = dynamic_cast<TFLocation*>(point))
                owners[&location->script] = {location, TFHandleKind::Location};
        for (TFSector* sector : lists->sectors)
            if (auto* zone = dynamic_cast<TFSectorScript*>(sector))
                owners[&zone->script] = {zone, TFHandleKind::Sector};
    }
    locationTable.clear();
    for (const TFScriptObject* object : grid.GetScriptObjects())
    {
        auto found = owners.find(object);
        locationTable.push_back(found != owners.end() ? found->second : ScriptLocation());
    }
}

bool TFEngine::SerializeLocationHandle(VXFile& file, TFLocation** handle)
{
    const bool reading = file.IsReading();
    u8 present = !reading && *handle ? 1 : 0;
    if (!Move(file, &present, 1))
        return false;
    if (reading)
        *handle = nullptr;
    if (!present)
        return true;
    TFLocation written;
    TFLocation& location = reading ? written : **handle;
    u8 reserved = 0;
    u8 flag = location.active;
    u16 sector = location.sector ? location.sector->id : kNoSector;
    if (!Move(file, &reserved, 1) || !Move(file, &location.point.x, 4) || !Move(file, &location.point.y, 4) ||
        !Move(file, &location.layer, 2) || !Move(file, &flag, 1) || !Move(file, &sector, 2))
        return false;
    if (!reading)
        return true;
    auto* loaded = new TFLocation();
    loaded->point = written.point;
    loaded->layer = written.layer;
    loaded->active = flag;
    // A sector id the level does not have reads as none.
    loaded->sector = sector == kNoSector ? nullptr : grid.GetSector(sector);
    TFScript::AddLocation(loaded);
    *handle = loaded;
    return true;
}
