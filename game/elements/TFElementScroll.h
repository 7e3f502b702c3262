#pragma once

#include "game/elements/TFElementObject.h"
#include "game/script/TFScrollScriptProxy.h"
#include "game/script/TFVirtualMachine.h"

#include <string>
#include <vector>

class TFElementBonus;

// A readable scroll lying hidden on the level until something reveals it; a PC takes it by
// reading it, which asks the scroll's own script whether the reading is done.
class TFElementScroll : public TFElementObject
{
    template <class> friend struct TFSavedMembersProbe;

public:
    enum Status : u32
    {
        StatusHidden = 0,
        StatusRevealed = 1,
        StatusTaken = 2,
        StatusReading = 3,
    };
    static constexpr u32 kItemIndex = 12;
    // x, y, direction, unused, area, sector, layer, presence, look, revealed, has-script.
    static constexpr u32 kMinRecordSize = 24;

    TFElementScroll();
    ~TFElementScroll() override;

    // Reads one 'SKRO' record: placement, presence by difficulty, look, and the script class.
    void LoadFromMission(VXFile& file) override;
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Update() override;
    bool Serialize(VXFile& file) override;

    u32 GetStatus() const { return status; }
    // Statuses 0 to 3; reading also shows the open scroll.
    void SetStatus(u32 value);
    void UpdateMinimapCode() { minimapCode = status == StatusRevealed || status == StatusReading ? 1 : 0; }
    bool CanBeRevealed() const { return inWorld && status == StatusHidden; }
    // At the easiest difficulty a scroll the mission leaves out there turns into a clover.
    bool IsReplacedByClover() const;
    void ApplyDifficulty();
    // The scroll itself, revealed; the clover that takes its place; or none.
    TFElement* Reveal();
    // A PC reads the scroll: true when its script says it is taken.
    bool Open(TFElement* reader);
    bool IsScriptBound() const { return scriptProxy != nullptr && machine.IsBound(); }

    void InitializeScript();
    static void InitializeAllScrolls();
    static std::vector<TFElementScroll*>& LevelScrolls();
    // The scroll whose script runs, or none.
    static TFElementScroll*& RunningScroll();

    u32 status = StatusHidden;
    u32 hourglassTicks = 0;
    u8 presence[3] = {1, 1, 1};
    u8 altLook = 0;

private:
    void BeginScript();
    void EndScript();

    TFVirtualMachine machine;
    TFScrollScriptProxy proxy;
    const TFScrollScriptProxy* scriptProxy = nullptr;
};
