#pragma once

#include "game/interface/VXWidgetFramePicture.h"
#include "game/interface/VXWidgetPicture.h"
#include "game/menus/TFMenuWindow.h"
#include "game/menus/TFWidgetMenuText.h"

#include <memory>

class TFBlazonRow;
class TFMission;

// The small window that follows the pointer over a campaign map marker: the mission's short
// description, a picture of the tries left and, for pseudo and attack missions, the blazon row.
class TFMenuMissionDescription : public TFMenuWindow
{
public:
    static constexpr u32 kBackground = 133;
    static constexpr u32 kTries = 279;

    explicit TFMenuMissionDescription(TFMenuLayout* layout);
    ~TFMenuMissionDescription() override;

    bool Initialize();
    void SetMission(TFMission* mission);
    // Places the window beside the pointer, kept on the screen, and draws it again.
    void FollowCursor();

    TFMission* GetMission() const { return m_mission; }
    u32 GetTriesFrame() { return m_tries.GetFrame(); }
    const std::u16string& GetDescription() const { return m_text.GetText(); }
    TFBlazonRow* GetBlazonRow() const { return m_blazons.get(); }
    // The tries picture's frame: the tries left (0 the last one), 4 for more than three or none.
    static u32 TriesFrame(const TFMission& mission);

private:
    TFWidgetMenuText m_text;
    VXWidgetPicture m_background;
    VXWidgetFramePicture m_tries;
    VXGeoBoundingBox2D m_lastArea;
    std::unique_ptr<TFBlazonRow> m_blazons;
    TFMission* m_mission = nullptr;
};
