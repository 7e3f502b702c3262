/*
 * Uses lastState and played in the caller's table as the only memory between calls.
 */
#include "game/interface/TFWidgetSounds.h"

#include "VXLibNG/VXWidgetEvent.h"
#include "game/sound/TFSound.h"

i32 TFWidgetSounds::Play(VXWidgetSoundTable& table, const VXWidgetEvent* events, u32 state, bool force)
{
    if (state != table.lastState || force)
    {
        table.lastState = state;
        table.played = 0;
    }
    if (table.played)
        return -1;
    for (const VXWidgetEvent* event = events; event; event = event->next)
    {
        auto it = table.entries.find(static_cast<i32>(event->kind));
        if (it == table.entries.end())
            continue;
        // Group 2 with entry 1 gives 2 * 65536 + 1 = 131073.
        const u32 key = (table.group << 16) + it->second;
        if (TFSound* sound = TFSound::GetInstance())
            sound->PlayMenuSound(key);
        // Set even without a sound instance, so the state counts as used and the key is still
        // returned.
        table.played = 1;
        return static_cast<i32>(key);
    }
    return -1;
}
