/*
 * Routes each message through one handler for its kind, which updates the shared input state and
 * decides whether the message goes on to the listeners; FollowUps then posts what the message
 * implies. Posting is a direct call back into Dispatch, so messages nest: a posted one runs to its
 * end, listeners and follow-ups included, before the one that caused it continues. The selection
 * and the action slots are asked of TFGameServices each time, while the armed action, the
 * modifiers, the drag and the trail live in the messenger's own fields.
 */
#include "game/start/TFMessenger.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFPointerMessage.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXViewport.h"
#include "game/campaign/TFSaveFields.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// Null until the first Instance call and again after DestroyInstance, so a reference from Instance
// must not be kept across a teardown. The listener list dies with the object, and listeners have
// to register again with the next one.
std::unique_ptr<TFMessenger> g_messenger;

} // namespace

TFMessenger& TFMessenger::Instance()
{
    if (!g_messenger)
        g_messenger.reset(new TFMessenger());
    return *g_messenger;
}

void TFMessenger::DestroyInstance()
{
    g_messenger.reset();
}

TFMessenger::TFMessenger()
{
    // Happens once per messenger, so the resources and the draw manager have to exist before the
    // first Instance call, or the ramp stays empty until LoadTrailRamp is called again.
    LoadTrailRamp();
}

TFMessenger::~TFMessenger() = default;

void TFMessenger::AddListener(TFMessageListener* listener)
{
    // The pointer is not owned and duplicates are not filtered: a listener added twice gets each
    // message twice, and one must be removed before it is destroyed.
    m_listeners.push_back(listener);
}

void TFMessenger::RemoveListener(TFMessageListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void TFMessenger::Dispatch(TFMessage& message)
{
    u32 code = 0;
    u32 argument = 0;
    // A message whose object does not match its kind has no code: nothing of the messenger's
    // own handling applies to it.
    if (auto* command = dynamic_cast<TFCommandMessage*>(&message);
        command && message.Is(TFMessageKind::Command))
        code = command->code;
    else if (auto* pointer = dynamic_cast<TFPointerMessage*>(&message);
             pointer && message.Is(TFMessageKind::Pointer))
        code = pointer->code;
    else if (auto* button = dynamic_cast<TFButtonMessage*>(&message);
             button && message.Is(TFMessageKind::Button))
    {
        code = button->code;
        argument = button->argument;
    }

    // While blocked, moves and button states stop before HandlePointer, so the cursor position and
    // the drag freeze too. The wheel still counts, and the command that lifts the block is no
    // pointer message and gets through.
    if (pointerBlocked && message.Is(TFMessageKind::Pointer) && (code == PtrMove || code == PtrButtons))
        return;

    bool pass = true;
    if (message.Is(TFMessageKind::Command))
        pass = HandleCommand(message, code);
    else if (message.Is(TFMessageKind::Pointer))
        pass = HandlePointer(message, code);
    else if (message.Is(TFMessageKind::Button))
        pass = HandleButton(message, code, argument);
    // A dropped message reaches no listener and has no follow-ups, but whatever the handler
    // changed before returning false stays changed.
    if (!pass)
        return;

    // A listener may add or remove listeners of later games; the end is read again each time.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->ProcessMessage(message);

    FollowUps(message.kind, code, message.value);
}

bool TFMessenger::HandleCommand(TFMessage& message, u32 code)
{
    switch (code)
    {
    case CmdZoomInDone:
        valueWord = static_cast<u16>(message.value);
        break;
    case CmdQuickLoad:
        // HandleButton drops this when no group slot mode is on. Otherwise the mode ends and its
        // saved action is posted again before any listener sees the quick load.
        Post(TFButtonMessage(BtnGroupSlotOff, 0, 1));
        break;
    case CmdAddModifierDown:
        addModifier = 1;
        break;
    case CmdSelectModifierDown:
        selectModifier = 1;
        break;
    case CmdSuspendActionDown:
        suspendFlag = 1;
        // Must be saved now, because the follow-up of this same message posts action 0 for the
        // selection once the listeners have run.
        suspendedAction = pendingAction;
        break;
    case CmdAddModifierUp:
        addModifier = 0;
        break;
    case CmdSelectModifierUp:
        selectModifier = 0;
        break;
    case CmdSuspendActionUp:
        // A new selection, or an action armed for a named character, clears the flag in the
        // meantime. The release is then dropped, so its follow-up cannot put the outdated action
        // back.
        if (!suspendFlag)
            return false;
        suspendFlag = 0;
        break;
    case CmdToggleOverlay:
        overlayFlag = !overlayFlag;
        break;
    case CmdToggleSlowMotion:
        slowMotion = !slowMotion;
        break;
    case CmdToggleRecording:
        recording = !recording;
        break;
    case CmdPointerOverInterface:
        overInterface = 1;
        break;
    case CmdPickModeOn:
        pickMode = 1;
        break;
    case CmdPickModeOff:
        pickMode = 0;
        break;
    case CmdBlockPointer:
        pointerBlocked = 1;
        break;
    case CmdUnblockPointer:
        pointerBlocked = 0;
        break;
    case CmdThreadMouseOn:
        threadMouse = 1;
        wheelCount = 0;
        TFGameServices::Get().SetWheelFromMotion(true);
        break;
    case CmdThreadMouseOff:
        threadMouse = 0;
        TFGameServices::Get().SetWheelFromMotion(false);
        break;
    case CmdToggleSpriteFlag:
        spriteFlag = !spriteFlag;
        message.value = spriteFlag;
        break;
    case CmdResetInput:
        Reset();
        break;
    default:
        break;
    }
    return true;
}

bool TFMessenger::HandlePointer(TFMessage& message, u32 code)
{
    TFGameServices& services = TFGameServices::Get();
    switch (code)
    {
    case PtrMove:
        if (leftDrag && !selectModifier && pendingAction == 0 && services.IsSelectionStateSet())
        {
            // Adds the position from before this move, so the trail's end lags one move behind the
            // cursor. trail and trailLife run in parallel, point i having life i, so both must
            // grow together and, when a 351st point comes in, lose their oldest entry together.
            trail.AddBack(cursorPos);
            trailLife.Append(kTrailLife);
            trailChanged = 1;
            if (trail.GetCount() > kMaxTrailPoints)
            {
                trail.RemoveFront();
                trailLife.RemoveAt(0);
            }
        }
        previousPos = cursorPos;
        cursorPos = static_cast<TFPointerMessage&>(message).position;
        return true;
    case PtrWheel:
        if (message.value == 1)
        {
            if (wheelCount != 6)
                ++wheelCount;
        }
        else if (message.value != 2)
        {
            if (wheelCount != 0)
                --wheelCount;
        }
        return false; // the wheel only counts here; listeners never see it
    case PtrButtons:
    {
        u32 left = message.value & VXMOUSE_LEFT_ANY;
        if (left == VXMOUSE_LEFT_CLICK)
        {
            // A click ends the drag but leaves the trail, so listeners handling the click can
            // still read it. The first held message of the next drag, or Reset, clears it.
            leftDrag = 0;
            if (swallowClick)
                swallowClick = 0;
            else
            {
                // A snapshot for a double click: this click goes on to the listeners, which may
                // use up the armed action before the second click arrives.
                clickSavedAction = pendingAction;
                savedGroupSlotMode = groupSlotMode;
                clickPos = cursorPos;
            }
        }
        else if (left == VXMOUSE_LEFT_DOUBLE_CLICK)
        {
            // Brings back the action, mode and position of the first click. The message is dropped
            // if an action was saved but nobody is selected, or if even one selected character has
            // no slot for it (65535) or has that slot disabled. With no saved action, it passes
            // and pendingAction becomes 0.
            u32 count = services.GetSelectionCount();
            if (clickSavedAction != 0 && count == 0)
                return false;
            if (clickSavedAction != 0)
            {
                for (u32 i = 0; i < count; ++i)
                {
                    u32 actor = services.GetSelectedActor(i);
                    u16 slot = services.GetActionSlot(actor, clickSavedAction);
                    if (slot == 65535 || services.IsSlotDisabled(actor, slot))
                        return false;
                }
            }
            pendingAction = clickSavedAction;
            groupSlotMode = savedGroupSlotMode;
            cursorPos = clickPos;
            leftDrag = 0;
        }
        else if (left == VXMOUSE_LEFT_HELD)
        {
            if (!leftDrag)
            {
                trail.Clear();
                trailLife.Clear();
                trailChanged = 1;
            }
            leftDrag = 1;
        }
        u32 right = message.value & VXMOUSE_RIGHT_ANY;
        if (right == VXMOUSE_RIGHT_CLICK || right == VXMOUSE_RIGHT_DOUBLE_CLICK)
            clickSavedAction = 0;
        return true;
    }
    default:
        return true;
    }
}

bool TFMessenger::IsActionDisabled(u32 actor, u16 action) const
{
    TFGameServices& services = TFGameServices::Get();
    u16 slot = services.GetActionSlot(actor, action);
    // An action without a slot does not count as disabled here, unlike in the double-click test of
    // HandlePointer.
    return slot != 65535 && services.IsSlotDisabled(actor, slot);
}

// Actor 0 means the whole selection, and one selected character able to use the action is enough
// to arm it. With nobody selected the loop does not run and pendingAction keeps its value, even
// for action 0. The result is true on every path, so listeners see the message even when the
// action was refused.
bool TFMessenger::SetPendingAction(u32 actor, u16 action)
{
    TFGameServices& services = TFGameServices::Get();
    if (actor == 0)
    {
        u32 count = services.GetSelectionCount();
        for (u32 i = 0; i < count; ++i)
        {
            if (action != 0 && IsActionDisabled(services.GetSelectedActor(i), action))
                continue;
            pendingAction = action;
        }
        return true;
    }
    if (action != 0 && IsActionDisabled(actor, action))
        return true;
    if (!services.IsSelected(actor))
    {
        services.SelectAction(actor, action);
        return true;
    }
    if (action != 0 && services.GetSelectionCount() > 1)
    {
        // Narrows the selection to this one character. BtnDeselect sets pendingAction to 0 on its
        // way, so the action has to be armed after these two posts.
        Post(TFButtonMessage(BtnDeselect, 0));
        Post(TFButtonMessage(BtnSelectOnly, actor));
    }
    pendingAction = action;
    // Calls for actor 0 have returned earlier, so the clearing that follows CmdSuspendActionDown
    // leaves the flag set and the release can still restore the action.
    if (action != 0)
        suspendFlag = 0;
    return true;
}

bool TFMessenger::HandleButton(TFMessage& message, u32 code, u32 argument)
{
    TFGameServices& services = TFGameServices::Get();
    u32 value = message.value;
    switch (code)
    {
    case BtnGroupSlotOn:
        groupSlotMode = 1;
        valueWord = static_cast<u16>(value);
        groupSavedAction = pendingAction;
        return true;
    case BtnGroupSlotOff:
        // Dropping it here also keeps the follow-up from arming an old groupSavedAction.
        if (!groupSlotMode)
            return false;
        groupSlotMode = 0;
        return true;
    case BtnGroupSlotNext:
        groupSlotMode = 1;
        valueWord = static_cast<u16>(value);
        return true;
    case BtnCharacterUnavailable:
        if (services.GetSelectionCount() == 1 && (argument == 0 || argument == services.GetSelectedActor(0)))
            Post(TFButtonMessage(BtnSetPendingAction, 0, 0));
        return true;
    case BtnSelectOnly:
    case BtnSelectOnlyCentred:
        if (argument == 0)
        {
            u32 count = services.GetPCCount() % 256;
            for (u32 i = 0; i < count; ++i)
                Post(TFButtonMessage(BtnSelectAdd, services.GetPC(i)));
            return false;
        }
        if (!services.IsSelectablePC(argument))
            return false;
        // Neither a later release of the suspend key nor a double click may arm an action chosen
        // for the previous selection.
        suspendFlag = 0;
        clickSavedAction = 0;
        suspendedAction = 0;
        if (addModifier)
        {
            Post(TFButtonMessage(code == BtnSelectOnly ? BtnSelectAdd : BtnSelectAddCentred, argument));
            return false;
        }
        if (services.IsSelected(argument))
        {
            Post(TFButtonMessage(BtnReselect, argument));
            services.RestartSelectionHighlight(argument);
        }
        return true;
    case BtnSelectAdd:
    case BtnSelectAddCentred:
        if (!services.IsSelectablePC(argument))
            return false;
        suspendFlag = 0;
        return true;
    case BtnDeselect:
    {
        u32 count = services.GetSelectionCount();
        if (argument == 0 ? count == 0 : !services.IsSelected(argument))
            return false;
        suspendFlag = 0;
        // The count was read before the listeners act on this message, so 1 means that the last
        // selected character is leaving. With three selected and one named, the action stays
        // armed.
        if (argument == 0 || count == 1)
            pendingAction = 0;
        return true;
    }
    case BtnUseSlot:
        // A slot number means something only for a single character. The message is dropped either
        // way; what listeners may see instead is the BtnSetPendingAction posted here.
        if (services.GetSelectionCount() == 1)
        {
            u32 actor = services.GetSelectedActor(0);
            u16 slot = static_cast<u16>(value);
            u16 action = services.GetSlotAction(actor, slot);
            if (action != 0 && services.IsPortraitButtonEnabled(actor, slot))
                Post(TFButtonMessage(BtnSetPendingAction, actor, action));
        }
        return false;
    case BtnSetPendingAction:
    case BtnClearPendingAction:
        return SetPendingAction(argument, static_cast<u16>(value));
    case BtnCancelPendingAction:
        // The value names the action to cancel, so a late cancel of action 5 does not disturb an
        // action 7 armed since.
        if (pendingAction == 0 || pendingAction != value)
            return false;
        pendingAction = 0;
        return true;
    case BtnActionSlotDisabled:
    {
        u16 slot = static_cast<u16>(value);
        if (services.GetSlotAction(argument, slot) == pendingAction && services.IsSelected(argument) &&
            services.IsSlotDisabled(argument, slot))
            Post(TFButtonMessage(BtnClearPendingAction, 0, 0));
        return true;
    }
    case BtnActionCommitted:
        if (pendingAction != 0)
            suspendFlag = 1;
        return true;
    case BtnActionReleased:
        if (pendingAction != 0)
            suspendFlag = 0;
        return true;
    default:
        return true;
    }
}

// None of the codes posted here has a follow-up of its own in these switches, so the chain ends
// after one step.
void TFMessenger::FollowUps(u32 kind, u32 code, u32 /*value*/)
{
    if (kind == static_cast<u32>(TFMessageKind::Command))
    {
        switch (code)
        {
        case CmdSuspendActionDown:
            Post(TFButtonMessage(BtnSetPendingAction, 0, 0));
            break;
        case CmdSuspendActionUp:
            Post(TFButtonMessage(BtnSetPendingAction, 0, suspendedAction));
            break;
        case CmdActorStateChanged:
            Post(TFCommandMessage(CmdActionStateChanged));
            break;
        case CmdCodeConsoleClosed:
        case CmdMinimize:
            Post(TFCommandMessage(CmdResetInput));
            break;
        default:
            break;
        }
    }
    else if (kind == static_cast<u32>(TFMessageKind::Button))
    {
        switch (code)
        {
        case BtnGroupSlotOff:
            Post(TFButtonMessage(BtnSetPendingAction, 0, groupSavedAction));
            break;
        case BtnSelectOnly:
        case BtnSelectOnlyCentred:
        case BtnSelectAdd:
        case BtnSelectAddCentred:
        case BtnDeselect:
            Post(TFCommandMessage(CmdActionStateChanged));
            Post(TFButtonMessage(BtnGroupSlotRefresh, 0));
            // Ending the group slot mode after a change of selection now posts action 0 instead of
            // one saved for the former selection.
            groupSavedAction = 0;
            break;
        default:
            break;
        }
    }
}

// Leaves pendingAction, pointerBlocked, the group slot fields and wheelCount alone, which lets
// Serialize call it after reading them.
void TFMessenger::Reset()
{
    addModifier = 0;
    selectModifier = 0;
    suspendFlag = 0;
    pickMode = 0;
    leftDrag = 0;
    overInterface = 0;
    overlayFlag = overlayPending;
    overlayPending = 0;
    trail.Clear();
    trailLife.Clear();
    trailChanged = 1;
    cursorPos = TFGameServices::Get().GetCursorPosition();
    previousPos = cursorPos;
    clickPos = VXGeoPoint2D(0, 0);
    stillFrames = 0;
    swallowClick = 0;
}

void TFMessenger::EndFrame()
{
    if (cursorPos == previousPos)
        ++stillFrames;
    else
    {
        stillFrames = 0;
        previousPos = cursorPos;
    }
    // The flag lasts until this call only, so CmdPointerOverInterface has to be posted again each
    // frame.
    overInterface = 0;
}

bool TFMessenger::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFMessenger"))
        return false;
    // The focus byte, the wheel's count and the actions are the input's own numbers.
    TFSaveFields f(file);
    // The order of the fields is the archive's layout for reading and writing alike; an added
    // field needs its own version check, as below.
    if (!f.Plain("TFMessenger focusMode", focusMode) || !f.Flag("TFMessenger threadMouse", threadMouse) ||
        !f.Plain("TFMessenger wheelCount", wheelCount) ||
        !f.Plain("TFMessenger pendingAction", pendingAction))
        return false;
    if (file.GetVersion() >= ArchivePointerBlocked)
    {
        if (!f.Flag("TFMessenger pointerBlocked", pointerBlocked))
            return false;
    }
    else if (file.IsReading())
        pointerBlocked = 0;
    // The group mode the clock armed lasts until the next order is recorded into its slot: a
    // loaded game records that order into the same slot and gives back the same pending action.
    if (file.GetVersion() >= ArchiveDisplaySwitchesAndGroupMode)
    {
        if (!f.Flag("TFMessenger groupSlotMode", groupSlotMode) ||
            !f.Plain("TFMessenger valueWord", valueWord) ||
            !f.Plain("TFMessenger groupSavedAction", groupSavedAction))
            return false;
        // Slots 0 to 2 are accepted. The check applies only while the mode is on, since valueWord
        // also takes the value of CmdZoomInDone.
        if (file.IsReading() && groupSlotMode && valueWord > 2)
            return TFSaveFields::Refuse("TFMessenger valueWord", "a group slot the clock has not");
    }
    else if (file.IsReading())
        groupSlotMode = 0;
    // Runs when saving too, so a save also ends a drag and forgets held modifiers.
    Reset();
    // Older archives hold one more byte here, which is read and discarded so that the data after
    // it is read from the right place.
    if (file.IsReading() && file.GetVersion() < ArchiveMessengerPointerBlock)
    {
        u8 dropped = 0;
        if (!f.Plain("TFMessenger old byte", dropped))
            return false;
    }
    return true;
}

bool TFMessenger::SerializePointerBlock(VXFile& file)
{
    TFSaveFields f(file);
    if (!file.IsReading())
        return f.Flag("TFMessenger pointerBlocked", pointerBlocked);
    // Read into a local, because the field must keep its old value for the comparison;
    // HandleCommand sets it when the posted command arrives.
    u8 blocked = 0;
    if (!f.Flag("TFMessenger pointerBlocked", blocked))
        return false;
    // The listeners learn of the change through the command that makes it.
    if (blocked != pointerBlocked)
        Post(TFCommandMessage(blocked ? CmdBlockPointer : CmdUnblockPointer));
    return true;
}
