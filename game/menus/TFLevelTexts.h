#pragma once

#include "VXLibNG/VXTypes.h"

class VXWidgetManager;
struct TFLevelRecord;

// What the mission's text menus (popup texts, dialogues, debriefings) read of the running level:
// the current mission's resource description, the engine's tick and the running game's widget
// manager. Tests can put a record of their own in place of the engine's.
class TFLevelTexts
{
public:
    // The override when one is set, else the engine's record of the current mission; null without
    // an engine or a record.
    static TFLevelRecord* CurrentRecord();
    // Null gives the engine's record back.
    static void SetRecordOverride(TFLevelRecord* record);
    // The engine's tick counter; 0 without an engine.
    static u32 CurrentTick();
    // The running game's widget manager (it gets the cursor back after a menu); null without a game.
    static VXWidgetManager* GameWidgetManager();
};
