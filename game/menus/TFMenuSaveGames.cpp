#include "game/menus/TFMenuSaveGames.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuQuestion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr u32 kSaveMenuDeleteText = 8;
constexpr u32 kSaveMenuLoadText = 10;
constexpr u32 kSaveMenuSaveText = 11;
constexpr u32 kSaveMenuBackText = 16;
constexpr u32 kSaveMenuDeleteQuestion = 32;
constexpr u32 kSaveMenuOverwriteQuestion = 33;
constexpr u16 kSaveMenuReturnKey = 28;
constexpr u16 kSaveMenuPadEnterKey = 156;
constexpr u16 kSaveMenuEscapeKey = 1;
const VXGeoBoundingBox2D kSaveMenuLoadListBox(30, 10, 450, 460);
const VXGeoBoundingBox2D kSaveMenuSaveListBox(30, 10, 450, 430);
const VXGeoPoint2D kSaveMenuNamePosition(30, 440);

bool IsBlankName(const std::u16string& text)
{
    return text.find_first_not_of(u' ') == std::u16string::npos;
}

} // namespace

TFMenuSaveGames::TFMenuSaveGames(TFMenuLayout* layout, bool load)
    : TFMenuScreen(nullptr, layout, false, false), m_profile(TFPlayerProfileManager::Instance().GetCurrentProfile()),
      m_load(load ? 1 : 0)
{
    m_list.SetKeysEnabled(true);
}

TFMenuSaveGames::~TFMenuSaveGames()
{
    RemoveWidget(nullptr);
    DropThumbnailSurface();
}

std::pair<u32, TFSaveGame*> TFMenuSaveGames::Run(VXWidgetManager* caller, bool load)
{
    TFMenuLayout layout(0, kBackgroundPicture, 0, caller);
    TFMenuSaveGames menu(&layout, load);
    if (!BuildAndOpen(menu, Unbuilt::Skip))
        return {0, nullptr};
    if (load && menu.m_result == kLoadChosen && menu.m_chosen)
        return {kLoadRequest, menu.m_chosen};
    if (!load && menu.m_result == kSaved && menu.m_chosen)
        return {kSaveRequest, menu.m_chosen};
    return {0, nullptr};
}

bool TFMenuSaveGames::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0))
        return false;
    const std::pair<TFWidgetMenuButton*, u32> buttons[] = {
        {&m_action, m_load ? kSaveMenuLoadText : kSaveMenuSaveText}, {&m_delete, kSaveMenuDeleteText}, {&m_back, kSaveMenuBackText}};
    std::vector<VXWidget*> column;
    TFFocusManager& focus = GetFocusManager();
    for (const auto& [button, caption] : buttons)
    {
        button->Create(layout, ::GetText(caption), kButtonPicture);
        AddWidget(button);
        focus.AddButton(button, true);
        column.push_back(button);
    }
    focus.MapKey(&m_action, kSaveMenuReturnKey);
    focus.MapKey(&m_action, kSaveMenuPadEnterKey);
    focus.MapKey(&m_back, kSaveMenuEscapeKey);
    ArrangeColumn(column, 2);
    m_action.SetEnabled(false);
    m_delete.SetEnabled(false);

    m_thumbnail.Create(u"", VXGeoBoundingBox2D(460, 0, 460, 0), 0, kThumbnailPicture);
    m_thumbnail.ShowSurface(TFUIRendererSurface::kNoSurface);
    AddWidget(&m_thumbnail);
    ArrangeColumnFromTop({&m_thumbnail}, 0);

    m_list.Create(u"", m_load ? kSaveMenuLoadListBox : kSaveMenuSaveListBox, 0, kListPicture);
    m_list.GetRenderer().SetFonts(GetFont("ListDefault"), GetFont("ListFocused"), GetFont("ListSelected"), false);
    AddWidget(&m_list);
    focus.AddFocusable(&m_list);

    if (!m_load)
    {
        m_name.Create(kSaveMenuNamePosition, GetFont("EditField"));
        // Entries of the field, its empty first one included.
        m_name.GetTextModel().SetMaximum(kNameLength + 1);
        AddWidget(&m_name);
        m_name.StartEditing(&layout->GetWidgetManager());
    }
    FillList();
    UpdateThumbnail();
    return true;
}

void TFMenuSaveGames::FillList()
{
    m_list.ClearRows();
    m_list.ResetView();
    if (!m_profile)
        return;
    m_profile->SortNewestFirst();
    for (u32 i = 0; i < m_profile->GetCount(); ++i)
    {
        const TFSaveGame* saveGame = m_profile->GetSaveGameAt(i);
        // "Continue" and "Restart" are reached from the main and in-game menus; a save goes only
        // into the player's own savegames.
        if (m_load ? saveGame->IsContinue() || saveGame->IsRestart() : saveGame->IsSpecial())
            continue;
        m_list.AddRow(i, saveGame->GetTitle(), 0);
    }
}

u32 TFMenuSaveGames::SelectedIndex() const
{
    const u16 row = m_list.GetSelectedRow();
    if (row == TFWidgetList::kNone || row >= m_list.GetRowCount())
        return ~0u;
    const u32* value = const_cast<TFWidgetSaveGameList&>(m_list).GetRowValues().GetAt(row);
    return value ? *value : ~0u;
}

TFSaveGame* TFMenuSaveGames::SelectedSaveGame() const
{
    const u32 index = SelectedIndex();
    return m_profile && index < m_profile->GetCount() ? m_profile->GetSaveGameAt(index) : nullptr;
}

void TFMenuSaveGames::UpdateSelection()
{
    const TFSaveGame* selected = SelectedSaveGame();
    if (!m_load)
        m_name.SetText(selected ? selected->GetTitle() : std::u16string());
    m_action.SetEnabled(selected != nullptr);
    m_delete.SetEnabled(selected != nullptr);
}

void TFMenuSaveGames::DropThumbnailSurface()
{
    if (m_surface < 0)
        return;
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
        drawManager->DeleteSurface(static_cast<VXSurfaceId>(m_surface));
    m_surface = m_thumbnail.ClearSurface();
}

void TFMenuSaveGames::UpdateThumbnail()
{
    if (!m_load)
    {
        m_thumbnail.SetEnabled(false);
        return;
    }
    DropThumbnailSurface();
    const TFSaveGame* selected = SelectedSaveGame();
    if (!selected)
    {
        m_thumbnail.SetEnabled(false);
        return;
    }
    VXPicture16 picture;
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (!drawManager || !platform::FileSystem::Exists(selected->GetPicturePath()) ||
        !picture.Load(selected->GetPicturePath()) || picture.GetWidth() == 0 || picture.GetHeight() == 0)
        return;
    // A thumbnail larger than its frame (a game captured at a larger screen) is scaled down into
    // it, keeping its shape; otherwise it would be drawn past the frame and the page.
    VXGeoPoint2D frame;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (resources && resources->GetPictureSize(kThumbnailPicture, frame) && frame.x >= 1.0f && frame.y >= 1.0f &&
        (picture.GetWidth() > frame.x || picture.GetHeight() > frame.y))
    {
        const float scale = std::min(frame.x / picture.GetWidth(), frame.y / picture.GetHeight());
        const VXGeoPoint2D fitted(std::max(1.0f, std::floor(picture.GetWidth() * scale)),
                                  std::max(1.0f, std::floor(picture.GetHeight() * scale)));
        if (!picture.Resize(fitted, 1))
            return;
    }
    const VXSurfaceId surface = drawManager->CreateSurface(picture.GetWidth(), picture.GetHeight(), 0, false);
    if (surface == VXSURFACE_INVALID)
        return;
    picture.CopyToSurface(drawManager, surface);
    m_surface = m_thumbnail.ShowSurface(static_cast<i32>(surface));
    m_thumbnail.SetEnabled(true);
}

void TFMenuSaveGames::EndNameEditing()
{
    if (m_load || !m_name.IsEditing())
        return;
    // The pointer rests on a button: the field lets the keys go without raising its end event.
    m_name.Deselect();
    m_name.GetTextModel().SetModeAndGoToEnd(0);
    GetLayout()->GetWidgetManager().SetCapturedWidget(nullptr);
}

void TFMenuSaveGames::Confirm()
{
    if (m_load)
    {
        TFSaveGame* selected = SelectedSaveGame();
        if (!selected)
            return;
        m_chosen = selected;
        m_result = kLoadChosen;
        Close();
        return;
    }
    m_typedName = m_name.GetTextModel().GetText();
    const std::u16string name = TrimWideString(m_typedName);
    if (name.empty() || !m_profile)
        return;
    if (TFSaveGame* selected = SelectedSaveGame())
    {
        // A name field still editing holds the pointer and the keys: the question could never
        // be answered.
        EndNameEditing();
        const bool yes = TFMenuQuestion::Ask(GetLayout(), ::GetText(kSaveMenuOverwriteQuestion));
        GetLayout()->RedrawAll();
        if (!yes)
        {
            m_chosen = nullptr;
            m_result = kNothing;
            return;
        }
        // The title goes back if the save is refused.
        m_profile->Retitle(*selected, name);
        m_chosen = selected;
        m_result = kSaved;
        Close();
        return;
    }
    // The archive that names the new savegame is written by the save, after its file: a save cut
    // short leaves no name without a file, and a refused one takes the entry out again.
    m_chosen = m_profile->GetSaveGameAt(m_profile->CreateSaveGame(name));
    m_result = kSaved;
    Close();
}

void TFMenuSaveGames::Delete()
{
    if (!SelectedSaveGame())
        return;
    EndNameEditing();
    const bool yes = TFMenuQuestion::Ask(GetLayout(), ::GetText(kSaveMenuDeleteQuestion));
    if (yes && m_profile)
    {
        m_profile->DeleteSaveGameAt(SelectedIndex());
        TFPlayerProfileManager::Instance().Save();
        FillList();
        UpdateSelection();
        UpdateThumbnail();
    }
    GetLayout()->RedrawAll();
}

void TFMenuSaveGames::OnEvent(const VXWidgetEvent* event)
{
    const void* sender = event->sender;
    const bool fromButton = sender == static_cast<VXWidget*>(&m_action) || sender == static_cast<VXWidget*>(&m_delete) ||
                            sender == static_cast<VXWidget*>(&m_back);
    if (event->kind == VXEVENT_OVER && fromButton)
        EndNameEditing();
    else if (event->kind == VXEVENT_CLICK &&
             (sender == static_cast<VXWidget*>(&m_action) || sender == static_cast<VXWidget*>(&m_list)))
    {
        // A mapped key reaches a disabled button too.
        if (sender == static_cast<VXWidget*>(&m_action) && !m_action.IsEnabled())
            return;
        Confirm();
    }
    else if (event->kind == VXEVENT_CLICK && sender == static_cast<VXWidget*>(&m_delete))
        Delete();
    else if (event->kind == VXEVENT_CLICK && sender == static_cast<VXWidget*>(&m_back))
        Close();
    else if (event->kind == TFLIST_EVENT_SELECT && sender == static_cast<VXWidget*>(&m_list))
    {
        UpdateSelection();
        VXGeoBoundingBox2D box = m_thumbnail.GetArea();
        UpdateThumbnail();
        // The frame picture is keyed and the pictures differ in size: whatever the old one
        // covered is drawn afresh, page first, so that none of it shows around the new one.
        if (m_load)
        {
            box.AddBox(m_thumbnail.GetArea());
            GetLayout()->RedrawBox(box);
        }
    }
    else if (event->kind == VXEVENT_EDIT_CHANGE && sender == static_cast<VXWidget*>(&m_name) && !m_load)
        m_action.SetEnabled(!IsBlankName(m_name.GetTextModel().GetText()));
    else if (event->kind == VXEVENT_EDIT_END && sender == static_cast<VXWidget*>(&m_name) && !m_load)
    {
        m_action.SetEnabled(!IsBlankName(m_name.GetTextModel().GetText()));
        // A press on the action button ends the typing, and the field keeps that press: the
        // button never sees it. It is the player's save, not a click to leave the field.
        const VXWidgetManager& manager = GetLayout()->GetWidgetManager();
        const VXMouseCursor* cursor = manager.GetCursor();
        if (m_action.IsEnabled() && cursor && (cursor->GetButtonFlags() & VXMOUSE_LEFT_HELD) &&
            m_action.IsHit(manager.GetCursorPosition()))
            Confirm();
    }
    else if (event->kind == VXEVENT_CLICK && sender == static_cast<VXWidget*>(&m_name) && !m_load)
    {
        // Return ends the typing and saves at once.
        if (m_action.IsEnabled())
            Confirm();
    }
}
