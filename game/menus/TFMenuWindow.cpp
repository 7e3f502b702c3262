/*
 * Ties a panel to the background surface of its layout and places widgets in rows and columns. The
 * constructors may copy that background aside and draw a picture into it; ReleaseBackground undoes
 * both, and the destructor calls it for a window that was not released before. Opening, closing
 * and fonts go straight to the layout, which must not be null for them. The placing methods work
 * from the widgets' present sizes, so the widgets have to be created first.
 */
#include "game/menus/TFMenuWindow.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXWidget.h"
#include "game/menus/TFMenuLayout.h"

#include <algorithm>

namespace
{

float Width(const VXWidget* widget)
{
    return widget->GetArea().max.x - widget->GetArea().min.x;
}

float Height(const VXWidget* widget)
{
    return widget->GetArea().max.y - widget->GetArea().min.y;
}

} // namespace

TFMenuWindow::TFMenuWindow(void* owner, TFMenuLayout* layout, bool saveBackground)
    : m_drawManager(VXDrawManager::GetInstance()), m_layout(layout), m_owner(owner)
{
    if (saveBackground)
        SaveLayoutBackground(true);
}

TFMenuWindow::TFMenuWindow(void* owner, TFMenuLayout* layout, u32 pictureResource, bool saveBackground)
    : m_drawManager(VXDrawManager::GetInstance()), m_layout(layout), m_owner(owner),
      m_pictureResource(pictureResource), m_pictureHeld(1)
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    VXGeoPoint2D size;
    VXSurfaceId picture = 0;
    if (resources)
    {
        resources->GetPictureSize(pictureResource, size);
        resources->GetPictureSurface(pictureResource, 0, picture);
    }
    // Here the copy is taken in either case, and the flag only chooses whether the screen then
    // replaces the background. It has to come before the picture is drawn, or the picture would be
    // part of the copy.
    SaveLayoutBackground(saveBackground);
    if (picture != 0 && m_drawManager && m_layout)
    {
        VXGeoPoint2D screen;
        m_drawManager->GetSurfaceSize(0, screen);
        // Half of what the picture leaves free goes to each side: a 400 x 300 picture on a 640 x
        // 480 screen gets the corner 120, 90 and ends at 520, 390.
        const VXGeoPoint2D corner((screen.x - size.x) * 0.5f, (screen.y - size.y) * 0.5f);
        const VXGeoBoundingBox2D box(corner, VXGeoPoint2D(corner.x + size.x, corner.y + size.y));
        m_drawManager->Blit(picture, nullptr, m_layout->GetBackground(), &box, VXBLIT_SOURCECOLORKEY);
    }
}

TFMenuWindow::~TFMenuWindow()
{
    // Restoring draws into the layout's background and the next step calls the layout again, so
    // the layout must outlive its windows.
    ReleaseBackground();
    if (m_layout)
        m_layout->ForgetWindow(this);
}

void TFMenuWindow::SaveLayoutBackground(bool takeScreen)
{
    if (!m_drawManager || !m_layout)
        return;
    const VXSurfaceId background = m_layout->GetBackground();
    // The copy has the size of surface 0, the screen, and belongs to this window until
    // ReleaseBackground deletes it.
    m_savedBackground =
        m_drawManager->CreateSurface(m_drawManager->GetSurfaceWidth(0), m_drawManager->GetSurfaceHeight(0));
    // The old background is put aside first, because the screen may overwrite it in the next step.
    m_drawManager->Blit(background, nullptr, m_savedBackground, nullptr, 0);
    if (takeScreen)
        m_drawManager->Blit(0, nullptr, background, nullptr, 0);
}

void TFMenuWindow::ReleaseBackground()
{
    if (m_pictureHeld)
    {
        if (VXResourceManager* resources = VXResourceManager::GetInstance())
            resources->ReleaseResource(m_pictureResource);
        // Clearing this flag, and setting the surface to kNoSurface below, is what lets the
        // destructor call this method again without a second release.
        m_pictureHeld = 0;
    }
    if (m_savedBackground != kNoSurface)
    {
        if (m_drawManager && m_layout)
        {
            // The copy goes back before its surface is deleted. When the layout or draw manager is
            // missing, no copy was ever made.
            m_drawManager->Blit(m_savedBackground, nullptr, m_layout->GetBackground(), nullptr, 0);
            m_drawManager->DeleteSurface(m_savedBackground);
        }
        m_savedBackground = kNoSurface;
    }
}

void TFMenuWindow::Open(bool modal, bool centre)
{
    m_layout->OpenWindow(this, modal, centre);
}

void TFMenuWindow::Close()
{
    m_layout->CloseWindow(this);
}

VXFont* TFMenuWindow::GetFont(const std::string& style)
{
    return m_layout->GetFont(style);
}

void TFMenuWindow::ArrangeColumnAt(const std::vector<VXWidget*>& widgets, i32 spacing, bool fromTop)
{
    // An empty list must leave here: size() - 1 is unsigned and would wrap to a huge number of
    // gaps.
    if (widgets.empty())
        return;
    // Widgets have one gap fewer than their number: three of height 20 with spacing 2 make 4 + 60
    // = 64.
    float columnWidth = 0.0f,
          columnHeight = static_cast<float>(spacing) * static_cast<float>(widgets.size() - 1);
    for (const VXWidget* widget : widgets)
    {
        columnWidth = std::max(columnWidth, Width(widget));
        columnHeight += Height(widget);
    }
    // The widest widget touches the window's right edge, and narrower ones are centred on it: 60
    // wide in a column of 100 is moved in by 20.
    const float x = m_area.max.x - columnWidth;
    float y = fromTop ? m_area.min.y : m_area.max.y - columnHeight;
    for (VXWidget* widget : widgets)
    {
        const float height = Height(widget);
        widget->Move(VXGeoPoint2D(x + (columnWidth - Width(widget)) / 2.0f, y));
        y += height + static_cast<float>(spacing);
    }
}

void TFMenuWindow::ArrangeColumn(const std::vector<VXWidget*>& widgets, i32 spacing)
{
    ArrangeColumnAt(widgets, spacing, false);
}

void TFMenuWindow::ArrangeColumnFromTop(const std::vector<VXWidget*>& widgets, i32 spacing)
{
    ArrangeColumnAt(widgets, spacing, true);
}

void TFMenuWindow::ArrangeRow(const std::vector<VXWidget*>& widgets, i32 spacing)
{
    if (widgets.empty())
        return;
    float rowWidth = static_cast<float>(spacing) * static_cast<float>(widgets.size() - 1);
    for (const VXWidget* widget : widgets)
        rowWidth += Width(widget);
    // The window's left edge is not added: a row of 200 in a window 640 wide starts at x = 220
    // wherever the window lies.
    float x = (m_area.max.x - m_area.min.x - rowWidth) / 2.0f;
    const float y = widgets.front()->GetArea().min.y;
    for (VXWidget* widget : widgets)
    {
        const float width = Width(widget);
        widget->Move(VXGeoPoint2D(x, y));
        x += width + static_cast<float>(spacing);
    }
}

i32 TFMenuWindow::StackBelowFirst(const std::vector<VXWidget*>& widgets, i32 spacing)
{
    if (widgets.empty())
        return 0;
    // Copied by value, since the first widget is moved too. Its own offset is 0, so it stays where
    // it is; a wider widget below gets a negative offset and sticks out equally on both sides.
    const VXGeoPoint2D origin = widgets.front()->GetArea().min;
    const float referenceWidth = Width(widgets.front());
    float y = origin.y;
    float total = static_cast<float>(spacing) * static_cast<float>(widgets.size() - 1);
    for (VXWidget* widget : widgets)
    {
        const float height = Height(widget);
        widget->Move(VXGeoPoint2D(origin.x + (referenceWidth - Width(widget)) / 2.0f, y));
        y += height + static_cast<float>(spacing);
        total += height;
    }
    // Only gaps between widgets count: two of height 50 with spacing 30 give 130. A fraction is
    // cut off.
    return static_cast<i32>(total);
}

// Does nothing here, so a window without events of its own need not override it.
void TFMenuWindow::OnEvent(const VXWidgetEvent*) {}

void TFMenuWindow::OnFrame() {}
