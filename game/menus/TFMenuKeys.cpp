/*
 * Lets the player edit m_working, a copy of the active bindings, which the list widget reaches
 * through a pointer. The set buttons replace the contents of that copy and refresh the list;
 * accept moves it into the profile, saves, and then makes the running input and game take up the
 * new keys. The profile pointer is taken once in the constructor and may be null, so each use of
 * it is guarded.
 */
#include "game/menus/TFMenuKeys.h"

#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/TFGame.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFStartupRecord.h"

namespace
{

constexpr u32 kKeysAcceptText = 15;
constexpr u32 kKeysCancelText = 16;
constexpr u32 kKeysFirstSetText = 21;
constexpr u32 kKeysSecondSetText = 22;
constexpr u32 kKeysOwnSetText = 23;
constexpr u32 kKeysButtonPicture = 190;

} // namespace

TFMenuKeys::TFMenuKeys(TFMenuLayout* layout)
    : TFMenuScreen(nullptr, layout, false, false), m_profile(TFPlayerProfileManager::Instance().GetCurrentProfile())
{
    if (m_profile)
        m_working = m_profile->keys;
}

TFMenuKeys::~TFMenuKeys()
{
    RemoveWidget(nullptr);
}

void TFMenuKeys::Run(VXWidgetManager* caller)
{
    TFMenuLayout layout(0, kBackgroundPicture, 0, caller);
    TFMenuKeys menu(&layout);
    BuildAndOpen(menu);
}

bool TFMenuKeys::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0))
        return false;
    VXFont* normal = GetFont("ListDefault");
    VXFont* focused = GetFont("ListFocused");
    VXFont* selected = GetFont("ListSelected");
    const std::pair<TFWidgetMenuButton*, u32> buttons[] = {{&m_accept, kKeysAcceptText},
                                                           {&m_firstSet, kKeysFirstSetText},
                                                           {&m_secondSet, kKeysSecondSetText},
                                                           {&m_ownSet, kKeysOwnSetText},
                                                           {&m_cancel, kKeysCancelText}};
    std::vector<VXWidget*> column;
    for (const auto& [button, text] : buttons)
    {
        button->Create(layout, ::GetText(text), kKeysButtonPicture);
        AddWidget(button);
        column.push_back(button);
    }
    ArrangeColumn(column, 2);

    m_list.Create(u"", VXGeoBoundingBox2D(30, 10, 450, 460), 0, kListPicture);
    m_list.GetRenderer().SetFonts(normal, focused, selected, false);
    // The list keeps working on m_working itself. The set buttons therefore assign into the same
    // object, and a Refresh is enough to show the new contents.
    m_list.SetKeyConfig(&m_working);
    m_list.Refresh();
    AddWidget(&m_list);

    TFFocusManager& focus = GetFocusManager();
    // The list enters the focus manager first, then the buttons in the order of the column:
    // accept, first set, second set, own set, cancel.
    focus.AddFocusable(&m_list);
    for (const auto& button : buttons)
        focus.AddButton(button.first, true);
    return true;
}

void TFMenuKeys::LoadSet(u16 set)
{
    // Hand-made changes are kept as the player's own set before Load overwrites the working copy.
    // They go into the profile in memory at once, whether the menu is later accepted or cancelled.
    if (m_list.IsModified() && m_profile)
        m_profile->customKeys = m_working;
    m_working.Load(set, g_startupRecord.writeKeySets != 0);
    m_list.Refresh();
}

void TFMenuKeys::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    const void* sender = event->sender;
    if (sender == static_cast<VXWidget*>(&m_cancel))
        Close();
    else if (sender == static_cast<VXWidget*>(&m_firstSet))
        LoadSet(0);
    else if (sender == static_cast<VXWidget*>(&m_secondSet))
        LoadSet(1);
    else if (sender == static_cast<VXWidget*>(&m_accept))
    {
        if (m_profile)
        {
            // The own set is replaced only by bindings the player has changed. Accepting an
            // untouched predefined set makes it active and leaves customKeys as it was.
            if (m_list.IsModified())
                m_profile->customKeys = m_working;
            m_profile->keys = m_working;
        }
        TFPlayerProfileManager::Instance().Save();
        // Reloading comes after the profile has received the new keys, so the bindings are not
        // rebuilt from the old ones.
        if (g_keyboardInput)
            g_keyboardInput->ReloadBindings();
        // The running game's buttons answer the new keys too.
        if (TFGame* game = TFGame::GetInstance())
            game->ApplyWidgetHotkeys();
        Close();
    }
    else if (sender == static_cast<VXWidget*>(&m_ownSet))
    {
        if (m_profile)
            m_working = m_profile->customKeys;
        m_list.Refresh();
    }
}
