/*
 * Numbers the button events and carries one such number, with an argument, as a message of kind
 * Button. The code means something only together with the kind, because TFCommandCode uses the
 * same small numbers: 1 is BtnLaunchSlotAction here and CmdScrollDown there.
 */
#pragma once

#include "game/start/TFMessage.h"

// The row has holes at 24 and 34, so the values are written out; inserting an entry must not shift
// those after it.
enum TFButtonCode : u32
{
    BtnLaunchSlotAction = 1,
    BtnSlotActionLaunched = 2,
    BtnCancelSlotAction = 3,
    BtnCancelAllSlotActions = 4,
    BtnGroupSlotOn = 5,
    BtnGroupSlotOff = 6,
    BtnGroupSlotRefresh = 7,
    BtnSlotActionsCleared = 8,
    BtnGroupSlotNext = 9,
    BtnSlotActionHover = 10,
    BtnCharacterAvailable = 11,
    BtnCharacterUnavailable = 12,
    BtnSelectOnly = 13,
    BtnSelectOnlyCentred = 14,
    BtnSelectAdd = 15,
    BtnSelectAddCentred = 16,
    BtnActorNotice = 17,
    BtnDeselect = 18,
    BtnReselect = 19,
    BtnSetFocusActor = 20,
    BtnUseSlot = 21,
    BtnSetPendingAction = 22,
    BtnCancelPendingAction = 23,
    BtnClearPendingAction = 25,
    BtnActionSlotDisabled = 26,
    BtnActionSlotEnabled = 27,
    BtnScriptAvailability = 28,
    BtnScriptAvailabilityB = 29,
    BtnActionCommitted = 30,
    BtnActionReleased = 31,
    BtnCommitAction = 32,
    BtnActionDone = 33,
    BtnLaunchGeneric = 35,
    BtnLaunchGenericB = 36,
    BtnPosture = 37,
    BtnKey38 = 38,
    BtnPortraitSignal = 39,
    BtnTickNotice = 40,
    BtnActorHover = 41,
    BtnActorHoverEnd = 42,
};

// Kind 2: a button code and its argument, an actor's handle or 0.
class TFButtonMessage : public TFMessage
{
public:
    TFButtonMessage(u32 buttonCode, u32 actor)
        : TFMessage(TFMessageKind::Button), code(buttonCode), argument(actor)
    {
    }
    // Hands the third number to the base class; the shorter constructor leaves that value to
    // TFMessage.
    TFButtonMessage(u32 buttonCode, u32 actor, u32 messageValue)
        : TFMessage(TFMessageKind::Button, messageValue), code(buttonCode), argument(actor)
    {
    }

    u32 code;
    u32 argument;
};
