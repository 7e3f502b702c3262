#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXWidgetListbox.h"

#include <string>

// Mouse phases of a list.
enum TFListPhase : u32
{
    TFLIST_AWAY = 0,
    TFLIST_OVER_ROWS = 1,
    TFLIST_HELD_ON_ROWS = 2,
    TFLIST_HELD_OFF_ROWS = 3,
    TFLIST_OVER_SCROLLBAR = 4,
    TFLIST_DRAGGING_THUMB = 5,
};

// Event kinds raised by lists, beside over (0) and click (2, a row activated).
enum TFListEventKind : u32
{
    TFLIST_EVENT_SCROLLED_DOWN = 12,
    TFLIST_EVENT_SCROLLED_UP = 13,
    TFLIST_EVENT_HOVER = 14,
    TFLIST_EVENT_SELECT = 15,
};

// A scrolling list of text rows, each with an owner's value and style flags: it scrolls by wheel,
// scroll-bar clicks and thumb dragging, selects by click, activates by double click, and reports
// each change as an event. It is redrawn only when its first visible, hovered or selected row
// changed since the last update of the same frame parity.
class TFWidgetList : public VXWidgetListbox
{
public:
    static constexpr u16 kNone = 65535;

    bool Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id, u32 resource) override;
    void Draw() override;
    void Invalidate() override;
    VXWidgetDirtyRecord* Update(u32 frame) override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    u32 GetState() override { return 1; }

    void ClearRows();
    void AddRow(u32 value, const std::u16string& text, u32 flags);
    // Back to no selection, no hover, the top row first, and a full redraw in both buffers.
    void ResetView();
    u16 GetRowAt(const VXGeoPoint2D& point);
    u16 GetRowCount() const { return static_cast<u16>(m_rowValues.GetCount()); }

    u16 GetSelectedRow() const { return m_selectedRow; }
    void SetSelectedRow(u16 row) { m_selectedRow = row; }
    u16 GetHoveredRow() const { return m_hoveredRow; }
    void SetHoveredRow(u16 row) { m_hoveredRow = row; }
    u16 GetFirstVisibleRow() const { return m_firstVisibleRow; }
    void SetFirstVisibleRow(u16 row) { m_firstVisibleRow = row; }
    TFIndexedList<u32>& GetRowValues() { return m_rowValues; }
    TFIndexedList<std::u16string>& GetRowTexts() { return m_rowTexts; }
    TFIndexedList<u32>& GetRowFlags() { return m_rowFlags; }

protected:
    // Down (208) and Up (200) move the selection and keep it visible, Return (28) activates; a key
    // counts on its press and on its repeat ticks, the first of the three that counts alone. The
    // event is written into the record given; null when no key counted or the list is empty.
    VXWidgetEvent* HandleNavigationKeys(const VXWidgetMouse* mouse, VXWidgetEvent& record);
    // The selection's start when none is selected: the hovered row, else the first visible one.
    u16 StartRow() const { return m_hoveredRow != kNone ? m_hoveredRow : m_firstVisibleRow; }
    // Gaining the focus without a selection selects the start row (event 15 in the record).
    VXWidgetEvent* SelectOnFocus(bool focus, VXWidgetEvent& record);

    // One row up or down; the event of the move, null when the list could not move.
    VXWidgetEvent* ScrollUp(u32 param = 0);
    VXWidgetEvent* ScrollDown(u32 param = 0);
    // Selection and hover changes with their events.
    VXWidgetEvent* SetHover(u16 row);
    VXWidgetEvent* Select(u16 row);
    bool IsOverRows(const VXGeoPoint2D& point) const;
    bool IsOverScrollBar(const VXGeoPoint2D& point) const;
    void EndCapture(const VXWidgetMouse* mouse);
    void Capture(const VXWidgetMouse* mouse);

    VXWidgetEvent* HandleAway(const VXWidgetMouse* mouse);
    VXWidgetEvent* HandleOverRows(const VXWidgetMouse* mouse);
    VXWidgetEvent* HandleHeldOnRows(const VXWidgetMouse* mouse);
    VXWidgetEvent* HandleHeldOffRows(const VXWidgetMouse* mouse);
    VXWidgetEvent* HandleOverScrollBar(const VXWidgetMouse* mouse);
    VXWidgetEvent* HandleDragging(const VXWidgetMouse* mouse);
    VXWidgetEvent* ScrollByWheel(const VXWidgetMouse* mouse);

    TFIndexedList<u32> m_rowValues;
    TFIndexedList<std::u16string> m_rowTexts;
    TFIndexedList<u32> m_rowFlags;
    u16 m_selectedRow = kNone;
    u16 m_hoveredRow = kNone;
    u16 m_firstVisibleRow = 0;
    u16 m_drawnSelectedRow[2] = {kNone, kNone};
    u16 m_drawnHoveredRow[2] = {kNone, kNone};
    u16 m_drawnFirstVisibleRow[2] = {kNone, kNone};
    u8 m_fullRedraw[2] = {0, 0};
    VXGeoPoint2D m_lastDragPoint{-1.0f, -1.0f};
    // Its own record, so that a selection can follow a hover change in one chain.
    VXWidgetEvent m_selectEvent;
};
