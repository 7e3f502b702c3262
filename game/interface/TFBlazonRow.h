#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/interface/VXWidgetFramePicture.h"

#include <memory>

class TFFocusManager;
class TFMission;
class VXWidgetContainer;

// A centred row of blazon icons for one mission, one per blazon its profile allows, laid out in
// a window: the blazons won so far, the open ones, and the trailing group the mission itself can
// award. Large icons when all fit in one row with room to spare (and the rectangle is high
// enough), small ones otherwise, in as many rows as needed.
class TFBlazonRow
{
public:
    // Icon looks: frame of the icon's resource and tooltip text.
    static constexpr u32 kOpenFrame = 0;
    static constexpr u32 kWonFrame = 1;
    static constexpr u32 kTrailingFrame = 2;
    static constexpr u32 kOpenTip = 320;
    static constexpr u32 kTrailingTip = 321;
    static constexpr u32 kWonTip = 322;
    static constexpr u32 kLargeResource = 134;
    static constexpr u32 kSmallResource = 135;

    // The icon count is the profile's blazon total, read once.
    TFBlazonRow(TFMission* mission, VXWidgetContainer* window);
    ~TFBlazonRow();
    TFBlazonRow(const TFBlazonRow&) = delete;
    TFBlazonRow& operator=(const TFBlazonRow&) = delete;

    // Creates and places the icons in the rectangle (window coordinates), adds them to the window
    // and shows the blazons won. A focus manager lets the mouse over them keep the keyboard focus.
    bool Build(const VXGeoBoundingBox2D& rectangle, TFFocusManager* focus);
    // The blazons won (campaign value 3) and `extra` more.
    void Update(u32 extra);
    // n blazons newly won in the trailing group.
    void ShowGain(u32 n);
    // Takes every icon out of the window and destroys them.
    void Clear();

    u32 GetIconCount() const { return m_count; }
    VXWidgetFramePicture* GetIcon(u32 index) { return index < m_count && m_icons ? &m_icons[index] : nullptr; }
    // Icons per row for a rectangle; large or small by the rule above. 0 when none fit.
    static u32 IconsPerRow(float width, float height, u32 count, bool& large);

private:
    void SetLook(u32 index, u32 frame, u32 tip);

    TFMission* m_mission;
    VXWidgetContainer* m_window;
    std::unique_ptr<VXWidgetFramePicture[]> m_icons;
    u32 m_count;
};
