#include "game/interface/TFWidgetSounds.h"

#include "VXLibNG/VXWidgetEvent.h"
#include "game/sound/TFSound.h"

i32 TFWidgetSounds::Play(const VXWidgetEvent* events, u32 state, bool force)
{
    if (state != m_lastState || force)
    {
        m_lastState = state;
        m_played = false;
    }
    if (m_played)
        return -1;
    for (const VXWidgetEvent* event = events; event; event = event->next)
    {
        auto it = m_entries.find(static_cast<i32>(event->kind));
        if (it == m_entries.end())
            continue;
        const u32 key = (m_group << 16) + it->second;
        if (TFSound* sound = TFSound::GetInstance())
            sound->PlayMenuSound(key);
        m_played = true;
        return static_cast<i32>(key);
    }
    return -1;
}
