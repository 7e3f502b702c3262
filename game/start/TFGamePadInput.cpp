/*
 * Polls one game controller and turns its state into game commands, button and pointer messages,
 * injected mouse input and direct orders to the engine. Update reads a snapshot and hands it to
 * Apply, which runs the handlers in turn for the first selected actor. Button edges come from
 * comparing the snapshot with m_previous, so that copy is replaced after the handlers have run.
 * Whether the actor leads linked actors changes the meaning of the right stick, the posture button
 * and the action buttons. The static helpers do the stick, gesture and direction arithmetic
 * without touching object state.
 */
#include "game/start/TFGamePadInput.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPointerMessage.h"
#include "platform/Clock.h"

#include <cmath>

namespace
{

constexpr u32 kPadSlotButton = 7;
constexpr u32 kPadShift = 5;
constexpr u32 kPadPrevious = 4;
constexpr u32 kPadNext = 6;
constexpr u32 kPadPosture = 10;
constexpr u32 kPadClick = 11;
constexpr u32 kPadRightButton = 3;
// Measured in raw axis units, so it is compared with unscaled stick vectors, not with the scaled
// pointer steps.
constexpr u32 kRunLength = 28000;
constexpr u16 kWalkStyle = 6;
constexpr u16 kRunStyle = 10;
constexpr u32 kPadCooperativeLevel = 5;

void PadCommand(u32 code)
{
    TFCommandMessage message(code);
    TFMessenger::Instance().Dispatch(message);
}

void PadButton(u32 code, u32 actor, u32 value)
{
    TFButtonMessage message(code, actor, value);
    TFMessenger::Instance().Dispatch(message);
}

void PadPointer(u32 value)
{
    // The message carries the cursor position at dispatch time, so cursor moves made with the
    // right stick decide where the click lands.
    TFPointerMessage message(PtrButtons, VXThreadedInput::GetCursorPosition(), value);
    TFMessenger::Instance().Dispatch(message);
}

// A scroll stops the camera following its actor.
void StopFollowing()
{
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->FocusCameraOn(nullptr);
}

// The PC behind a handle when it leads linked actors.
TFElementActorHuman* LinkedLeader(u32 actor)
{
    TFEngine* engine = TFEngine::GetInstance();
    // dynamic_cast of a null pointer gives null, so an unknown handle and an element that is not
    // human both end as "no leader". Callers may therefore use links.front() on any non-null
    // result.
    auto* human = engine ? dynamic_cast<TFElementActorHuman*>(engine->ElementFromHandle(actor)) : nullptr;
    return human && !human->links.empty() ? human : nullptr;
}

// The facing direction (0..15) its sprite keeps.
u8 Facing(const TFElementActorHuman& pc)
{
    return static_cast<u8>(pc.GetPlacement().direction & 15);
}

} // namespace

// Opens the first controller listed. When there is no input object or no controller, nothing is
// opened, and a negative m_controller makes Update and the destructor do nothing.
TFGamePadInput::TFGamePadInput() : m_input(g_pInput)
{
    if (!m_input)
        return;
    const std::vector<std::string>& names = m_input->EnumerateControllers();
    if (names.empty())
        return;
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    m_controller = m_input->OpenController(names.front(), kPadCooperativeLevel,
                                           drawManager ? drawManager->GetWindow() : nullptr);
}

TFGamePadInput::~TFGamePadInput()
{
    if (m_input && m_controller >= 0)
        m_input->CloseController(static_cast<u32>(m_controller));
}

void TFGamePadInput::Update()
{
    // A negative m_controller means no open device; this test must come before the cast to
    // unsigned below.
    if (!m_input || m_controller < 0)
        return;
    VXJoystickState state;
    // A failed read keeps the previous state and posts nothing.
    if (!m_input->ReadController(static_cast<u32>(m_controller), state))
        return;
    Apply(state, platform::Clock::TickCount());
}

// True on the one poll where the button goes from held to not held. A press and release that both
// fall between two polls goes unseen.
bool TFGamePadInput::Released(const VXJoystickState& state, u32 button) const
{
    return Held(m_previous, button) && !Held(state, button);
}

bool TFGamePadInput::Pressed(const VXJoystickState& state, u32 button) const
{
    return !Held(m_previous, button) && Held(state, button);
}

// Turns a stick deflection into a map offset of fixed length, 25 for walking and 75 for running,
// keeping only its direction. For example (3000, 4000) has length 5000, so it walks with scale
// 0.005 and gives (15, 20); (30000, 0) runs and gives (75, 0).
bool TFGamePadInput::StickStep(i32 x, i32 y, VXGeoVector2D& step, bool& run)
{
    // Also prevents a division by zero below. On false, step and run are left untouched.
    if (x == 0 && y == 0)
        return false;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float length = std::sqrt(fx * fx + fy * fy);
    run = length > static_cast<float>(kRunLength);
    const float scale = (run ? 75.0f : 25.0f) / length;
    step = VXGeoVector2D(fx * scale, fy * scale);
    return true;
}

// The range is half open: x = 0 is on the map, x = mapSize.x is already off it.
bool TFGamePadInput::IsTargetOnMap(const VXGeoPoint2D& target, const VXGeoVector2D& mapSize)
{
    // Left of or above the map is as far off it as past the right or bottom edge.
    return target.x >= 0.0f && target.y >= 0.0f && target.x < mapSize.x && target.y < mapSize.y;
}

bool TFGamePadInput::IsWalkTargetKind(u32 kind)
{
    // One matching bit is enough for a patch, door or jump zone, but a motion area must have all
    // the bits of its mask set.
    return (kind & TF_SECTOR_PATCH) || (kind & kWalkableMotionArea) == kWalkableMotionArea ||
           (kind & (TF_SECTOR_DOOR | TF_SECTOR_JUMP_ZONE));
}

// Horizontal movement comes from rz and vertical from the first slider, each as a scaled distance
// from 32767. An rz of either 32767 or 32768 counts as centred, so a resting stick gives exactly
// (0, 0), which the callers test for.
VXGeoVector2D TFGamePadInput::PointerStep(const VXJoystickState& state)
{
    VXGeoVector2D d(0.0f, 0.0f);
    if (state.sliders[0] != 32767)
        d.y = static_cast<float>(state.sliders[0] - 32767) * kPointerScale;
    if (state.rz != 32768)
        d.x = static_cast<float>(state.rz - 32767) * kPointerScale;
    return d;
}

void TFGamePadInput::HandleHat(const VXJoystickState& state)
{
    const bool shift = Held(state, kPadShift);
    // The hat angle is in hundredths of a degree, clockwise from up. Diagonals send two scroll
    // commands, and a held direction sends its commands again on every poll.
    switch (state.pov[0])
    {
    case 0:
        if (shift)
        {
            // Zooming returns early so that the camera goes on following its actor; only scrolling
            // reaches StopFollowing.
            PadCommand(CmdZoomIn);
            return;
        }
        PadCommand(CmdScrollUp);
        break;
    case 4500:
        PadCommand(CmdScrollRight);
        PadCommand(CmdScrollUp);
        break;
    case 9000:
        PadCommand(CmdScrollRight);
        break;
    case 13500:
        PadCommand(CmdScrollRight);
        PadCommand(CmdScrollDown);
        break;
    case 18000:
        if (shift)
        {
            PadCommand(CmdZoomOut);
            return;
        }
        PadCommand(CmdScrollDown);
        break;
    case 22500:
        PadCommand(CmdScrollDown);
        PadCommand(CmdScrollLeft);
        break;
    case 27000:
        PadCommand(CmdScrollLeft);
        break;
    case 31500:
        PadCommand(CmdScrollLeft);
        PadCommand(CmdScrollUp);
        break;
    default:
        return; // centred, or a value that is no direction
    }
    StopFollowing();
}

void TFGamePadInput::HandleLeftStick(const VXJoystickState& state, u32 actor)
{
    VXGeoVector2D step;
    bool run = false;
    TFEngine* engine = TFEngine::GetInstance();
    // A held stick would give a new move order on every poll; the tick test limits orders to ticks
    // divisible by 5.
    if (engine && StickStep(state.x, state.y, step, run) && engine->tick % 5 == 0)
    {
        TFElement* pc = engine->ElementFromHandle(actor);
        if (pc)
        {
            const VXGeoPoint2D target = pc->GetMapPoint() + step;
            TFSector* sector = nullptr;
            // The search starts on the actor's own layer, and the layer and sector that result go
            // into the move order.
            u16 layer = pc->layer;
            if (IsTargetOnMap(target, engine->mapSize) &&
                engine->grid.FindSectorOnLayer(target, VXGeoPoint2D(0.0f, 0.0f), layer, sector) < kNothingOnLayer &&
                sector && IsWalkTargetKind(sector->kind))
            {
                // A patch sector sends the band to the patch's own sector and layer.
                TFPatch* patch = engine->FollowPatchLink(sector, layer);
                engine->MoveGroupTo(target, run ? kRunStyle : kWalkStyle, layer, sector, patch);
            }
        }
    }
    // While the actor leads linked actors, this button sends the same pointer message as releasing
    // the right button, and the posture stays as it is.
    if (Released(state, kPadPosture) && LinkedLeader(actor))
        PadPointer(2);
    else if (Released(state, kPadPosture))
    {
        const TFElement* pc = engine ? engine->ElementFromHandle(actor) : nullptr;
        // Crouching stands up, anything else crouches.
        PadButton(BtnPosture, 0, pc && pc->GetPosture() == 10 ? 0 : 1);
    }
}

void TFGamePadInput::HandleRightStick(const VXJoystickState& state)
{
    const VXGeoVector2D d = PointerStep(state);
    // The offset is added to the current cursor position, so the stick sets the cursor's speed
    // rather than its place.
    if (d.x != 0.0f || d.y != 0.0f)
        VXThreadedInput::InjectMouseMove(VXThreadedInput::GetCursorPosition() + d);
    // Press and release are injected separately, so holding the pad button holds the mouse button
    // and allows dragging.
    if (Pressed(state, kPadClick))
        VXThreadedInput::InjectButtonPress(0);
    if (Released(state, kPadClick))
        VXThreadedInput::InjectButtonRelease(0);
}

// Classifies a finished stick movement and returns an order number, or 0 for none. Samples mark
// the quadrants they pass through, in any order; all four make one circle. A movement left with
// exactly one marked quadrant is judged by the direction of its longest sample relative to facing.
// The two vectors run in parallel, index for index.
u32 TFGamePadInput::RecognizeGesture(const std::vector<VXGeoVector2D>& samples, const std::vector<VXGeoVector2D>& raw,
                                     u8 facing)
{
    bool quadrant[4] = {false, false, false, false};
    u32 circles = 0;
    size_t largest = 0;
    // Lengths are compared squared, which avoids a square root per sample.
    float largestLength = 0.1f * 0.1f * 2.0f;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const VXGeoVector2D& v = samples[i];
        // A sample lying exactly on an axis marks no quadrant, though it can still be the longest.
        if (v.x < 0 && v.y < 0)
            quadrant[0] = true;
        else if (v.x > 0 && v.y < 0)
            quadrant[1] = true;
        else if (v.x > 0 && v.y > 0)
            quadrant[2] = true;
        else if (v.x < 0 && v.y > 0)
            quadrant[3] = true;
        const float length = v.x * v.x + v.y * v.y;
        if (length > largestLength)
        {
            largestLength = length;
            largest = i;
        }
        if (quadrant[0] && quadrant[1] && quadrant[2] && quadrant[3])
        {
            // The count stops at 2, so further circles change nothing.
            circles = circles == 0 ? 1 : 2;
            quadrant[0] = quadrant[1] = quadrant[2] = quadrant[3] = false;
        }
    }
    const u32 quadrants = quadrant[0] + quadrant[1] + quadrant[2] + quadrant[3];
    if (quadrants != 1)
        return circles == 2 ? 61 : circles == 1 ? 66 : 0;
    // One marked quadrant means there was at least one sample, so the index is valid even if no
    // sample beat the starting length.
    const u8 direction = samples[largest].GetDirection16(1.0f);
    // Turn counts sixteenths of a circle from the facing. Direction 2 with facing 14 gives 4,
    // which returns 62; direction 14 with facing 2 gives 12, which returns 63. Turns of 2, 6 to 10
    // and 14 match nothing.
    const u32 turn = (direction + 16u - facing) % 16u;
    if (turn == 0 || turn == 1 || turn == 15)
    {
        // The raw sample is needed here because kRunLength is in raw axis units.
        const VXGeoVector2D& r = largest < raw.size() ? raw[largest] : samples[largest];
        return std::sqrt(r.x * r.x + r.y * r.y) < static_cast<float>(kRunLength) ? 59 : 60;
    }
    if (turn >= 3 && turn <= 5)
        return 62;
    if (turn >= 11 && turn <= 13)
        return 63;
    return 0;
}

// Collects samples while the stick is off centre and recognises the gesture on the first poll
// after it returns, so at most one order is launched per movement.
void TFGamePadInput::HandleGesture(const VXJoystickState& state, u32 actor)
{
    const VXGeoVector2D d = PointerStep(state);
    if (d.x != 0.0f || d.y != 0.0f)
    {
        m_samples.push_back(d);
        m_rawSamples.push_back(VXGeoVector2D(static_cast<float>(state.rz - 32767), static_cast<float>(state.sliders[0] - 32767)));
        return;
    }
    if (m_samples.empty())
        return;
    TFElementActorHuman* pc = LinkedLeader(actor);
    const u32 order = RecognizeGesture(m_samples, m_rawSamples, pc ? Facing(*pc) : 0);
    // Cleared whether or not an order was recognised, so the next gesture starts empty.
    m_samples.clear();
    m_rawSamples.clear();
    TFSequenceManager* sequences = TFSequenceManager::GetInstance();
    if (order != 0 && pc && sequences)
        sequences->LaunchElement(new TFSequenceElementTarget(1, order, pc, pc->links.front().opponent));
}

// Tells a single shifted release from a double one. The first release only arms m_pendingPress; a
// second one launches for everyone, with actor 0. If none follows within kSlotDelay, a later poll
// launches for the given actor alone.
void TFGamePadInput::HandleSlotButton(const VXJoystickState& state, u32 actor, u32 now)
{
    if (Released(state, kPadSlotButton))
    {
        if (Held(state, kPadShift))
        {
            // Two releases close together launch every selected PC's slot action.
            if (m_pendingPress)
            {
                PadButton(BtnLaunchSlotAction, 0, 0);
                m_pendingPress = 0;
            }
            else
            {
                m_pendingPress = 1;
                m_pendingTick = now;
            }
        }
        else
            TFGameServices::Get().ClickClock(); // the same as a click on the running game's clock
        return;
    }
    if (m_pendingPress && now - m_pendingTick > kSlotDelay)
    {
        PadButton(BtnLaunchSlotAction, actor, 0);
        m_pendingPress = 0;
    }
}

void TFGamePadInput::HandlePartyButtons(const VXJoystickState& state, u32 actor)
{
    TFGameServices& services = TFGameServices::Get();
    u16 n = 0;
    i32 index = -1;
    // A zero handle ends the party bar. The index stays -1 when the actor is not in it, including
    // when nothing is selected.
    while (u32 member = services.GetPartyBarActor(n))
    {
        if (member == actor)
            index = n;
        ++n;
    }
    if (n == 0)
        return;
    auto select = [&](i32 i, bool camera) {
        const u32 pc = services.GetPartyBarActor(static_cast<u16>(i));
        PadButton(BtnSelectOnly, pc, 0);
        TFEngine* engine = TFEngine::GetInstance();
        if (camera && engine)
            if (TFElement* element = engine->ElementFromHandle(pc))
                if (!engine->followActive || engine->followTarget != element)
                    engine->FocusCameraOn(element);
    };
    if (Released(state, kPadPrevious))
        select(index <= 0 ? n - 1 : index - 1, true);
    if (Released(state, kPadNext))
        select(index < 0 || index == n - 1 ? 0 : index + 1, !Held(state, kPadShift));
}

// Searches the 16 directions one by one from start, going up or down by step, and returns the
// index of the first linked actor standing that way. Entry 0 is left out, so a list of fewer than
// two gives -1. On a shared direction the lower index wins.
i32 TFGamePadInput::PickLinkedActor(const VXGeoPoint2D& pc, const std::vector<VXGeoPoint2D>& linked, u8 start,
                                    i32 step)
{
    if (linked.size() < 2)
        return -1;
    for (i32 turn = 0; turn < 16; ++turn)
    {
        // The second modulo handles negative values: start 1, step -1, turn 3 gives -2, which
        // becomes 14.
        const u8 direction = static_cast<u8>(((start + turn * step) % 16 + 16) % 16);
        for (size_t i = 1; i < linked.size(); ++i)
            if ((linked[i] - pc).GetDirection16(1.0f) == direction)
                return static_cast<i32>(i);
    }
    return -1;
}

void TFGamePadInput::HandleActionButtons(const VXJoystickState& state, u32 actor)
{
    TFGameServices& services = TFGameServices::Get();
    if (TFElementActorHuman* leader = actor != 0 ? LinkedLeader(actor) : nullptr)
    {
        // A leader of linked actors turns its group order on the one standing that way.
        const struct
        {
            u32 button;
            u8 turn;
            i32 step;
        } picks[] = {{1, 8, 1}, {0, 15, -1}, {2, 1, 1}};
        // With facing 4, button 1 searches upwards from direction 12, button 0 downwards from 3
        // and button 2 upwards from 5.
        for (const auto& pick : picks)
        {
            if (!Released(state, pick.button))
                continue;
            std::vector<VXGeoPoint2D> positions;
            for (const TFFightLink& link : leader->links)
                positions.push_back(link.opponent ? link.opponent->GetMapPoint() : leader->GetMapPoint());
            const i32 picked = PickLinkedActor(leader->GetMapPoint(), positions,
                                               static_cast<u8>((Facing(*leader) + pick.turn) % 16), pick.step);
            if (picked > 0 && leader->links[static_cast<size_t>(picked)].opponent)
                leader->EngageOpponent(leader->links[static_cast<size_t>(picked)].opponent);
        }
    }
    else if (actor != 0)
    {
        const std::pair<u32, u16> buttons[] = {{1, 0}, {0, 1}, {2, 2}};
        for (const auto& [button, slot] : buttons)
            if (Released(state, button))
                PadButton(BtnSetPendingAction, actor, services.GetSlotAction(actor, slot));
    }
    // These run with or without a selected actor, after either branch above.
    if (Pressed(state, kPadRightButton))
        PadPointer(128);
    if (Released(state, kPadRightButton))
        PadPointer(2);
}

void TFGamePadInput::Apply(const VXJoystickState& state, u32 now)
{
    TFGameServices& services = TFGameServices::Get();
    // Handle 0 stands for no selection; the handlers that need an actor are skipped for it.
    const u32 actor = services.GetSelectionCount() > 0 ? services.GetSelectedActor(0) : 0;
    HandleHat(state);
    if (actor != 0)
        HandleLeftStick(state, actor);
    if (actor != 0 && LinkedLeader(actor))
        HandleGesture(state, actor);
    else
        HandleRightStick(state);
    if (actor != 0)
        HandleSlotButton(state, actor, now);
    HandlePartyButtons(state, actor);
    HandleActionButtons(state, actor);
    // Must stay last: updating it earlier would make Pressed and Released compare the state with
    // itself and find no edges.
    m_previous = state;
}
