#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoPointList2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFMessage;
class TFMessageListener;
class VXFile;
struct VXViewport;

// Shapes that a drag trail can draw relative to a character's facing.
enum TFGestureCode : u32
{
    GestureNone = 0,
    GestureStroke = 1,
    GestureStrokeBack = 2,
    GestureStrokeAhead = 3,
    GestureCross = 4,
    GestureSideStrokeA = 5,
    GestureSideStrokeB = 6,
    GestureArcA = 7,
    GestureArcB = 8,
    GestureLoopClockwise = 9,
    GestureLoopOther = 10,
};

// The one road of every player command: keys, pointer, game pad, the interface, the engine, the
// actors and the scripts post messages here. The messenger keeps its own model of the pointer
// and the modifier keys, drops what that model says must not reach the game, hands the rest to
// every listener in registration order and then posts the follow-ups that a command implies.
// It also records the drag trail, draws it as a fading glow and reads gestures from it.
class TFMessenger
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kMaxTrailPoints = 350;
    static constexpr float kTrailLife = 112.5f;

    static TFMessenger& Instance();
    // Deletes the messenger; the next Instance builds a new one (a game's teardown does this).
    static void DestroyInstance();

    virtual ~TFMessenger();

    void Dispatch(TFMessage& message);
    void AddListener(TFMessageListener* listener);
    void RemoveListener(TFMessageListener* listener);
    void Reset();
    void EndFrame();

    bool Serialize(VXFile& file);
    bool SerializePointerBlock(VXFile& file);

    // The gesture drawn by the trail, relative to a character's unit facing vector; the
    // character's screen position takes no part in it.
    TFGestureCode RecognizeGesture(const VXGeoPoint2D& actorPosition, const VXGeoVector2D& facing) const;

    // Builds the trail's colour ramp from the trail picture (resource 70, picture 0); without
    // the picture the ramp stays empty and the trail draws nothing.
    void LoadTrailRamp();
    // Builds the trail's colour ramp from column 0 of the trail picture (one pixel per row).
    void BuildTrailRamp(const u16* column, u16 height, u16 bitDepth);
    // Draws the trail into the back buffer and ages it (the engine's render, while dragging).
    void DrawTrail();
    // Draws the trail into a locked surface and ages it; rows stop at 'screenHeight'.
    void DrawTrailOn(VXViewport& target, u16 screenHeight);

    // Read by the engine, the running game and the translators.
    u8 addModifier = 0;
    u8 selectModifier = 0;
    u8 suspendFlag = 0;
    u8 spriteFlag = 0;
    u8 slowMotion = 0;
    u8 pickMode = 0;
    u8 focusMode = 0;
    u8 overlayFlag = 0;
    u8 overlayPending = 0;
    u8 leftDrag = 0;
    u8 groupSlotMode = 0;
    u8 savedGroupSlotMode = 0;
    u8 recording = 0;
    u8 pointerBlocked = 0;
    u8 overInterface = 0;
    u16 valueWord = 0;
    u8 threadMouse = 0;
    u16 wheelCount = 0;
    TFIndexedList<float> trailLife;
    u8 trailChanged = 1;
    std::vector<u16> rampColours;
    std::vector<u16> rampProfile;
    u16 rampHeight = 0;
    u16 rampDepth = 16;
    VXGeoPointList2D trail;
    VXGeoPoint2D cursorPos;
    VXGeoPoint2D previousPos;
    VXGeoPoint2D clickPos;
    u32 stillFrames = 0;
    u16 pendingAction = 0;
    u16 clickSavedAction = 0;
    u16 suspendedAction = 0;
    u16 groupSavedAction = 0;
    u8 swallowClick = 0;

protected:
    TFMessenger();

private:
    // Each returns false when the message is dropped.
    bool HandleCommand(TFMessage& message, u32 code);
    bool HandlePointer(TFMessage& message, u32 code);
    bool HandleButton(TFMessage& message, u32 code, u32 argument);
    void FollowUps(u32 kind, u32 code, u32 value);

    bool IsActionDisabled(u32 actor, u16 action) const;
    bool SetPendingAction(u32 actor, u16 action);
    void Post(TFMessage&& message) { Dispatch(message); }

    void Stamp(VXViewport& target, u16 screenHeight, float x, float y, float life) const;

    std::vector<TFMessageListener*> m_listeners;
};
