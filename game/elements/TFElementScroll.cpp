/*
 * Runs a level's scrolls through their statuses: hidden, revealed, being read and taken. Each
 * scroll enters a shared level list when constructed and leaves it when destroyed. A mission
 * record sets its place, its presence per difficulty and its script, after which Reveal and Open
 * move the status on and the script decides whether a reading counts as taken. Every script call
 * is bracketed by BeginScript and EndScript, which keep one shared pointer to the running scroll.
 */
#include "game/elements/TFElementScroll.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFScript.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFHunkReader.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>

namespace
{
// The running engine decides; before one exists, the startup record does.
bool ScrollScriptsEnabled()
{
    if (const TFEngine* engine = TFEngine::GetInstance())
        return engine->AreScriptsEnabled();
    return g_startupRecord.scriptsEnabled != 0;
}

// Capped at 2, the last index of the three presence bytes.
u32 ScrollDifficulty()
{
    return std::min<u32>(TFPlayerProfileManager::Current().difficulty, 2);
}

bool ScrollFailed(VXFile& file)
{
    TFSaveFields(file).Failed("scroll");
    return false;
}
} // namespace

TFElementScroll::TFElementScroll() : TFElementObject(11, 0, 0)
{
    itemIndex = kItemIndex;
    if (const TFElementObjectTemplate* from = TFElementObjectTemplate::GetItemTemplate(kItemIndex))
        CopyFromTemplate(1, *from);
    LevelScrolls().push_back(this);
    UpdateMinimapCode();
}

TFElementScroll::~TFElementScroll()
{
    auto& scrolls = LevelScrolls();
    scrolls.erase(std::remove(scrolls.begin(), scrolls.end(), this), scrolls.end());
    // Clears the shared pointer if this scroll is the running one, so that it does not outlive the
    // object.
    if (RunningScroll() == this)
        RunningScroll() = nullptr;
}

std::vector<TFElementScroll*>& TFElementScroll::LevelScrolls()
{
    static std::vector<TFElementScroll*> scrolls;
    return scrolls;
}

TFElementScroll*& TFElementScroll::RunningScroll()
{
    static TFElementScroll* running = nullptr;
    return running;
}

void TFElementScroll::BeginScript()
{
    // The running pointer holds one scroll, so calls must not nest: an inner EndScript would clear
    // it while the outer script still runs.
    if (RunningScroll())
        ReportError(1, __FILE__, __LINE__, "Fatal: two scrolls cannot execute script at the same time.");
    RunningScroll() = this;
}

void TFElementScroll::EndScript()
{
    RunningScroll() = nullptr;
}

void TFElementScroll::LoadFromMission(VXFile& file)
{
    TFHunkReader in(file);
    in.CheckCount(1, kMinRecordSize, "scroll records");
    const LevelPlacement at = ReadPlacement(in);
    // The fields are read in the order the record stores them; moving one read shifts all that
    // follow.
    for (u8& p : presence)
        p = in.U8();
    altLook = in.U8();
    const u8 revealed = in.U8();
    const u8 scripted = in.U8();
    std::string className;
    if (scripted)
    {
        const u16 length = in.U16();
        in.CheckCount(length, 1, "script name bytes of a scroll record");
        className.resize(length);
        for (char& c : className)
            c = static_cast<char>(in.U8());
        if (className.empty())
            ReportError(1, __FILE__, __LINE__, "Script error: a scripted object had no valid script class name.");
    }
    if (!TFElementObjectTemplate::GetItemTemplate(kItemIndex))
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, scroll (%d,%d): item %u has no template !",
                    at.x, at.y, kItemIndex);
    if (revealed)
        SetStatus(StatusRevealed);
    // The script name has been read from the record by now even if scripts are off, so the stream
    // position does not depend on that setting.
    if (scripted && ScrollScriptsEnabled())
    {
        // A class the program lacks is reported by the machine; the scroll then calls nothing.
        if (machine.Bind(className))
        {
            proxy.machine = &machine;
            scriptProxy = &proxy;
            proxy.ReportMissingMethods();
        }
    }
    PlaceOnLevel(at, "Scroll");
    ApplyDifficulty();
}

bool TFElementScroll::IsReplacedByClover() const
{
    return TFPlayerProfileManager::Current().difficulty == 0 && presence[0] == 0;
}

void TFElementScroll::ApplyDifficulty()
{
    // With presence {0, 1, 1} at difficulty 0 the scroll would be absent, yet it is kept in the
    // world so that Reveal can find it and put a clover there. At difficulty 1 presence[1] applies
    // and it is an ordinary scroll.
    inWorld = IsReplacedByClover() ? 1 : presence[ScrollDifficulty()];
    PlayLook(altLook == 0 ? 190 : 191);
}

void TFElementScroll::SetStatus(u32 value)
{
    status = value;
    if (status == StatusReading)
        PlayLook(192);
    UpdateMinimapCode();
}

TFElement* TFElementScroll::Reveal()
{
    if (!CanBeRevealed())
        return nullptr;
    if (!IsReplacedByClover())
    {
        SetStatus(StatusRevealed);
        return this;
    }
    TFElementBonus* clover = TFElementBonus::FromKind(10, 0, 1);
    // If no clover can be made, the scroll keeps its hidden status and a later Reveal may try
    // again.
    if (!clover)
        return nullptr;
    clover->CopyPlacement(*this, false);
    clover->SyncFromSprite();
    // In the level's list as well: the level saves, updates and frees what that list holds.
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->AddElement(clover, true, true);
    // Taken makes CanBeRevealed false, so one scroll yields one clover; it also stops the scroll
    // from being drawn or hit.
    SetStatus(StatusTaken);
    return clover;
}

// The reader is passed to the script by handle, 0 for none. A zero answer, or no bound script,
// leaves the status at reading, where HitTest still accepts the scroll and it can be opened again.
bool TFElementScroll::Open(TFElement* reader)
{
    status = StatusReading;
    PlayLook(192);
    if (!IsScriptBound())
        return false;
    BeginScript();
    const u32 taken = scriptProxy->IsTaken(reader ? reader->GetHandle() : 0);
    EndScript();
    if (taken == 0)
        return false;
    status = StatusTaken;
    UpdateMinimapCode();
    return true;
}

void TFElementScroll::InitializeScript()
{
    if (IsScriptBound())
    {
        BeginScript();
        scriptProxy->Initialize();
        EndScript();
    }
    RandomizeFrame();
}

void TFElementScroll::InitializeAllScrolls()
{
    // A script may reveal or take scrolls meanwhile; the list itself stays as it is.
    const std::vector<TFElementScroll*> scrolls = LevelScrolls();
    for (TFElementScroll* scroll : scrolls)
        scroll->InitializeScript();
}

bool TFElementScroll::Update()
{
    if (!inWorld)
        return true;
    // The short circuit means ticks count only while a script is bound: the 25th call resets the
    // counter and runs the script. The counter is saved, so a loaded game goes on in the same
    // interval.
    if (IsScriptBound() && ++hourglassTicks >= 25)
    {
        hourglassTicks = 0;
        BeginScript();
        scriptProxy->Hourglass(0);
        EndScript();
    }
    sprite->Animate(0);
    return true;
}

bool TFElementScroll::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld || !actor || (status != StatusRevealed && status != StatusReading))
        return false;
    const TFEngine* engine = TFEngine::GetInstance();
    // With more than one element selected, the scroll cannot be hit.
    if (engine && engine->selection.GetCount() > 1)
        return false;
    return TFElementObject::HitTest(point, actor, mode);
}

TFElementSignal* TFElementScroll::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags)
{
    if (status != StatusRevealed && status != StatusReading)
        return nullptr;
    return TFElementObject::Animate(surface, zoom, visible, flags);
}

bool TFElementScroll::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementScroll"))
        return ScrollFailed(file);
    TFSaveFields f(file);
    u32 savedStatus = status;
    // A savegame is outside input: only the four statuses exist.
    if (!f.Range("TFElementScroll status", savedStatus, 0u, static_cast<u32>(StatusReading)) ||
        !f.Plain("TFElementScroll hourglassTicks", hourglassTicks))
        return false;
    status = savedStatus;
    // Script variables are present only if version, script setting and binding all agree, so the
    // scroll must be bound before it is read; otherwise the fields after them would be read from
    // the wrong place.
    if (file.GetVersion() >= ArchiveScrollVariables && ScrollScriptsEnabled() && IsScriptBound() &&
        !machine.SerializeVariables(&file))
        return false;
    if (!TFElementObject::Serialize(file))
        return false;
    // The minimap code is derived from the status, so it is worked out again after loading.
    UpdateMinimapCode();
    return true;
}
