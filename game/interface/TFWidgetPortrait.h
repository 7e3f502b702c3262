#pragma once

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "game/interface/TFWidgetGaugeButton.h"
#include "game/interface/TFWidgetMessageButtonBitmap.h"

#include <memory>
#include <string>

class TFElementActorPC;
class TFPartyBar;
class VXFile;
class VXFont;

// A PC's window in the party bar: health gauge, face picture, name and the strip under them. A
// click selects the PC, a double click selects it and centres the camera on it. The window is
// collapsed (gauge, face, strip) or expanded (the face moved up to make room for the action
// buttons), and is placed by its party-bar slot across the screen's width.
class TFWidgetPortrait : public VXWidgetContainer
{
public:
    enum BoxIndex : u32
    {
        kGaugeBox = 0,
        kBarBox = 1,
        kPictureBox = 2,
        kBoxCount = 9,
    };
    static constexpr float kWidth = 112.0f;

    // pc may be null (a window without a character, for tools and tests).
    TFWidgetPortrait(u32 slot, TFElementActorPC* pc);
    ~TFWidgetPortrait() override;

    bool SetGaugeResources(u32 full, u32 empty, u32 bar);
    bool SetPicture(u32 resource);
    void SetGauge(u16 value, u16 maximum);

    bool PlaceInSlot(u16 slot);
    bool ShowButtons();
    bool HideButtons();
    bool EnterOutOfAction();
    bool LeaveOutOfAction();

    void EnableTrumpet() { m_trumpetEnabled = 1; }
    bool IsTrumpetEnabled() const { return m_trumpetEnabled != 0; }
    u16 GetCounter(u32 i) const { return m_counters[i]; }
    void SetCounter(u32 i, u16 value) { m_counters[i] = value; }
    float GetGaugeValue() { return m_gauge.GetRenderer().value; }
    // Titbit icon (-1 none) and double flag of slot icon i.
    i32 GetSlotIcon(u32 i) const { return m_slotIcons[i]; }
    u8 GetSlotDouble(u32 i) const { return m_slotDoubles[i]; }

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    void Draw() override;
    void SetSurface(VXSurfaceId surface) override;
    bool Serialize(VXFile* archive);

    // The PC's name, its first blank made a line break unless the PC is one of the named heroes.
    std::u16string GetNameText() const;
    // Inside gauge, picture and strip (borders included), and on the gauge's picture where it
    // lies strictly inside the gauge.
    bool IsOnPortrait(const VXGeoPoint2D& point);

    TFElementActorPC* GetPC() const { return m_pc; }
    // The bar order of the PC's character (larger first); taken at construction.
    u16 GetBarOrder() const { return m_barOrder; }
    void SetBarOrder(u16 order) { m_barOrder = order; }
    u16 GetSlot() const { return m_slot; }
    bool IsExpanded() const { return m_expanded != 0; }
    bool IsOutOfAction() const { return m_outOfAction != 0; }
    const VXGeoBoundingBox2D& GetBox(bool expanded, u32 index) const
    {
        return expanded ? m_expandedBoxes[index] : m_collapsedBoxes[index];
    }
    TFWidgetGaugeButton& GetGaugeWidget() { return m_gauge; }
    TFWidgetMessageButtonBitmap& GetPictureWidget() { return m_picture; }
    TFWidgetMessageButtonBitmap& GetBarWidget() { return m_bar; }
    const VXGeoPoint2D& GetNameOrigin() const { return m_nameOrigin; }

    // Set and cleared by the party bar.
    u8 inPartyBar = 0;
    // The bar that holds or queues the window (set by the bar), told when the window goes.
    TFPartyBar* partyBar = nullptr;

private:
    void ApplyLook(bool expanded);

    TFWidgetGaugeButton m_gauge;
    TFWidgetMessageButtonBitmap m_bar;
    TFWidgetMessageButtonBitmap m_picture;
    u16 m_slot = 0;
    u8 m_expanded = 0;
    u8 m_outOfAction = 0;
    u8 m_noThirdAction = 0;
    u16 m_barOrder = 0;
    VXGeoBoundingBox2D m_expandedBoxes[kBoxCount];
    VXGeoBoundingBox2D m_collapsedBoxes[kBoxCount];
    TFElementActorPC* m_pc;
    VXGeoPoint2D m_nameOrigin;
    std::unique_ptr<VXFont> m_nameFont;
    std::unique_ptr<VXFont> m_shadowFont;
    VXAnimatedSprite m_sprite;
    u16 m_counters[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    u8 m_trumpetEnabled = 0;
    i32 m_slotIcons[3] = {-1, -1, -1};
    u8 m_slotDoubles[3] = {};
};
