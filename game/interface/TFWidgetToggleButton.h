#pragma once

#include "game/interface/TFWidgetButton.h"

// A two-state text button in a ring of buttons of which at most one is checked (a radio group):
// checking one unchecks the others, and a click on the checked one keeps it checked.
class TFWidgetToggleButton : public TFWidgetButton
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnPressedChecked(const VXWidgetMouse* mouse) override;
    // Only an enabled, unchecked member checks itself (kind 2) and releases the others.
    VXWidgetEvent* Activate() override;

    // The menu links a group into a closed ring.
    void SetNextInGroup(TFWidgetToggleButton* next) { m_next = next; }
    TFWidgetToggleButton* GetNextInGroup() const { return m_next; }

private:
    // Every other member met in the ring that is checked and at rest becomes unchecked.
    void ReleaseOthers();

    TFWidgetToggleButton* m_next = nullptr;
};
