#pragma once

#include "VXLibNG/TFWidgetPanel.h"
#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class TFMenuLayout;
class VXDrawManager;
class VXFont;

// A menu or popup: a panel that belongs to one menu layout, which runs its modal loop, gives it
// its fonts and holds the background it is drawn over. A window with a picture draws it centred
// into that background; a window made with the background saved keeps a copy of the layout's
// background and puts it back when released, so that its opener's screen is whole again.
class TFMenuWindow : public TFWidgetPanel
{
public:
    static constexpr VXSurfaceId kNoSurface = 0xFFFFFFFFu;

    // owner: stored for the creator (a popup that reports back names its opener; may be null).
    TFMenuWindow(void* owner, TFMenuLayout* layout, bool saveBackground);
    TFMenuWindow(void* owner, TFMenuLayout* layout, u32 pictureResource, bool saveBackground);
    ~TFMenuWindow() override;

    // Gives the picture back and restores the layout background; a second call does nothing.
    void ReleaseBackground();
    // What the modal run does with a menu whose build failed: open it with what was built, or
    // leave it closed.
    enum class Unbuilt : u8
    {
        Open,
        Skip,
    };
    // A menu's modal run: built by its own `Initialize`, opened modally and centred, and its
    // background given back as soon as it has closed, so that the opener's screen is whole again
    // before the opener redraws. Answers whether the build succeeded.
    template <typename Menu> static bool BuildAndOpen(Menu& menu, Unbuilt unbuilt = Unbuilt::Open)
    {
        const bool built = menu.Initialize();
        if (!built && unbuilt == Unbuilt::Skip)
            return false;
        menu.Open(true, true);
        menu.ReleaseBackground();
        return built;
    }
    // A modal open returns once the window's level has been closed.
    void Open(bool modal, bool centre);
    void Close();
    // The layout's font of a style, null for an unknown style.
    VXFont* GetFont(const std::string& style);

    // Placing rows and columns of widgets; spacing in whole pixels.
    // A column whose bottom-right corner is the window's, widgets centred in its width.
    void ArrangeColumn(const std::vector<VXWidget*>& widgets, i32 spacing);
    // The same with the column's top-right corner at the window's.
    void ArrangeColumnFromTop(const std::vector<VXWidget*>& widgets, i32 spacing);
    // A row centred on the window's width (as an absolute x: called before the window is centred),
    // at the first widget's top.
    void ArrangeRow(const std::vector<VXWidget*>& widgets, i32 spacing);
    // Stacks the widgets below the first, centred on its width; returns the stack's height.
    static i32 StackBelowFirst(const std::vector<VXWidget*>& widgets, i32 spacing);

    // One widget event of the window's level, delivered by the layout.
    virtual void OnEvent(const VXWidgetEvent* event);
    // Once per drawn frame of the modal loop while the window is in the top level.
    virtual void OnFrame();

    void* GetOwner() const { return m_owner; }
    TFMenuLayout* GetLayout() const { return m_layout; }
    VXSurfaceId GetSavedBackground() const { return m_savedBackground; }

private:
    void SaveLayoutBackground(bool takeScreen);
    void ArrangeColumnAt(const std::vector<VXWidget*>& widgets, i32 spacing, bool fromTop);

    VXDrawManager* m_drawManager;
    TFMenuLayout* m_layout;
    void* m_owner;
    u32 m_pictureResource = 0;
    VXSurfaceId m_savedBackground = kNoSurface;
    u8 m_pictureHeld = 0;
};
