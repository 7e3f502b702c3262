/*
 * Lets the player manage profiles on one page, where a slot's index is also the index of its
 * profile in the manager. The slots are only a view: FillSlots and ShowProfile copy names and
 * progress out of the manager, and the button handlers change the manager first and then refresh
 * the slots. Events enter through OnEvent, which sends clicks to the button handlers and the end
 * of typing to OnRenameCommit. Selecting, renaming and deleting each end in a save here.
 */
#include "game/menus/TFMenuProfiles.h"

#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuNewProfile.h"
#include "game/menus/TFMenuQuestion.h"

namespace
{

constexpr u32 kSelectText = 5;
constexpr u32 kNewText = 6;
constexpr u32 kRenameText = 7;
constexpr u32 kDeleteText = 8;
constexpr u32 kDeleteQuestion = 254;
// Entries of a slot, its empty first one included: names of at most 29 characters.
constexpr u32 kNameEntries = 30;

} // namespace

TFMenuProfiles::TFMenuProfiles(TFMenuLayout* layout)
    : TFMenuScreen(nullptr, layout, false, false), m_profiles(&TFPlayerProfileManager::Instance())
{
}

TFMenuProfiles::~TFMenuProfiles()
{
    RemoveWidget(nullptr);
}

void TFMenuProfiles::Run(VXWidgetManager* caller)
{
    // The menu keeps using this layout through GetLayout, so the layout is declared first and
    // thereby destroyed last.
    TFMenuLayout layout(0, kLayoutPicture, 0, caller);
    TFMenuProfiles menu(&layout);
    BuildAndOpen(menu);
}

bool TFMenuProfiles::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0);
    const std::pair<TFWidgetMenuButton*, u32> buttons[] = {
        {&m_select, kSelectText}, {&m_new, kNewText}, {&m_rename, kRenameText}, {&m_delete, kDeleteText}};
    std::vector<VXWidget*> column;
    for (const auto& [button, caption] : buttons)
    {
        button->Create(layout, ::GetText(caption), kButtonPicture);
        AddWidget(button);
        GetFocusManager().AddButton(button, true);
        column.push_back(button);
    }
    ArrangeColumn(column, 2);
    VXFont* font = GetFont("EditField");
    std::vector<VXWidget*> stack;
    for (u32 i = 0; i < kSlots; ++i)
    {
        // Every slot starts at the same point; StackBelowFirst spreads them out once all ten
        // exist.
        m_slots[i].Create(VXGeoPoint2D(30, 72), font);
        m_slots[i].GetTextModel().SetMaximum(kNameEntries);
        AddWidget(&m_slots[i]);
        // The slots form a ring: slot 0 points to 1, and slot 9 to (9 + 1) % 10 = 0.
        m_slots[i].SetNextInGroup(&m_slots[(i + 1) % kSlots]);
        stack.push_back(&m_slots[i]);
    }
    StackBelowFirst(stack, 2);
    FillSlots();
    UpdateButtons();
    return true;
}

// Leaves the slot untouched when it has no profile. The index is not checked against kSlots here,
// so callers must keep it below ten.
void TFMenuProfiles::ShowProfile(u32 slot)
{
    TFPlayerProfile* profile = m_profiles->GetProfileAt(slot);
    if (!profile)
        return;
    m_slots[slot].SetText(profile->GetName());
    // A completion of 42 reads as the difficulty, then "/ 42 %". The cast matches the argument to
    // %i.
    m_slots[slot].SetInfoText(VXFormatWide(u"%s / %i %%", TFPlayerProfile::GetDifficultyText(profile->difficulty).c_str(),
                                           static_cast<int>(profile->completionPercent)));
    m_slots[slot].SetEnabled(true);
}

void TFMenuProfiles::FillSlots()
{
    for (u32 i = 0; i < kSlots; ++i)
    {
        TFPlayerProfile* profile = m_profiles->GetProfileAt(i);
        if (!profile)
        {
            m_slots[i].SetText(u"");
            m_slots[i].SetInfoText(u"");
            m_slots[i].SetEnabled(false);
            // An empty slot must not stay selected, or GetSelectedSlot could return an index
            // without a profile.
            m_slots[i].Deselect();
            continue;
        }
        ShowProfile(i);
        if (profile == m_profiles->GetCurrentProfile())
            m_slots[i].Select();
    }
}

// Must run after every change in the number of profiles: at 0 only New is enabled, at 10 all but
// New.
void TFMenuProfiles::UpdateButtons()
{
    const u32 count = m_profiles->GetCount();
    m_new.SetEnabled(count < kSlots);
    m_select.SetEnabled(count > 0);
    m_rename.SetEnabled(count > 0);
    m_delete.SetEnabled(count > 0);
}

i32 TFMenuProfiles::GetSelectedSlot()
{
    for (u32 i = 0; i < kSlots; ++i)
    {
        const u32 phase = m_slots[i].GetMousePhase();
        if (phase == VXWidgetInputField::kOver || phase == VXWidgetInputField::kSelected ||
            phase == VXWidgetInputField::kPressed || phase == VXWidgetInputField::kEditing)
            return static_cast<i32>(i);
    }
    return -1;
}

void TFMenuProfiles::OnSelect()
{
    const i32 slot = GetSelectedSlot();
    // Without a chosen slot the index passed is 10, which no slot has; casting -1 would give
    // 4294967295.
    m_profiles->SetCurrentProfileAt(slot >= 0 ? static_cast<u32>(slot) : kSlots);
    m_profiles->Save();
    Close();
}

void TFMenuProfiles::OnNew()
{
    TFMenuNewProfile popup(GetLayout());
    popup.Initialize();
    popup.Open(true, true);
    // The profile is created only after the popup was accepted, since a refusal ends the test
    // early.
    if (popup.IsAccepted() && popup.CreateProfile())
    {
        // The new profile is taken to be the last one: with three profiles before, the count is
        // now 4 and the slot 3.
        const u32 slot = m_profiles->GetCount() - 1;
        if (slot < kSlots)
        {
            ShowProfile(slot);
            m_slots[slot].Select();
        }
        UpdateButtons();
    }
    popup.ReleaseBackground();
    GetLayout()->RedrawAll();
}

// Only starts the typing; the profile keeps its old name until the field's end event reaches
// OnRenameCommit.
void TFMenuProfiles::OnRename()
{
    const i32 slot = GetSelectedSlot();
    if (slot < 0 || m_slots[slot].IsEditing())
        return;
    m_slots[slot].StartEditing(&GetLayout()->GetWidgetManager());
}

void TFMenuProfiles::OnRenameCommit(u32 slot)
{
    TFPlayerProfile* profile = m_profiles->GetProfileAt(slot);
    if (!profile)
        return;
    std::u16string name = TrimWideString(m_slots[slot].GetTextModel().GetText());
    // A name that trims to nothing gets a fixed one, so a rename cannot leave a profile nameless.
    if (name.empty())
        name = u"Tavish";
    profile->SetName(name);
    // Writes the stored name back, so the field shows the trimmed or replaced text instead of what
    // was typed. The renamed profile also becomes the current one.
    ShowProfile(slot);
    m_slots[slot].Select();
    m_profiles->SetCurrentProfile(profile);
    m_profiles->Save();
}

void TFMenuProfiles::OnDelete()
{
    const bool yes = TFMenuQuestion::Ask(GetLayout(), ::GetText(kDeleteQuestion));
    const i32 slot = GetSelectedSlot();
    if (yes && slot >= 0)
    {
        m_profiles->DeleteProfileAt(static_cast<u32>(slot));
        // The first remaining profile becomes current before FillSlots runs, because FillSlots
        // selects the slot of the current profile.
        if (m_profiles->GetCount() > 0)
            m_profiles->SetCurrentProfileAt(0);
        FillSlots();
        UpdateButtons();
        m_profiles->Save();
    }
    // Needed after a no as well, since the question was drawn over the page.
    GetLayout()->RedrawAll();
}

// The end of typing is handled before the click filter, which would drop it. Senders are compared
// as VXWidget addresses, because a base's address can differ from that of the whole object.
void TFMenuProfiles::OnEvent(const VXWidgetEvent* event)
{
    for (u32 i = 0; i < kSlots; ++i)
        if (event->kind == VXEVENT_EDIT_END && event->sender == static_cast<VXWidget*>(&m_slots[i]))
            return OnRenameCommit(i);
    if (event->kind != VXEVENT_CLICK)
        return;
    if (event->sender == static_cast<VXWidget*>(&m_select))
        OnSelect();
    else if (event->sender == static_cast<VXWidget*>(&m_new))
        OnNew();
    else if (event->sender == static_cast<VXWidget*>(&m_rename))
        OnRename();
    else if (event->sender == static_cast<VXWidget*>(&m_delete))
        OnDelete();
}
