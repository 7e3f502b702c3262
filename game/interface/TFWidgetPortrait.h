#pragma once

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "game/interface/TFWidgetActionButton.h"
#include "game/interface/TFWidgetButtonCycling.h"
#include "game/interface/TFWidgetGaugeButton.h"
#include "game/interface/TFWidgetMessageButtonBitmap.h"
#include "game/interface/TFWidgetPictureCycling.h"
#include "game/interface/TFWidgetSlidingTitbitButton.h"
#include "game/interface/VXWidgetButtonBitmap.h"

#include <memory>
#include <string>

class TFElement;
class TFElementActorPC;
class TFMessage;
class TFPartyBar;
class VXFile;
class VXFont;

// A PC's window in the party bar: health gauge, face picture, name and the strip under them. A
// click selects the PC, a double click selects it and centres the camera on it. The window is
// collapsed (gauge, face, strip) or expanded (the face moved up to make room for the action
// buttons), and is placed by its party-bar slot across the screen's width. A PC out of action
// (knocked out, or gone from the level) shows its rescue buttons instead: the amulet that wakes
// it, the guard that stands by it, the trumpet that calls a new member of the gang. A crossed
// sword over the face blinks while the PC fights.
class TFWidgetPortrait : public VXWidgetContainer
{
    template <class> friend struct TFSavedMembersProbe;

public:
    enum BoxIndex : u32
    {
        kGaugeBox = 0,
        kBarBox = 1,
        kPictureBox = 2,
        kBoxCount = 9,
    };
    static constexpr float kWidth = 112.0f;

    // The fight indicator's picture.
    static constexpr u32 kFightResource = 63;

    // pc may be null (a window without a character, for tools and tests).
    TFWidgetPortrait(u32 slot, TFElementActorPC* pc);
    ~TFWidgetPortrait() override;

    bool SetGaugeResources(u32 full, u32 empty, u32 bar);
    bool SetPicture(u32 resource);
    bool SetAmuletResource(u32 resource);
    bool SetGuardResource(u32 resource);
    bool SetTrumpetResource(u32 resource);
    void SetGauge(u16 value, u16 maximum);

    bool PlaceInSlot(u16 slot);
    bool ShowButtons();
    bool HideButtons();
    bool EnterOutOfAction();
    bool LeaveOutOfAction();

    // --- Action buttons (the messages belong to the PC) ---
    bool SetActionButton(u16 i, u32 resource, TFMessage* click, TFMessage* clickSelected,
                         TFMessage* rightClickSelected, TFMessage* rightClickIdle, TFMessage* rightDoubleClick,
                         const std::u16string& tooltip);
    void RemoveThirdAction();
    bool HasThirdAction() const { return m_noThirdAction == 0; }
    void SelectActionButton(u16 i);
    void DeselectActionButtons();
    void DeselectActionButton(u16 i);
    void DisableActionButton(u16 i);
    void EnableActionButton(u16 i);
    void RefreshActionButtons();
    void DisableActionButtons();
    bool IsActionButtonEnabled(u16 i) const;
    // Slot i's action may be used now: the purse only with ransom money and coins left.
    bool IsActionAvailable(u16 i) const;
    TFWidgetActionButton& GetActionButton(u32 i) { return m_actions[i]; }

    // --- Slot icons ---
    bool SetSlotIcon(u16 i, u32 resource, u32 alternate, TFMessage* over, TFMessage* click, TFMessage* rightClick);
    bool ShowSlotIcon(u16 i, bool on);
    bool MarkSlotIcon(u16 i);
    bool DisableSlotIcon(u16 i);
    void EnableSlotIcon(u16 i, bool on);
    void RestoreSlotIcons();
    // The PC's slots moved up: icon i shows whether slot i still holds a command and slides in.
    bool ShiftSlotIcon(u16 i);
    void BlinkSlotIcon(u16 i);
    void UpdateBlinking();
    bool IsSlotIconMarked(u32 i) const { return m_marked[i] != 0; }
    TFWidgetSlidingTitbitButton& GetSlotIconWidget(u32 i) { return m_slotButtons[i]; }

    void EnableTrumpet() { m_trumpet.SetEnabled(true); }
    bool IsTrumpetEnabled() const { return m_trumpet.IsEnabled(); }
    // The window blinks, drawn and left out in turns of five frames, for as long as it is asked
    // once a frame; the first frame it is not asked, it is drawn again.
    void FlashPortrait() { m_flashRequested = 1; }
    // The guard's idle look alternates between its pictures 1 and 2.
    void CycleGuard();
    // The rescue buttons at the middle of the gauge-to-strip box; the amulet is offered to a
    // knocked-out PC only.
    void PlaceTrumpet();
    void PlaceRescueButtons();
    VXWidgetButtonBitmap& GetAmuletWidget() { return m_amulet; }
    TFWidgetButtonCycling& GetGuardWidget() { return m_guard; }
    VXWidgetButtonBitmap& GetTrumpetWidget() { return m_trumpet; }
    TFWidgetPictureCycling& GetFightWidget() { return m_fight; }
    u16 GetCounter(u32 i) const { return m_counters[i]; }
    void SetCounter(u32 i, u16 value) { m_counters[i] = value; }
    float GetGaugeValue() { return m_gauge.GetRenderer().value; }
    // Titbit icon (-1 none) and double flag of slot icon i.
    i32 GetSlotIcon(u32 i) const { return static_cast<i32>(m_slotButtons[i].GetRenderer().titbit); }
    u8 GetSlotDouble(u32 i) const { return m_slotButtons[i].GetRenderer().doubleTitbit; }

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
    u16 GetDoubleClickGuard() const { return m_doubleClickGuard; }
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
    // A click on the portrait with a PC action armed that can aim at this PC (6, 7, 16).
    bool TryTargetedAction(u16 action, u32 hitMode, u16 buttons, bool blocked);
    void SwapSlotResource(u16 i);
    // The slot icons' marks and blinking, the flash and the targeted click under way (from
    // archive version 54).
    bool SerializeRunningStates(VXFile& file);
    void SetSlotTitbit(u16 i, i32 icon, u8 twin);
    // The PC's guarding element, null for none (or when it is gone).
    TFElement* GuardingElement() const;
    void DrawName(const std::u16string& name);
    void DrawCounters();
    // A text with its shadow (one pixel right and down), centred in the box.
    void DrawText(const std::u16string& text, const VXGeoBoundingBox2D& box, u16 reduction);
    void DrawFightIndicator();

    TFWidgetGaugeButton m_gauge;
    TFWidgetMessageButtonBitmap m_bar;
    TFWidgetMessageButtonBitmap m_picture;
    TFWidgetActionButton m_actions[3];
    VXWidgetButtonBitmap m_amulet;
    TFWidgetButtonCycling m_guard;
    VXWidgetButtonBitmap m_trumpet;
    // Not a child: the window draws it over the face itself.
    TFWidgetPictureCycling m_fight;
    TFWidgetSlidingTitbitButton m_slotButtons[3];
    u32 m_alternates[3] = {};
    u8 m_marked[3] = {};
    u16 m_blinkCount[3] = {};
    u16 m_blinkTimer[3] = {};
    u8 m_flashRequested = 0;
    u16 m_flashFrames = 0;
    u16 m_doubleClickGuard = 0;
    u32 m_targetActor = 0; // handle: an actor that is gone reads as none
    u8 m_slotRecording = 0;
    u16 m_slotValue = 0;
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
};
