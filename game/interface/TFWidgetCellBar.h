#pragma once

#include "VXLibNG/VXWidget.h"
#include "game/interface/TFWidgetSounds.h"

#include <memory>
#include <vector>

// Event kind of a cell bar whose current cell changed.
constexpr u32 TFCELLBAR_EVENT_CELL = 16;

// A horizontal row of equal cells, each a child widget, with one current cell: the pointer's
// x picks the cell, a held left button drags along the bar (clamped into it), and the cells see
// the pointer to show their own looks. The bar owns its cells.
class TFWidgetCellBar : public VXWidget
{
public:
    enum Mode : u32
    {
        kOutside = 0,
        kOver = 1,
        kDragging = 2,
    };
    static constexpr u32 kSoundGroup = 11;

    TFWidgetCellBar();

    // The cells, side by side from the bar's left edge, all as wide as the first.
    void SetCells(std::vector<std::unique_ptr<VXWidget>> cells);
    u32 GetCellCount() const { return static_cast<u32>(m_cells.size()); }
    VXWidget* GetCell(u32 i) const { return i < m_cells.size() ? m_cells[i].get() : nullptr; }
    // May lie outside the cells while the pointer hovers outside the bar.
    i32 GetIndex() const { return m_index; }
    i32 IndexAt(float x) const;

    void SetSurface(VXSurfaceId surface) override;
    void ReleaseResources() override;
    void Draw() override;
    void Invalidate() override;
    VXWidgetDirtyRecord* Update(u32 frame) override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // Moves the bar and its cells so that the top-left corner is the box's; the size stays.
    void SetArea(const VXGeoBoundingBox2D& box) override;
    bool Move(const VXGeoPoint2D& point) override;
    // The bar's own extent, once its cells are placed.
    void SetBarArea(const VXGeoBoundingBox2D& box) { m_area = box; }
    i32 GetLastSound() const { return m_lastSound; }

private:
    void Forward(const VXWidgetMouse& copy);
    VXWidgetEvent* Step(const VXWidgetMouse* mouse);

    std::vector<std::unique_ptr<VXWidget>> m_cells;
    i32 m_index = 0;
    std::vector<VXWidgetDirtyRecord*> m_cellRecords;
    TFWidgetSounds m_sounds{kSoundGroup};
    i32 m_lastSound = -1;
};
