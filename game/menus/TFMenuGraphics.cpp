/*
 * Edits a private copy of the profile's graphic settings: the constructor takes the copy,
 * Initialize builds the widgets and has ShowConfig set the buttons from it, and OnEvent puts each
 * choice back into it. OptionByte ties an option button to its settings byte for both directions,
 * so the order of buttons, captions and bytes must stay in step. The copy reaches the profile
 * through the OK branch alone. Without a current profile the menu works on a default-constructed
 * copy, and OK stores nothing.
 */
#include "game/menus/TFMenuGraphics.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "platform/KeyCodes.h"

namespace
{

constexpr u32 kGfxTitleText = 28;
constexpr u32 kGfxResolutionText = 42;
constexpr u32 kGfxOptionsText = 46;
constexpr u32 kGfxOkText = 15;
constexpr u32 kGfxCancelText = 16;
constexpr u32 kGfxFirstResolutionText = 43;
constexpr u32 kGfxFirstOptionText = 47;
constexpr u32 kGfxButtonPicture = 190;
constexpr u32 kGfxChoicePicture = 191;
constexpr u16 kGfxKeypadEnter = 0x9C;
constexpr float kGfxWidths[3] = {640, 800, 1024};
constexpr float kGfxHeights[3] = {480, 600, 768};

void GfxSetFont(TFWidgetMenuText& text, VXFont* font)
{
    text.GetRenderer().SetFonts(font, font, font, font);
}

// The menu's switches set without an event: the button is changed only when it shows otherwise.
void GfxShow(TFWidgetButton& button, bool on)
{
    if (button.IsChecked() != on)
        button.SetChecked(on);
}

} // namespace

TFMenuGraphics::TFMenuGraphics(TFMenuLayout* layout) : TFMenuScreen(nullptr, layout, false, false)
{
    if (const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile())
        m_config = profile->graphic;
}

TFMenuGraphics::~TFMenuGraphics()
{
    RemoveWidget(nullptr);
}

bool TFMenuGraphics::Run(VXWidgetManager* caller)
{
    // The menu keeps a pointer to the layout. Locals are destroyed in reverse order, so the layout
    // has to be declared first to outlive the menu and its widgets.
    TFMenuLayout layout(0, kBackgroundPicture, 0, caller);
    TFMenuGraphics menu(&layout);
    BuildAndOpen(menu);
    return menu.IsChanged();
}

// Hands out a reference into m_config, so one mapping serves ShowConfig for reading and OnEvent
// for writing. An index of 3 or more lands on effects; the callers stay within 0 to 3.
u8& TFMenuGraphics::OptionByte(u32 i)
{
    switch (i)
    {
    case 0:
        return m_config.viewConeSetting;
    case 1:
        return m_config.highlightMode;
    case 2:
        return m_config.showTitbits;
    default:
        return m_config.effects;
    }
}

bool TFMenuGraphics::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0))
        return false;
    VXFont* title = GetFont("MissionTitle");
    VXFont* text = GetFont("Default");
    VXFont* edit = GetFont("EditField");
    m_title.Create(::GetText(kGfxTitleText), VXGeoBoundingBox2D(0, 0, 490, 480), 0, 0);
    GfxSetFont(m_title, title);
    m_resolutionHeading.Create(::GetText(kGfxResolutionText), VXGeoBoundingBox2D(0, 80, 490, 480), 0, 0);
    GfxSetFont(m_resolutionHeading, text);
    m_optionsHeading.Create(::GetText(kGfxOptionsText), VXGeoBoundingBox2D(0, 230, 490, 480), 0, 0);
    GfxSetFont(m_optionsHeading, text);
    for (TFWidgetMenuText* label : {&m_title, &m_resolutionHeading, &m_optionsHeading})
        AddWidget(label);

    m_ok.Create(layout, ::GetText(kGfxOkText), kGfxButtonPicture);
    m_cancel.Create(layout, ::GetText(kGfxCancelText), kGfxButtonPicture);
    AddWidget(&m_ok);
    AddWidget(&m_cancel);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_ok, true);
    focus.AddButton(&m_cancel, true);
    focus.MapKey(&m_ok, KeyCode::Return);
    focus.MapKey(&m_ok, kGfxKeypadEnter);
    focus.MapKey(&m_cancel, KeyCode::Escape);
    ArrangeColumn({&m_ok, &m_cancel}, 2);

    std::vector<VXWidget*> stack;
    for (u32 i = 0; i < 3; ++i)
    {
        m_resolutions[i].Create(layout, ::GetText(kGfxFirstResolutionText + i), VXGeoPoint2D(30, 100), kGfxChoicePicture);
        // Links the three buttons into a ring: 0 to 1, 1 to 2 and 2 back to 0.
        m_resolutions[i].SetNextInGroup(&m_resolutions[(i + 1) % 3]);
        m_resolutions[i].GetRenderer().SetFonts(edit, m_resolutions[i].GetRenderer().GetDisabledFont());
        AddWidget(&m_resolutions[i]);
        stack.push_back(&m_resolutions[i]);
    }
    StackBelowFirst(stack, 2);
    // The vector is used again for the options; resolution buttons left in it would be stacked a
    // second time.
    stack.clear();
    for (u32 i = 0; i < 4; ++i)
    {
        m_options[i].Create(layout, ::GetText(kGfxFirstOptionText + i), VXGeoPoint2D(30, 250), kGfxChoicePicture);
        m_options[i].GetRenderer().SetFonts(edit, m_options[i].GetRenderer().GetDisabledFont());
        AddWidget(&m_options[i]);
        stack.push_back(&m_options[i]);
    }
    StackBelowFirst(stack, 2);
    ShowConfig();
    return true;
}

void TFMenuGraphics::ShowConfig()
{
    // The width alone decides: 800 gives choice 1, whatever height is stored.
    const i32 width = static_cast<i32>(m_config.resolution.x);
    i32 choice = -1;
    for (i32 i = 0; i < 3; ++i)
        if (width == static_cast<i32>(kGfxWidths[i]))
            choice = i;
    // An unknown width leaves choice at -1, which equals no index, so all three buttons show
    // unchecked and the stored size stays until one is clicked.
    if (choice < 0)
        ReportError(0, __FILE__, __LINE__, "Warning, unknown screen resolution.");
    for (i32 i = 0; i < 3; ++i)
        GfxShow(m_resolutions[i], i == choice);
    // Option 0 is inverted: it shows checked for byte 0, the other three for byte 1. A byte of 2
    // would show unchecked in all four.
    for (u32 i = 0; i < 4; ++i)
        GfxShow(m_options[i], i == 0 ? OptionByte(i) == 0 : OptionByte(i) == 1);
}

void TFMenuGraphics::OnEvent(const VXWidgetEvent* event)
{
    const void* sender = event->sender;
    if (event->kind == VXEVENT_CLICK && sender == static_cast<VXWidget*>(&m_ok))
    {
        if (m_changed)
            if (TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile())
                profile->graphic = m_config;
        Close();
        return;
    }
    if (event->kind == VXEVENT_CLICK && sender == static_cast<VXWidget*>(&m_cancel))
    {
        Close();
        return;
    }
    for (u32 i = 0; i < 3; ++i)
        if (event->kind == VXEVENT_CLICK && sender == static_cast<VXWidget*>(&m_resolutions[i]))
        {
            // Width and height come from the same index, so the pair stays matched: button 1
            // stores 800 by 600.
            m_config.resolution = VXGeoVector2D(kGfxWidths[i], kGfxHeights[i]);
            m_changed = 1;
            return;
        }
    for (u32 i = 0; i < 4; ++i)
        if ((event->kind == VXEVENT_CLICK || event->kind == VXEVENT_REPEATED_CLICK) &&
            sender == static_cast<VXWidget*>(&m_options[i]))
        {
            // The field takes what the button shows: a quick double click sends one kind for two
            // changes of state.
            const bool on = m_options[i].IsChecked();
            // Mirrors the test in ShowConfig: checking option 0 stores 0, checking one of the
            // others stores 1. Change both places together.
            OptionByte(i) = (i == 0 ? !on : on) ? 1 : 0;
            m_changed = 1;
            return;
        }
}
