/*
 * Numbers the commands and carries one such number as a message of kind Command. Unlike a button
 * message it has no argument of its own; a command that needs a number passes it through the value
 * of the TFMessage base.
 */
#pragma once

#include "game/start/TFMessage.h"

// The numbers 22, 25, 32 and 43 are unused, so the values are written out and a new entry needs
// its own.
enum TFCommandCode : u32
{
    CmdScrollDown = 1,
    CmdScrollUp = 2,
    CmdScrollRight = 3,
    CmdScrollLeft = 4,
    CmdZoomIn = 5,
    CmdZoomOut = 6,
    CmdZoomInStarted = 7,
    CmdZoomOutStarted = 8,
    CmdZoomInDone = 9,
    CmdZoomOutDone = 10,
    CmdQuickSave = 11,
    CmdQuickLoad = 12,
    CmdAddModifierDown = 13,
    CmdSelectModifierDown = 14,
    CmdSuspendActionDown = 15,
    CmdAddModifierUp = 16,
    CmdSelectModifierUp = 17,
    CmdSuspendActionUp = 18,
    CmdToggleOverlay = 19,
    CmdKey20 = 20,
    CmdToggleSlowMotion = 21,
    CmdToggleRecording = 23,
    CmdPointerOverInterface = 24,
    CmdPickModeOn = 26,
    CmdPickModeOff = 27,
    CmdBlockPointer = 28,
    CmdUnblockPointer = 29,
    CmdThreadMouseOn = 30,
    CmdThreadMouseOff = 31,
    CmdActionStateChanged = 33,
    CmdActorStateChanged = 34,
    CmdScreenshot = 35,
    CmdOpenCodeConsole = 36,
    CmdCodeConsoleClosed = 37,
    CmdOpenGameMenu = 38,
    CmdToggleSpriteFlag = 39,
    CmdMinimize = 40,
    CmdConfirmMissionButtonA = 41,
    CmdLeaveMission = 42,
    CmdConfirmMissionButtonB = 44,
    CmdWidgetValue = 45,
    CmdResetInput = 46,
};

// Kind 0: a command code.
class TFCommandMessage : public TFMessage
{
public:
    // Explicit, so that a bare number is not silently turned into a message.
    explicit TFCommandMessage(u32 commandCode) : TFMessage(TFMessageKind::Command), code(commandCode) {}
    TFCommandMessage(u32 commandCode, u32 messageValue)
        : TFMessage(TFMessageKind::Command, messageValue), code(commandCode)
    {
    }

    u32 code;
};
