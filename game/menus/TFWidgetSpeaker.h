#pragma once

#include "game/interface/VXClickablePicture.h"
#include "game/menus/TFWidgetFace.h"

// The dialogue's speaker portrait: its owner sets the picture index (the mouth) from outside; it
// reports the mouse as a clickable picture.
class TFWidgetSpeaker : public VXClickablePicture<TFWidgetFace>
{
public:
    virtual u32 SetState(u32 state)
    {
        m_state = state;
        return state;
    }
    virtual u32 GetStateValue() { return m_state; }

protected:
    u32 ShownPicture() override { return m_state; }

private:
    u32 m_state = 0;
};
