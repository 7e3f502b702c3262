/*
 * Maps two event kinds to sound entries and, once the base has handled the mouse, passes its
 * events and the new phase on for playing.
 */
#include "game/interface/TFWidgetSoundButton.h"

#include "VXLibNG/VXSoundSeam.h"

TFWidgetSoundButton::TFWidgetSoundButton()
{
    m_sounds.entries[VXEVENT_OVER] = 1;
    m_sounds.entries[VXEVENT_CLICK] = 0;
}

VXWidgetEvent* TFWidgetSoundButton::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* events = VXWidgetButtonBlend::HandleMouse(mouse);
    VXSoundSeam::Get().PlayWidgetSound(m_sounds, events, m_mousePhase, false);
    return events;
}
