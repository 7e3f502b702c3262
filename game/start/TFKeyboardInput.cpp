/*
 * Compares the new key state with the one kept from the call before and dispatches messages for
 * presses, releases and holds. Update covers the keys; ScrollAndZoom covers the pointer at the
 * screen edges and the wheel. Bindings are copied from the game services, so a changed key
 * configuration has no effect until ReloadBindings runs. The messenger's pointerBlocked flag
 * silences ScrollAndZoom and the player's bindings other than quick save and quick load.
 */
#include "game/start/TFKeyboardInput.h"

#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFKeyConfig.h"
#include "game/start/TFMessenger.h"

#include <cstring>

TFKeyboardInput* g_keyboardInput = nullptr;

namespace
{

// DirectInput key codes of the fixed combinations.
constexpr u16 kEscape = 1;
constexpr u16 kTab = 15;
constexpr u16 kLeftControl = 29;
constexpr u16 kLeftAlt = 56;
constexpr u16 kRightControl = 157;

// Raises the caller's flag and never lowers it, so one flag can collect the result of a whole
// series of checks.
void PostCommand(u32 code, bool& posted)
{
    TFCommandMessage message(code);
    TFMessenger::Instance().Dispatch(message);
    posted = true;
}

void PostButton(u32 code, u32 actor, u32 value, bool& posted)
{
    TFButtonMessage message(code, actor, value);
    TFMessenger::Instance().Dispatch(message);
    posted = true;
}

} // namespace

// Without a key configuration the zeroed bindings stay, and code 0 matches no key. The block copy
// fills all 29 words, the spare one included. The newest instance takes over g_keyboardInput.
TFKeyboardInput::TFKeyboardInput()
{
    g_keyboardInput = this;
    std::memset(m_previous, 0, sizeof m_previous);
    std::memset(m_bindings, 0, sizeof m_bindings);
    if (const TFKeyConfig* config = TFGameServices::Get().GetKeyConfig())
    {
        TFKeyConfig copy(*config);
        std::memcpy(m_bindings, copy.GetBlock(), TFKeyConfig::kBlockSize);
    }
}

// The pointer is cleared only when it still names this object, so destroying an older instance
// leaves a newer one registered.
TFKeyboardInput::~TFKeyboardInput()
{
    if (g_keyboardInput == this)
        g_keyboardInput = nullptr;
}

void TFKeyboardInput::ReloadBindings()
{
    if (const TFKeyConfig* config = TFGameServices::Get().GetKeyConfig())
    {
        for (u16 slot = 0; slot < TFKeyConfig::kBindingCount; ++slot)
            m_bindings[slot] = *config->GetKeyPtr(slot);
    }
}

// These keys start at code 0, which Released rejects, so Update does not post their messages
// before this call.
void TFKeyboardInput::EnableDebugKeys()
{
    m_recordingKey = 156;
    m_slowMotionKey = 70;
    m_overlayKey = 207;
    m_debugButtonKey = 199;
}

// A key still down after this counts as newly pressed in the next Update, which also records it so
// that its release is seen again.
int TFKeyboardInput::Clear()
{
    std::memset(m_previous, 0, sizeof m_previous);
    return 0;
}

void TFKeyboardInput::ClearScrollBlockers()
{
    m_scrollBlockers.clear();
    m_scrollBlockersChanged = 1;
}

void TFKeyboardInput::AddScrollBlocker(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    m_scrollBlockers.emplace_back(a, b);
    m_scrollBlockersChanged = 1;
}

bool TFKeyboardInput::IsScrollBlocked(const VXGeoPoint2D& point) const
{
    for (const VXGeoSegment2D& segment : m_scrollBlockers)
    {
        if (segment.ContainsPoint(point))
            return true;
    }
    return false;
}

// A release needs the key down in the stored state and up in the new one. Several messages can go
// out in one call. Slow motion and the screenshot are tested outside the 'allowed' mask.
bool TFKeyboardInput::Update(const u8* keys, u8 allowed)
{
    bool posted = false;
    if (Released(keys, m_slowMotionKey))
        PostCommand(CmdToggleSlowMotion, posted);
    if (Released(keys, m_screenshotKey))
        PostCommand(CmdScreenshot, posted);
    if ((allowed & AllowGameMenu) && Released(keys, m_gameMenuKey))
        PostCommand(CmdOpenGameMenu, posted);
    if ((allowed & AllowQuickLoad) && BindingReleased(keys, 27))
        PostCommand(CmdQuickLoad, posted);
    if ((allowed & AllowQuickSave) && BindingReleased(keys, 26))
        PostCommand(CmdQuickSave, posted);
    if (allowed & AllowOther)
    {
        if (Released(keys, m_consoleKey))
            PostCommand(CmdOpenCodeConsole, posted);
        // These combinations are tested as held, so the command is posted on each Update while
        // both keys stay down.
        if (Held(keys, kTab) && Held(keys, kLeftAlt))
            PostCommand(CmdMinimize, posted);
        if (Held(keys, kEscape) && Held(keys, kLeftControl))
            PostCommand(CmdMinimize, posted);
        if (Held(keys, kEscape) && Held(keys, kRightControl))
            PostCommand(CmdMinimize, posted);
        if (Released(keys, m_recordingKey))
            PostCommand(CmdToggleRecording, posted);
        // The new state is stored below even while the pointer is blocked, so a press or release
        // in that time is dropped rather than posted later.
        if (!TFMessenger::Instance().pointerBlocked)
        {
            // These three keys act while they are down, so they need both edges: a down message
            // here and an up message from the release checks that follow.
            if (Pressed(keys, m_bindings[KeyAddModifier]))
                PostCommand(CmdAddModifierDown, posted);
            if (Pressed(keys, m_bindings[KeySelectModifier]))
                PostCommand(CmdSelectModifierDown, posted);
            if (Pressed(keys, m_bindings[KeySuspendAction]))
                PostCommand(CmdSuspendActionDown, posted);
            if (BindingReleased(keys, KeyAddModifier))
                PostCommand(CmdAddModifierUp, posted);
            if (BindingReleased(keys, KeySelectModifier))
                PostCommand(CmdSelectModifierUp, posted);
            if (BindingReleased(keys, KeySuspendAction))
                PostCommand(CmdSuspendActionUp, posted);
            if (Released(keys, m_debugButtonKey))
                PostButton(BtnKey38, 0, 0, posted);
            if (BindingReleased(keys, KeyToggleSpriteFlag))
                PostCommand(CmdToggleSpriteFlag, posted);
            if (Released(keys, m_spareKey))
                PostCommand(CmdKey20, posted);
            if (BindingReleased(keys, KeyLaunchSlotAction))
                PostButton(BtnLaunchSlotAction, 0, 0, posted);
            if (BindingReleased(keys, KeyCancelSlotActions))
                PostButton(BtnCancelAllSlotActions, 0, 0, posted);
            if (BindingReleased(keys, KeyDeselectAll))
                PostButton(BtnDeselect, 0, 0, posted);
            if (BindingReleased(keys, KeySelectAll))
                PostButton(BtnSelectOnly, 0, 0, posted);
            if (Released(keys, m_overlayKey))
                PostCommand(CmdToggleOverlay, posted);
            if (Held(keys, m_bindings[KeyScrollLeft]))
                PostCommand(CmdScrollLeft, posted);
            if (Held(keys, m_bindings[KeyScrollRight]))
                PostCommand(CmdScrollRight, posted);
            if (Held(keys, m_bindings[KeyScrollUp]))
                PostCommand(CmdScrollUp, posted);
            if (Held(keys, m_bindings[KeyScrollDown]))
                PostCommand(CmdScrollDown, posted);
            if (BindingReleased(keys, KeyZoomOut))
                PostCommand(CmdZoomOut, posted);
            if (BindingReleased(keys, KeyZoomIn))
                PostCommand(CmdZoomIn, posted);
            for (u16 slot = 0; slot < 3; ++slot)
            {
                if (BindingReleased(keys, static_cast<u16>(KeyUseSlot1 + slot)))
                    PostButton(BtnUseSlot, 0, slot, posted);
            }
            for (u16 member = 0; member < 5; ++member)
            {
                // Member 3, for example, tests slot 7 + 3 = 10, KeySelectMember4, so the five
                // slots must stay consecutive. An actor of 0 means that the portrait has no
                // character, and nothing is posted.
                if (BindingReleased(keys, static_cast<u16>(KeySelectMember1 + member)))
                {
                    if (u32 actor = TFGameServices::Get().GetPartyBarActor(member))
                        PostButton(BtnSelectOnlyCentred, actor, 0, posted);
                }
            }
        }
    }
    // This has to come last, because the press and release tests above read the old state. The
    // caller's array must hold 256 bytes.
    std::memcpy(m_previous, keys, sizeof m_previous);
    return posted;
}

// Each edge is tested on its own, so a corner scrolls two ways at once. With a width of 800 the
// right edge starts at 799. Scroll blockers stop the edges but not the wheel, of which only the
// sign counts: a turn of any size gives one zoom message.
void TFKeyboardInput::ScrollAndZoom(const VXGeoPoint2D& position, i32 wheel)
{
    if (TFMessenger::Instance().pointerBlocked)
        return;
    TFGameServices& services = TFGameServices::Get();
    bool posted = false;
    bool blocked = IsScrollBlocked(position);
    if (position.x == 0.0f && !blocked)
        PostCommand(CmdScrollLeft, posted);
    if (position.x >= static_cast<float>(services.GetScreenWidth()) - 1.0f && !blocked)
        PostCommand(CmdScrollRight, posted);
    if (position.y == 0.0f && !blocked)
        PostCommand(CmdScrollUp, posted);
    if (position.y >= static_cast<float>(services.GetScreenHeight()) - 1.0f && !blocked)
        PostCommand(CmdScrollDown, posted);
    if (wheel > 0)
        PostCommand(CmdZoomIn, posted);
    else if (wheel < 0)
        PostCommand(CmdZoomOut, posted);
}
