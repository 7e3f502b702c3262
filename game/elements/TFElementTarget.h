#pragma once

#include "game/elements/TFElementFX.h"
#include "game/script/TFTargetScriptProxy.h"
#include "game/script/TFVirtualMachine.h"

#include <functional>
#include <string>
#include <vector>

class TFElementActorPC;

// A piece of scenery with a script of its own that reacts to what the player's characters do to
// it: levers, things to search, take or strike, archery butts, alms boxes. Its interaction mask
// says what it accepts; the character's action ends in an activation element on the target,
// which calls the matching script method ("ActivatedByArrow" and so on).
class TFElementTarget : public TFElementFX
{
    template <class> friend struct TFSavedMembersProbe;

public:
    enum MaskBits : u32
    {
        AcceptsArrows = 0x1,
        Strikable = 0x2,
        Handlable = 0x4,
        AcceptsAlms = 0x8,
        Lever = 0x10,
        AcceptsStones = 0x20,
        AcceptsApples = 0x40,
        Healable = 0x80,
        Usable = 0x100,
        Listenable = 0x200,
        Takable = 0x400,
    };
    // The fixed fields of a record with empty names, no mask points and no script name.
    static constexpr u32 kMinRecordSize = 2 + 2 + 2 + 4 + 4 + 2 + 2 + 2 + 2 + 2 + 4 + 2 + 2 + 2 + 2 + 1 + 2 + 1 + 1 + 1;

    TFElementTarget();
    ~TFElementTarget() override;

    // Reads 'BOOM': every target, handed to `place` (which files it with the engine).
    static void LoadLevelChunk(VXFile& file, const std::function<void(TFElementTarget*)>& place);

    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* GetInteraction(TFElement* actor) override;
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;
    bool Update() override;
    void LoadFromMission(VXFile& file) override;
    bool Serialize(VXFile& file) override;
    bool StartSequenceElement(TFSequenceElement* element) override;

    // Where projectiles aim at an element: its world position raised by half its hot-spot box.
    static VXGeoVector3D GetAimPoint(const TFElement& element);
    u32 GetInteractionMask() const { return interactionMask; }
    u32 GetActionCode(const TFElementActorPC* pc) const;
    u32 GetCursorCode(const TFElementActorPC* pc) const;
    u32 GetMarkParameter(const TFElementActorPC* pc) const;
    // The first listening character clears the listenable bit and tells the script.
    void NotifyListener(TFElementActorPC* pc);
    // The script native's turn of a handle target into a take target; false after its report.
    bool TransformHandleToTake();
    bool IsScriptBound() const { return scriptProxy != nullptr && machine.IsBound(); }

    u32 animation = 3;
    u32 playMode = 0;
    u32 interactionMask = 0;
    std::vector<TFElement*> linkedEffects;
    // Set once a script has turned the target (SetActorDirection); not saved.
    u8 directionSet = 0;
    // The last activation (147 to 155) and who made it, for the run traces; not saved.
    u32 activationCount = 0;
    u32 lastActivation = 0;
    u32 lastActivatorSerial = 0xFFFFFFFFu;

private:
    struct Rule
    {
        u32 action, cursor, mark;
    };
    Rule Answer(const TFElementActorPC* pc, bool forMark) const;
    void CallScript(u32 code, TFElement* actor);

    TFVirtualMachine machine;
    TFTargetScriptProxy proxy;
    const TFTargetScriptProxy* scriptProxy = nullptr;
};
