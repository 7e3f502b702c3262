#pragma once

#include "VXLibNG/VXUIRendererBlend.h"
#include "VXLibNG/VXWidgetRendered.h"

// One cell of a volume bar: a picture that is on or off, in a ring of cells of which a click
// switches exactly one on.
class TFWidgetLevelCell : public VXWidgetRendered<VXUIRendererBlend>
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // Pictures: 0 disabled; 1 idle, 2 over, 3 pressed when off; 4, 5, 6 the same when on.
    u32 GetState() override;

    bool IsOn() const { return m_on != 0; }
    void SetOn(bool on) { m_on = on ? 1 : 0; }
    void SetNext(TFWidgetLevelCell* next) { m_next = next; }
    TFWidgetLevelCell* GetNext() const { return m_next; }

private:
    u8 m_on = 0;
    TFWidgetLevelCell* m_next = nullptr;
};
