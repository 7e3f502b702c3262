#pragma once

#include "VXLibNG/TFWidgetPanel.h"

#include <memory>

class TFBlazonRow;
class TFMission;

// The running game's blazon window ("BlazonBar"): the blazon row of the mission the campaign is
// about, rebuilt whenever its area changes. Only its icons report the mouse.
class TFWidgetBlazonBar : public TFWidgetPanel
{
public:
    // campaignInterface: the game's campaign-interface mode, which decides the mission shown.
    explicit TFWidgetBlazonBar(bool campaignInterface);
    ~TFWidgetBlazonBar() override;

    bool Create(const VXGeoBoundingBox2D& box);
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    bool SetArea(const VXGeoBoundingBox2D& box) override;
    void UpdateRow(u32 extra);
    void ShowGain(u32 n);

    // In campaign-interface mode the special mission, else the chosen one; otherwise the special
    // mission, else the current one when it is an attack or tactical mission; else none.
    TFMission* ChooseMission() const;
    TFBlazonRow* GetRow() const { return m_row.get(); }

private:
    // The container's form of Create is not this widget's: it stays out of reach.
    using TFWidgetPanel::Create;
    void Rebuild(const VXGeoBoundingBox2D& box);

    bool m_campaignInterface;
    std::unique_ptr<TFBlazonRow> m_row;
};
