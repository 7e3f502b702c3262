/*
 * Holds one blazon row and replaces it as a whole when the widget is created or its area is set.
 * Rebuild asks ChooseMission for the mission and leaves the bar empty when there is none;
 * UpdateRow and ShowGain then do nothing. A pointer from GetRow is valid only until the next
 * Rebuild.
 */
#include "game/interface/TFWidgetBlazonBar.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/interface/TFBlazonRow.h"

TFWidgetBlazonBar::TFWidgetBlazonBar(bool campaignInterface) : m_campaignInterface(campaignInterface)
{
}

TFWidgetBlazonBar::~TFWidgetBlazonBar()
{
    m_row.reset();
}

bool TFWidgetBlazonBar::Create(const VXGeoBoundingBox2D& box)
{
    if (!VXWidgetContainer::Create(u"BlazonBar", box, 0))
        return false;
    Rebuild(box);
    return true;
}

TFMission* TFWidgetBlazonBar::ChooseMission() const
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return nullptr;
    if (campaign->GetSpecialMission())
        return campaign->GetSpecialMission();
    if (m_campaignInterface)
        return campaign->GetChosenMission();
    TFMission* current = campaign->GetCurrentMission();
    return current && current->IsAttackOrTactical() ? current : nullptr;
}

void TFWidgetBlazonBar::Rebuild(const VXGeoBoundingBox2D& box)
{
    m_row.reset();
    if (TFMission* mission = ChooseMission())
    {
        m_row = std::make_unique<TFBlazonRow>(mission, this);
        // The row is laid out from the bar's own corner: a box from (10, 20) to (110, 60) becomes
        // (0, 0) to (100, 40).
        const VXGeoBoundingBox2D local(0.0f, 0.0f, box.max.x - box.min.x, box.max.y - box.min.y);
        m_row->Build(local, nullptr);
    }
}

VXWidgetEvent* TFWidgetBlazonBar::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* chain = TFWidgetPanel::HandleMouse(mouse);
    while (chain && chain->sender == static_cast<VXWidgetContainer*>(this))
        chain = chain->next;
    for (VXWidgetEvent* event = chain; event && event->next;)
    {
        // There is no step forward after an unlink, as the new next event may be the bar's too: A,
        // bar, bar, B ends as A, B.
        if (event->next->sender == static_cast<VXWidgetContainer*>(this))
            event->next = event->next->next;
        else
            event = event->next;
    }
    return chain;
}

bool TFWidgetBlazonBar::SetArea(const VXGeoBoundingBox2D& box)
{
    TFWidgetPanel::SetArea(box);
    Rebuild(box);
    return true;
}

void TFWidgetBlazonBar::UpdateRow(u32 extra)
{
    if (m_row)
        m_row->Update(extra);
}

void TFWidgetBlazonBar::ShowGain(u32 n)
{
    if (m_row)
        m_row->ShowGain(n);
}
