#pragma once

#include "game/interface/VXWidgetButtonBlend.h"
#include "game/interface/VXWidgetPicture.h"
#include "game/menus/TFCampaignMapLocation.h"
#include "game/menus/TFMenuMissionDescription.h"
#include "game/menus/TFMenuWindow.h"
#include "game/menus/TFWidgetMenuText.h"

#include <string>
#include <vector>

class TFMission;
class VXFont;

// The campaign map between missions: a marker at each location where an accessible mission
// waits (with an attack icon for attack and tactical missions), the cities taken and the story
// state's picture, and a status line with money, score and the share of soldiers spared. Pointing
// at a marker shows the mission's description; a click opens the mission screen, whose choice
// closes the map or shows further missions. The outcome of the campaign's pseudo mission is told
// once, half a second after the map comes up. Driven by the mouse only.
class TFMenuCampaignMap : public TFMenuWindow
{
public:
    static constexpr u32 kPicture = 123;
    static constexpr u32 kLocations = 10;
    static constexpr u32 kMessageMs = 3000;
    static constexpr u32 kReportDelayMs = 500;

    TFMenuCampaignMap(void* owner, TFMenuLayout* layout);
    ~TFMenuCampaignMap() override;

    bool Initialize();
    // The campaign shown again (after the pseudo mission was bought with blazons).
    void Refresh();
    // A text in the status line for three seconds.
    void ShowMessage(const std::u16string& text);
    void OnEvent(const VXWidgetEvent* event) override;
    void OnFrame() override;

    // The location a mission's marker stands at: its profile's location, or -1 when the map has
    // no marker for it (none, the home camp, an unknown place).
    static i32 MarkerLocation(const TFMission& mission);
    // The status line for the campaign's values.
    static std::u16string StatusLine();

    TFCampaignMapLocation& GetLocation(u32 index) { return m_locations[index]; }
    VXWidgetPicture& GetAresPicture(u32 state) { return m_aresPictures[state]; }
    TFMenuMissionDescription& GetDescription() { return m_description; }
    const std::u16string& GetStatusText() const { return m_status.GetText(); }
    bool HasOkButton() const { return HasChild(&m_ok); }
    VXWidgetButtonBlend& GetOkButton() { return m_ok; }
    // The mission screen's result of the last marker click; -1 before the first.
    i32 GetLastScreenResult() const { return m_lastScreenResult; }

private:
    void Reset();
    void ShowMissions(const std::vector<TFMission*>& missions);
    void ShowAres(u8 state);
    void BuildStatusLine();
    void CheckPseudoReport();
    void ShowPseudoReport();
    void OnMarkerClick(u32 location);

    VXFont* m_font;
    VXWidgetButtonBlend m_ok;
    TFCampaignMapLocation m_locations[kLocations];
    VXWidgetPicture m_aresPictures[10];
    TFMenuMissionDescription m_description;
    TFWidgetMenuText m_status;
    i32 m_messageTimer = -1;
    i32 m_resultTimer = -1;
    i32 m_lastScreenResult = -1;
};
