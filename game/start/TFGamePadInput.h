#pragma once

#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

// Plays the game with a game controller: the d-pad scrolls (with the right shoulder, zooms), the
// left stick walks or runs the selected PC, the right stick moves the pointer and its button
// clicks, the shoulders and the left trigger pick party members, the face buttons choose actions,
// and the right trigger launches the slot action or, with the right shoulder held, every
// selected PC's. It exists only with "-GAMEPAD"; the running game updates it every active frame.
class TFGamePadInput
{
public:
    // Right-stick pixels per unit of deflection: full deflection moves about 20 pixels an update.
    static constexpr float kPointerScale = 0.00061050063f;
    static constexpr u32 kSlotDelay = 250;

    // Opens the first attached controller; without one every update does nothing.
    TFGamePadInput();
    virtual ~TFGamePadInput();
    TFGamePadInput(const TFGamePadInput&) = delete;
    TFGamePadInput& operator=(const TFGamePadInput&) = delete;

    bool HasController() const { return m_controller >= 0; }
    // Reads the controller and acts on the change since the last update.
    void Update();
    // Acts on a state read at the tick count 'now' (ms), then keeps it as the previous state.
    void Apply(const VXJoystickState& state, u32 now);

    // The left stick's step: false at rest; a deflection longer than 28000 runs 75 map units a
    // step, any other walks 25.
    static bool StickStep(i32 x, i32 y, VXGeoVector2D& step, bool& run);
    // A walk target must lie on the map: on neither side past its edges.
    static bool IsTargetOnMap(const VXGeoPoint2D& target, const VXGeoVector2D& mapSize);
    // A sector kind the left stick walks onto: a walkable motion area, a link to another layer,
    // a door or a jump zone.
    static bool IsWalkTargetKind(u32 kind);
    // The pointer's move for the right stick (rest 32768 across, 32767 down).
    static VXGeoVector2D PointerStep(const VXJoystickState& state);
    // The group order of a right-stick stroke by a PC facing 'facing' (0..15): 61 two circles,
    // 66 one circle, 59 or 60 (short or full) straight ahead, 62 to one side, 63 to the other;
    // 0 for no order. 'raw' holds each sample's stick deflection.
    static u32 RecognizeGesture(const std::vector<VXGeoVector2D>& samples, const std::vector<VXGeoVector2D>& raw,
                                u8 facing);
    // The linked actor a face button picks: from 'start' (0..15) on by 'step' (+1 or -1), the
    // first direction in which a linked actor stands, and of those the first in list order. The
    // list's first entry is the current opponent and is never picked. Its index, -1 for none
    // (also for fewer than two entries).
    static i32 PickLinkedActor(const VXGeoPoint2D& pc, const std::vector<VXGeoPoint2D>& linked, u8 start, i32 step);

private:
    bool Released(const VXJoystickState& state, u32 button) const;
    bool Pressed(const VXJoystickState& state, u32 button) const;
    static bool Held(const VXJoystickState& state, u32 button) { return (state.buttons[button] & 0x80) != 0; }
    void HandleHat(const VXJoystickState& state);
    void HandleLeftStick(const VXJoystickState& state, u32 actor);
    void HandleRightStick(const VXJoystickState& state);
    // A PC leading linked actors draws strokes with the right stick instead of moving the pointer.
    void HandleGesture(const VXJoystickState& state, u32 actor);
    void HandleSlotButton(const VXJoystickState& state, u32 actor, u32 now);
    void HandlePartyButtons(const VXJoystickState& state, u32 actor);
    void HandleActionButtons(const VXJoystickState& state, u32 actor);

    VXInput* m_input = nullptr;
    i32 m_controller = -1;
    VXJoystickState m_previous;
    u8 m_pendingPress = 0;
    u32 m_pendingTick = 0;
    std::vector<VXGeoVector2D> m_samples;
    std::vector<VXGeoVector2D> m_rawSamples;
};
