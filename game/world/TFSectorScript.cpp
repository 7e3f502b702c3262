/*
 * Loads a script zone, tracks the actors inside it and passes their entries and exits to the
 * zone's script. Load reads the outline and class name, then BindScript creates the machine and
 * the proxy; until both exist, CallScript does nothing. Enter and Leave update the actor set
 * first, then call the script, then repeat the process for a body the PC carries. Serialize
 * refills the set through Place, so loading a save triggers no script calls.
 */
#include "game/world/TFSectorScript.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorPC.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSectorScriptProxy.h"
#include "game/script/TFVirtualMachine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"

TFSectorScript::TFSectorScript() : TFSector(TF_SECTOR_SCRIPT | TF_SECTOR_OUTLINED)
{
    script.handleKind = 2;
}

TFSectorScript::~TFSectorScript() = default;

void TFSectorScript::Load(VXFile& file, TFFastFindGrid& grid, bool scriptsEnabled)
{
    TFHunkReader in(file);
    LoadPolygon(file, false);
    // Zone outlines are tested with their vertices raised by this hair.
    VXGeoArrayPolygon2D raised;
    // The box is rebuilt from the raised vertices so that it encloses the outline that replaces
    // the polygon below. The first vertex seeds it, since an invalidated box has no extent to grow
    // from.
    box.Invalidate();
    for (u32 i = 0; i < polygon.GetCount(); ++i)
    {
        const VXGeoPoint2D v(polygon.GetVertex(i).x, polygon.GetVertex(i).y + 0.000348367f);
        raised.AddVertex(v);
        if (box.IsValid())
            box.AddPoint(v);
        else
            box = VXGeoBoundingBox2D(v);
    }
    polygon = raised;
    polygon.GetConvexity();
    areaId = in.U16();
    const u16 l = in.U16();
    TFHunkReader::CheckLayer(l, grid.GetLayerCount(), "script zone");
    layer = static_cast<i16>(l);
    script.flag = in.U8();
    if (script.flag)
    {
        const u16 n = in.U16();
        in.CheckCount(n, 1, "class name characters");
        className.resize(n);
        for (u16 i = 0; i < n; ++i)
            className[i] = static_cast<char>(in.U8());
        // The stored count may include a terminator, so the name ends at the first nul: 5
        // characters holding "Door" and a nul give "Door".
        const size_t nul = className.find('\0');
        if (nul != std::string::npos)
            className.resize(nul);
    }
    // Cleared only after the name has been read, so the file position ends up the same with or
    // without scripts.
    if (!scriptsEnabled)
        script.flag = 0;
}

namespace
{
bool IsZonePC(const TFElement* e)
{
    return e && (e->kind & 15) == 12;
}

TFElement* CarriedByPC(TFElement* e)
{
    // Enter and Leave call themselves on the result, so a PC recorded as holding itself must give
    // null or they would never stop.
    auto* pc = dynamic_cast<TFElementActorPC*>(e);
    return pc && pc->heldActor != e ? pc->heldActor : nullptr;
}
} // namespace

void TFSectorScript::BindScript()
{
    // A zone that already has a machine keeps it, so a repeated call neither rebinds nor
    // initializes again.
    if (!HasScript() || m_machine)
        return;
    m_machine = std::make_unique<TFVirtualMachine>();
    m_machine->InitializeExtensionsOnce();
    if (!m_machine->Bind(className))
    {
        // Without a machine no proxy is made, so CallScript returns early and Serialize skips the
        // variables.
        m_machine.reset();
        ReportError(1, __FILE__, __LINE__,
                    "Structural error in TFD, a Sector has got a script reference that does not exist !");
        return;
    }
    m_proxy = std::make_unique<TFSectorScriptProxy>();
    // The proxy holds a plain pointer to the machine, which the zone owns. The machine is declared
    // before the proxy, so the proxy is destroyed first; keep that order.
    m_proxy->machine = m_machine.get();
    m_proxy->Initialize();
}

bool TFSectorScript::Contains(const TFElement* actor) const
{
    if (!actor)
        return false;
    const TFPositionInterface& p = actor->GetPlacement();
    // An actor in no sector counts as 65535, which is also the default areaId, so it can match a
    // zone that has that id.
    const u16 sectorId = p.sector ? p.sector->id : 65535;
    return static_cast<i32>(actor->layer) == layer && sectorId == areaId && Contains(p.mapPoint);
}

void TFSectorScript::CallScript(bool entering, TFElement* actor)
{
    if (!HasScript() || !m_proxy)
        return;
    // The scope lasts until the function returns, keeping the actor current while the script runs.
    TFScript::ActorScope scope(actor);
    const u32 handle = TFScriptHandles::Acquire(actor, TFHandleKind::Element);
    if (entering)
        m_proxy->EnterZone(handle);
    else
        m_proxy->ExitZone(handle);
}

void TFSectorScript::Enter(TFElement* actor)
{
    if (!actor)
        return;
    // A repeated entry is reported but still reaches the script and the carried body; only the
    // append is skipped.
    if (actors.Find(actor, 1) < 0)
        actors.Append(actor);
    else
    {
        const VXGeoPoint2D at = actor->GetPlacement().mapPoint;
        ReportError(0, __FILE__, __LINE__, "VERBOTEN : Actor entering a script sector twice (%3.2f,%3.2f) !",
                    static_cast<double>(at.x), static_cast<double>(at.y));
    }
    CallScript(true, actor);
    if (!IsZonePC(actor))
        return;
    if (TFElement* body = CarriedByPC(actor))
        Enter(body);
    // 14 is the default and leaves the PC's zone value alone. Any other kind is written here, and
    // Leave replaces it with 12 rather than restoring an earlier value.
    if (productionKind != 14)
        static_cast<TFElementActorPC*>(actor)->zone = productionKind;
}

void TFSectorScript::Leave(TFElement* actor)
{
    if (!actor)
        return;
    if (const i32 at = actors.Find(actor, 1); at >= 0)
        actors.RemoveAt(at);
    else
    {
        const VXGeoPoint2D at2 = actor->GetPlacement().mapPoint;
        ReportError(0, __FILE__, __LINE__,
                    "VERBOTEN : Actor leaving a script sector he hadn't entered (%3.2f,%3.2f) !",
                    static_cast<double>(at2.x), static_cast<double>(at2.y));
    }
    CallScript(false, actor);
    if (!IsZonePC(actor))
        return;
    if (TFElement* body = CarriedByPC(actor))
        Leave(body);
    if (productionKind != 14)
        static_cast<TFElementActorPC*>(actor)->zone = 12;
}

void TFSectorScript::Place(TFElement* actor)
{
    if (actor && actors.Find(actor, 1) < 0)
        actors.Append(actor);
}

bool TFSectorScript::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSectorScript"))
        return TFSaveFields(file).Failed("TFSectorScript signature");
    u16 count = static_cast<u16>(actors.GetCount());
    bool ok = TFSaveFields(file).Count("TFSectorScript actors", count, 4);
    if (ok && file.IsReading())
    {
        actors.Clear();
        for (u16 i = 0; ok && i < count; ++i)
        {
            TFElement* actor = nullptr;
            ok = TFElement::SerializeElementPointer(file, actor);
            // Null pointers and repeats are dropped, so the set can end up smaller than the stored
            // count.
            if (ok && actor)
                Place(actor);
        }
    }
    else
        for (i32 i = 0; ok && i < actors.GetCount(); ++i)
            ok = TFElement::SerializeElementPointer(file, *actors.GetAt(i));
    // The variables are in the file only if a machine was bound when saving, so BindScript has to
    // run before a load for the data to line up.
    if (ok && m_machine)
        ok = m_machine->SerializeVariables(&file);
    return ok;
}
